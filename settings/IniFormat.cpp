#include "settings/IniFormat.h"

#include "document/Cp1251.h"

#include <QIODevice>
#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

namespace zr {

namespace {

constexpr QLatin1String GeneralSection("General");

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

bool enclosedInQuotes(QStringView text)
{
    return text.size() >= 2 && isQuote(text.front()) && text.front() == text.back();
}

// UTF-8 as the file is written, line by line: a line added by hand in the code page of the
// system's other programs reads in that code page, and the others stay UTF-8. An editor's UTF-16
// is known by its byte-order mark; a UTF-8 mark that an editor put before other text is dropped.
QString decodeFile(QByteArrayView bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return utf16.decode(bytes.sliced(2));
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QString text;
    text.reserve(bytes.size());
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        const QByteArrayView line = end < 0 ? bytes : bytes.first(end + 1);
        bytes = bytes.sliced(line.size());
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8.decode(line);
        text += utf8.hasError() ? Cp1251::decode(line) : decoded;
    }
    return text;
}

bool readIni(QIODevice& device, QSettings::SettingsMap& map)
{
    const QString text = decodeFile(device.readAll());
    QString section;
    const auto lines = QStringView(text).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (QStringView line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.front() == QLatin1Char(';') || line.front() == QLatin1Char('#'))
            continue;
        if (line.front() == QLatin1Char('[')) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            section = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed().toString();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toString();
        if (key.isEmpty())
            continue;
        const QString fullKey = section.isEmpty() || section == GeneralSection ? key : section + QLatin1Char('/') + key;
        map.insert(fullKey, IniFormat::readValue(line.mid(eq + 1)));
    }
    return true;
}

bool writeIni(QIODevice& device, const QSettings::SettingsMap& map)
{
    // Keys without a section first, as QSettings' own format does.
    QMap<QString, QStringList> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString& fullKey = it.key();
        const qsizetype slash = fullKey.indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QString() : fullKey.left(slash);
        const QString key = slash < 0 ? fullKey : fullKey.mid(slash + 1);
        sections[section].append(key + QLatin1Char('=') + IniFormat::writeValue(it.value().toString()));
    }
    QString out;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        if (!out.isEmpty())
            out += QLatin1Char('\n');
        out += QLatin1Char('[') + (it.key().isEmpty() ? QString(GeneralSection) : it.key()) + QLatin1String("]\n");
        for (const QString& line : it.value())
            out += line + QLatin1Char('\n');
    }
    const QByteArray bytes = out.toUtf8();
    return device.write(bytes) == bytes.size();
}

} // namespace

QSettings::Format IniFormat::format()
{
    static const QSettings::Format registered = QSettings::registerFormat(QStringLiteral("ini"), readIni, writeIni);
    return registered;
}

QString IniFormat::readValue(QStringView raw)
{
    QStringView value = raw.trimmed();
    if (enclosedInQuotes(value))
        value = value.mid(1, value.size() - 2);
    return value.toString();
}

QString IniFormat::writeValue(const QString& value)
{
    // A line holds one value: line breaks cannot be stored and become blanks.
    QString text = value;
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const bool needsQuotes =
        enclosedInQuotes(text) || (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    return needsQuotes ? QLatin1Char('"') + text + QLatin1Char('"') : text;
}

} // namespace zr
