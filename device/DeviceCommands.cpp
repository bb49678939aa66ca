#include "device/DeviceCommands.h"

#include "base/Cp1251.h"

#include <QStringBuilder>

namespace zr::DeviceCommands {

QString PasswordCommand(const QString& password)
{
    return QLatin1String(kPasswordPrefix) + password + QLatin1Char(';');
}

// Each piece of a bulk line is built in one allocation (the builder's %), not one a part.
QString GetParam(const QString& id)
{
    return QLatin1String("getparam ") % id % QLatin1Char(';');
}

QString SetParam(const QString& id, const QString& value)
{
    return QLatin1String("setparam ") % id % QLatin1Char(' ') % value % QLatin1Char(';');
}

QString GetVersion()
{
    return QStringLiteral("getver; flush;");
}

QString CustomCommand(const QString& text)
{
    return text + QLatin1Char(';');
}

QString ReadBatchPiece(const QString& id, bool firstOnLine)
{
    return firstOnLine ? GetParam(id) : QLatin1Char(' ') % GetParam(id);
}

QString WriteBatchPiece(const QString& id, const QString& value)
{
    return SetParam(id, value);
}

QString ReadBatchLine(const QStringList& ids)
{
    QString line;
    for (qsizetype i = 0; i < ids.size(); ++i)
        line += ReadBatchPiece(ids.at(i), i == 0);
    return line;
}

QString WriteBatchLine(const std::vector<std::pair<QString, QString>>& idValues)
{
    QString line;
    for (const auto& [id, value] : idValues)
        line += WriteBatchPiece(id, value);
    return line;
}

bool IsPasswordCommand(const QString& line)
{
    return line.startsWith(QLatin1String(kPasswordPrefix));
}

QString MaskedEcho(const QString& line)
{
    if (!IsPasswordCommand(line))
        return line;
    return QLatin1String(kPasswordPrefix) + QLatin1String(kPasswordMask) +
           (line.endsWith(QLatin1Char(';')) ? QStringLiteral(";") : QString());
}

QByteArray EncodeLine(const QString& line)
{
    QByteArray bytes = Cp1251::encode(line);
    for (char& c : bytes) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    bytes.append("\r\n", 2);
    return bytes;
}

} // namespace zr::DeviceCommands
