/*
 * Reads integers from text with a single parser, isInt64Text, in two forms: tryReadInteger reports
 * failure by its result, readInteger by throwing.
 */
#include "ui/IntegerText.h"

#include "document/ValueValidation.h"

namespace zr {

// The wording goes both to what() and to the trace behind message(), so the two must be changed
// together.
IntegerConversionError::IntegerConversionError(const QString& text)
    : std::runtime_error(QStringLiteral("\"%1\" is an invalid integer").arg(text).toStdString()),
      m_trace(ErrorTrace::capture(QStringLiteral("zr::IntegerConversionError"),
                                  QStringLiteral("\"%1\" is an invalid integer").arg(text)))
{
}

bool tryReadInteger(const QString& text, qint64& value)
{
    return isInt64Text(text, &value);
}

qint64 readInteger(const QString& text)
{
    qint64 value = 0;
    if (!tryReadInteger(text, value))
        throw IntegerConversionError(text);
    return value;
}

} // namespace zr
