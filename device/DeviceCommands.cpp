/*
 * Builds the text of device commands, joins them into batch lines, and prepares a line for the
 * operator's eyes or for the wire. Lines stay QString until encodeLine(), the one step that adds
 * the line end.
 */
#include "device/DeviceCommands.h"

#include "base/Cp1251.h"

#include <QStringBuilder>

namespace zr::DeviceCommands {

QString passwordCommand(const QString& password)
{
    return QLatin1String(kPasswordPrefix) + password + QLatin1Char(';');
}

// Each piece of a bulk line is built in one allocation (the builder's %), not one a part.
QString getParam(const QString& id)
{
    return QLatin1String("getparam ") % id % QLatin1Char(';');
}

QString setParam(const QString& id, const QString& value)
{
    return QLatin1String("setparam ") % id % QLatin1Char(' ') % value % QLatin1Char(';');
}

QString getVersion()
{
    return QStringLiteral("getver; flush;");
}

QString customCommand(const QString& text)
{
    return text + QLatin1Char(';');
}

QString readBatchPiece(const QString& id, bool firstOnLine)
{
    // Both branches become a QString here, so the builder never outlives the temporary it refers
    // to.
    return firstOnLine ? getParam(id) : QLatin1Char(' ') % getParam(id);
}

QString writeBatchPiece(const QString& id, const QString& value)
{
    return setParam(id, value);
}

QString readBatchLine(const QStringList& ids)
{
    QString line;
    for (qsizetype i = 0; i < ids.size(); ++i)
        line += readBatchPiece(ids.at(i), i == 0);
    return line;
}

QString writeBatchLine(const std::vector<std::pair<QString, QString>>& idValues)
{
    // The pairs (5, 1) and (7, 0) give "setparam 5 1;setparam 7 0;"; an empty list gives an empty
    // line.
    QString line;
    for (const auto& [id, value] : idValues)
        line += writeBatchPiece(id, value);
    return line;
}

bool isPasswordCommand(const QString& line)
{
    return line.startsWith(QLatin1String(kPasswordPrefix));
}

QString maskedEcho(const QString& line)
{
    if (!isPasswordCommand(line))
        return line;
    // The closing ";" is shown only if the line had one: "TPASS: 1234;" becomes "TPASS:
    // ********;".
    return QLatin1String(kPasswordPrefix) + QLatin1String(kPasswordMask) +
           (line.endsWith(QLatin1Char(';')) ? QStringLiteral(";") : QString());
}

QByteArray encodeLine(const QString& line)
{
    QByteArray bytes = Cp1251::encode(line);
    // Runs before the real line end is appended, which it would otherwise blank out. Each byte is
    // replaced singly, so an embedded CR LF becomes two blanks.
    for (char& c : bytes) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    bytes.append("\r\n", 2);
    return bytes;
}

} // namespace zr::DeviceCommands
