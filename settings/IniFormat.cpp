#include "settings/IniFormat.h"

#include "base/Cp1251.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QHash>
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

// One line of the file as the reader takes it.
struct IniLine
{
    enum Kind
    {
        Other,
        Section,
        Key
    } kind = Other;
    QString name;    // the section's name, or the key's
    QStringView raw; // a key's value text, as it stands after "="
};

IniLine parseLine(QStringView line)
{
    line = line.trimmed();
    if (line.isEmpty() || line.front() == QLatin1Char(';') || line.front() == QLatin1Char('#'))
        return {};
    if (line.front() == QLatin1Char('[')) {
        const qsizetype close = line.indexOf(QLatin1Char(']'));
        return {IniLine::Section, (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed().toString(), {}};
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return {};
    const QString key = line.left(eq).trimmed().toString();
    if (key.isEmpty())
        return {};
    return {IniLine::Key, key, line.mid(eq + 1)};
}

// The section a map key names: "General" is the section of keys without one, as in QSettings.
QString mapSection(const QString& section)
{
    return section == GeneralSection ? QString() : section;
}

QString fullKeyOf(const QString& section, const QString& key)
{
    return mapSection(section).isEmpty() ? key : section + QLatin1Char('/') + key;
}

QList<QStringView> linesOf(const QString& text)
{
    QList<QStringView> lines = QStringView(text).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast(); // the end of the last line, not a line of its own
    return lines;
}

bool readIni(QIODevice& device, QSettings::SettingsMap& map)
{
    const QString text = decodeFile(device.readAll());
    QString section;
    for (QStringView line : linesOf(text)) {
        const IniLine parsed = parseLine(line);
        if (parsed.kind == IniLine::Section)
            section = parsed.name;
        else if (parsed.kind == IniLine::Key)
            map.insert(fullKeyOf(section, parsed.name), IniFormat::readValue(parsed.raw));
    }
    return true;
}

// The values as a file of their own: sections in order, keys without a section first, as
// QSettings' own format does.
QString freshText(const QSettings::SettingsMap& map, const QString& lineEnd)
{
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
            out += lineEnd;
        out +=
            QLatin1Char('[') + (it.key().isEmpty() ? QString(GeneralSection) : it.key()) + QLatin1Char(']') + lineEnd;
        for (const QString& line : it.value())
            out += line + lineEnd;
    }
    return out;
}

// The file's spelling of a section, found without regard to ASCII case; the name itself when the
// file has no such section.
QString sectionIn(const QHash<QString, qsizetype>& sections, const QString& name)
{
    if (sections.contains(name))
        return name;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
        if (IniFormat::sameName(it.key(), name))
            return it.key();
    return name;
}

// The values written into the file as it stands, as an INI editor of the system the format
// comes from does: notes, blank lines, order and spelling stay. A key's last line (the one the
// reader takes) gets its new value, and is left byte for byte when the value did not change; its
// earlier lines go, and so do the lines of a key no longer held. A new key follows the last key
// of its section; a section the file lacks is added at the end.
QString mergedText(const QString& existing, const QSettings::SettingsMap& map)
{
    const QString lineEnd = existing.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    const QList<QStringView> lines = linesOf(existing);

    // Each line read once: what it is, the map key of a key line, where each key's last line is and the line after
    // which each section takes new keys (-1: before the first line).
    QList<IniLine> parsed(lines.size());
    QStringList keyOfLine(lines.size());
    QHash<QString, qsizetype> lastLine;
    QHash<QString, qsizetype> sectionEnd{{QString(), -1}};
    QString section;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        parsed[i] = parseLine(lines[i]);
        if (parsed[i].kind == IniLine::Section) {
            section = mapSection(parsed[i].name);
            sectionEnd.insert(section, i);
        } else if (parsed[i].kind == IniLine::Key) {
            keyOfLine[i] = fullKeyOf(section, parsed[i].name);
            lastLine.insert(keyOfLine[i], i);
            sectionEnd.insert(section, i);
        }
    }

    QHash<qsizetype, QStringList> addedAfter; // new keys' lines, by the line they follow
    QSettings::SettingsMap missingSections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (lastLine.contains(it.key()))
            continue;
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        const QString keySection = sectionIn(sectionEnd, slash < 0 ? QString() : it.key().left(slash));
        if (!sectionEnd.contains(keySection))
            missingSections.insert(it.key(), it.value());
        else
            addedAfter[sectionEnd.value(keySection)].append(it.key().mid(slash + 1) + QLatin1Char('=') +
                                                            IniFormat::writeValue(it.value().toString()));
    }

    QString out;
    const auto addLines = [&out, &lineEnd](const QStringList& added) {
        for (const QString& line : added)
            out += line + lineEnd;
    };
    addLines(addedAfter.value(-1));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& key = keyOfLine.at(i);
        const auto value = key.isEmpty() ? map.cend() : map.constFind(key);
        if (key.isEmpty()) {
            out += lines[i].toString() + lineEnd;
        } else if (value != map.cend() && lastLine.value(key) == i) {
            // The key's last line is the one the reader takes: it stays as it is when the value did
            // not change. Earlier lines of a key, which nothing reads (an old password in clear
            // text among them), and the lines of a key no longer held go.
            out += IniFormat::readValue(parsed[i].raw) == value->toString()
                       ? lines[i].toString()
                       : parsed[i].name + QLatin1Char('=') + IniFormat::writeValue(value->toString());
            out += lineEnd;
        }
        addLines(addedAfter.value(i));
    }
    if (!missingSections.isEmpty()) {
        if (!out.isEmpty())
            out += lineEnd;
        out += freshText(missingSections, lineEnd);
    }
    return out;
}

// The file QSettings is about to replace, as text; empty when there is none.
QString existingText(const QIODevice& device)
{
    const auto* target = qobject_cast<const QFileDevice*>(&device);
    if (!target || !QFileInfo(target->fileName()).isFile())
        return QString();
    QFile file(target->fileName());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return decodeFile(file.readAll());
}

bool writeIni(QIODevice& device, const QSettings::SettingsMap& map)
{
    const QString existing = existingText(device);
    const QString text =
        existing.trimmed().isEmpty() ? freshText(map, QStringLiteral("\n")) : mergedText(existing, map);
    const QByteArray bytes = text.toUtf8();
    return device.write(bytes) == bytes.size();
}

} // namespace

QSettings::Format IniFormat::format()
{
    static const QSettings::Format registered = QSettings::registerFormat(QStringLiteral("ini"), readIni, writeIni);
    return registered;
}

bool IniFormat::sameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    const auto lower = [](QChar c) {
        return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? QChar(c.unicode() + 32) : c;
    };
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (lower(a.at(i)) != lower(b.at(i)))
            return false;
    }
    return true;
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
