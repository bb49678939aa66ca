#include "ui/IntegerText.h"

#include "document/ValueValidation.h"

namespace zr {

IntegerConversionError::IntegerConversionError(const QString& text)
    : std::runtime_error(QStringLiteral("\"%1\" is an invalid integer").arg(text).toStdString()),
      m_trace(ErrorTrace::capture(QStringLiteral("zr::IntegerConversionError"),
                                  QStringLiteral("\"%1\" is an invalid integer").arg(text)))
{
}

bool TryReadInteger(const QString& text, qint64& value)
{
    return IsInt64Text(text, &value);
}

qint64 ReadInteger(const QString& text)
{
    qint64 value = 0;
    if (!TryReadInteger(text, value))
        throw IntegerConversionError(text);
    return value;
}

} // namespace zr
