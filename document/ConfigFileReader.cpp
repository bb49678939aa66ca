#include "document/ConfigFileReader.h"

#include "base/CodePageNames.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileWriter.h"
#include "base/Cp1251.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUtf8StringView>
#include <array>
#include <cstring>
#include <optional>
#include <pugixml.hpp>
#include <vector>

namespace zr {

namespace {

const QString kFileError = QStringLiteral("zr::FileReadError");
const QString kEncodingError = QStringLiteral("zr::EncodingError");
const QString kXmlError = QStringLiteral("zr::XmlParseError");
const QString kDepthError = QStringLiteral("zr::XmlDepthError");

// A NUL inside an attribute value is part of the value, but pugixml stops at NUL; it travels
// through the parser as this noncharacter followed by a second one, and is turned back
// afterwards. The noncharacter written in a value travels as itself followed by a third, so that
// it reads back as itself.
constexpr char16_t kStandIn = 0xFDD0;
constexpr char16_t kStandsForItself = 0xFDD1;
constexpr char16_t kStandsForNul = 0xFDD2;
const char kStandInUtf8[] = "\xEF\xB7\x90";
const char kNulUtf8[] = "\xEF\xB7\x90\xEF\xB7\x92";
const char kStandInItselfUtf8[] = "\xEF\xB7\x90\xEF\xB7\x91";

// A class of its own, so that lupdate files the texts under the context they are looked up by.
struct Text
{
    Q_DECLARE_TR_FUNCTIONS(ConfigFileReader)
};

Q_NEVER_INLINE LoadResult failure(const QString& typeName, const QString& message)
{
    LoadResult result;
    result.status = LoadResult::Status::Error;
    result.error = ErrorTrace::capture(typeName, message);
    return result;
}

enum class Bom
{
    None,
    Utf8,
    Utf16LE,
    Utf16BE,
};

Bom detectBom(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Bom::Utf8;
    if (bytes.startsWith("\xFF\xFE"))
        return Bom::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return Bom::Utf16BE;
    return Bom::None;
}

// The encoding the declaration names, read from the raw bytes (the declaration itself is ASCII).
// The attributes are walked one by one as the XML parser walks them, so that a quote of the other
// kind inside a value, or "encoding=" inside another attribute's value, cannot make the code page
// used for reading differ from the one the document keeps and is saved in.
QString declaredEncoding(QByteArrayView bytes)
{
    // NUL counts: it is turned into a blank before the parser sees it.
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; };
    qsizetype i = 0;
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) <= ' ')
        ++i;
    const QByteArrayView rest = bytes.sliced(i);
    if (!rest.startsWith("<?xml") || rest.size() < 6 || !isBlank(rest[5]))
        return QString();
    const qsizetype end = rest.indexOf("?>");
    if (end < 0)
        return QString();
    const QByteArrayView declaration = rest.first(end);
    qsizetype at = 5;
    for (;;) {
        while (at < declaration.size() && isBlank(declaration[at]))
            ++at;
        const qsizetype nameStart = at;
        while (at < declaration.size() && !isBlank(declaration[at]) && declaration[at] != '=')
            ++at;
        const QByteArrayView name = declaration.sliced(nameStart, at - nameStart);
        while (at < declaration.size() && isBlank(declaration[at]))
            ++at;
        if (name.isEmpty() || at >= declaration.size() || declaration[at] != '=')
            return QString();
        ++at;
        while (at < declaration.size() && isBlank(declaration[at]))
            ++at;
        if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
            return QString();
        const char quote = declaration[at++];
        const qsizetype close = declaration.indexOf(quote, at);
        if (close < 0)
            return QString();
        if (name == "encoding")
            return QString::fromLatin1(declaration.sliced(at, close - at));
        at = close + 1;
    }
}

// windows-1251 straight to the UTF-8 that pugixml reads, one table lookup per byte.
QByteArray cp1251ToUtf8(QByteArrayView bytes)
{
    static const std::array<QByteArray, 256> table = [] {
        std::array<QByteArray, 256> t;
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            t[static_cast<size_t>(b)] = Cp1251::decode(QByteArrayView(&byte, 1)).toUtf8();
        }
        return t;
    }();
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out.append(c);
        else
            out.append(table[b]);
    }
    return out;
}

// Turns the file's bytes into UTF-8 for pugixml; false with `message` set when they cannot be decoded.
bool toUtf8(QByteArrayView bytes, QByteArray& out, QString& message)
{
    const Bom bom = detectBom(bytes);
    if (bom == Bom::Utf16LE || bom == Bom::Utf16BE) {
        QStringDecoder decoder(bom == Bom::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        const QString text = decoder(bytes.sliced(2));
        if (decoder.hasError()) {
            message = Text::tr("Файл содержит недопустимые символы UTF-16");
            return false;
        }
        out = text.toUtf8();
        return true;
    }
    if (bom == Bom::Utf8)
        bytes = bytes.sliced(3);

    const QString encoding = bom == Bom::Utf8 ? QString() : declaredEncoding(bytes);
    if (CodePageNames::isCp1251(encoding)) {
        out = cp1251ToUtf8(bytes);
        return true;
    }
    if (CodePageNames::isUtf8(encoding)) {
        if (!QUtf8StringView(bytes.data(), bytes.size()).isValidUtf8()) {
            message = Text::tr("Файл содержит недопустимые символы UTF-8");
            return false;
        }
        out = bytes.toByteArray();
        return true;
    }
    // Only a name the writer can save by is looked up: the decoder cuts a name at a NUL and
    // matches loosely (it skips punctuation), so other text could select a code page that the
    // writer, given the name as the document keeps it, cannot find.
    QStringDecoder decoder(encoding.toLatin1().constData());
    if (!ConfigFileWriter::canWriteIn(encoding) || !decoder.isValid()) {
        message = Text::tr("Неизвестная кодировка файла: %1").arg(encoding);
        return false;
    }
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        message = Text::tr("Файл содержит символы, недопустимые в кодировке %1").arg(encoding);
        return false;
    }
    out = text.toUtf8();
    return true;
}

// A character reference at `p` read as the parser reads it: a lower-case x for hexadecimal,
// digits up to a semicolon, in unsigned arithmetic that wraps. Length 0 when there is none.
struct Reference
{
    qsizetype length = 0;
    unsigned int code = 0;
};

Reference referenceAt(const char* p, const char* end)
{
    if (end - p < 3 || p[0] != '&' || p[1] != '#')
        return {};
    const char* q = p + 2;
    const bool hex = *q == 'x';
    if (hex)
        ++q;
    const char* const digits = q;
    unsigned int code = 0;
    for (; q < end && *q != ';'; ++q) {
        const auto c = static_cast<unsigned char>(*q);
        if (c - unsigned('0') <= 9)
            code = (hex ? 16 : 10) * code + (c - '0');
        else if (hex && (c | ' ') - unsigned('a') <= 5)
            code = 16 * code + ((c | ' ') - 'a' + 10);
        else
            return {};
    }
    if (q == end || q == digits)
        return {};
    return {q + 1 - p, code};
}

// The parser writes a reference to NUL into the value as a NUL, which ends the value there.
bool holdsNulReference(const QByteArray& text)
{
    for (qsizetype at = text.indexOf("&#"); at >= 0; at = text.indexOf("&#", at + 2)) {
        const Reference reference = referenceAt(text.constData() + at, text.constData() + text.size());
        if (reference.length > 0 && reference.code == 0)
            return true;
    }
    return false;
}

// The length of the stand-in written in the file at `p`, as itself or as a character reference
// ("&#64976;", "&#xfdd0;"), or 0.
qsizetype writtenStandIn(const char* p, const char* end)
{
    const qsizetype itself = qsizetype(std::strlen(kStandInUtf8));
    if (end - p >= itself && std::memcmp(p, kStandInUtf8, size_t(itself)) == 0)
        return itself;
    const Reference reference = referenceAt(p, end);
    return reference.code == kStandIn ? reference.length : 0;
}

// Every byte up to and including the blank, NUL among them, counts as whitespace between elements,
// but pugixml ends its input at a NUL. NULs outside attribute values become blanks; inside a value
// they, and references to NUL, become a stand-in that is turned back when the value is taken.
// Returns whether any stand-in was used.
bool neutraliseNuls(QByteArray& text)
{
    if (std::memchr(text.constData(), 0, static_cast<size_t>(text.size())) == nullptr && !holdsNulReference(text))
        return false;

    enum class State
    {
        Outside,
        Tag,
        Value,
        Skip, // comment, CDATA, processing instruction, DOCTYPE: until `skipEnd`
    };
    QByteArray out;
    out.reserve(text.size() + 16);
    State state = State::Outside;
    char quote = 0;
    const char* skipEnd = nullptr;
    bool standIns = false;
    const char* p = text.constData();
    const char* const end = p + text.size();
    auto startsWith = [&](const char* s) {
        const size_t n = std::strlen(s);
        return static_cast<size_t>(end - p) >= n && std::memcmp(p, s, n) == 0;
    };

    while (p < end) {
        const char c = *p;
        switch (state) {
        case State::Outside:
            if (c == '<') {
                if (startsWith("<!--")) {
                    state = State::Skip;
                    skipEnd = "-->";
                } else if (startsWith("<![CDATA[")) {
                    state = State::Skip;
                    skipEnd = "]]>";
                } else if (startsWith("<?")) {
                    state = State::Skip;
                    skipEnd = "?>";
                } else if (startsWith("<!")) {
                    state = State::Skip;
                    skipEnd = ">";
                } else {
                    state = State::Tag;
                }
            }
            break;
        case State::Tag:
            if (c == '"' || c == '\'') {
                quote = c;
                state = State::Value;
            } else if (c == '>') {
                state = State::Outside;
            }
            break;
        case State::Value:
            if (c == quote) {
                state = State::Tag;
            } else if (c == '\0') {
                out.append(kNulUtf8);
                standIns = true;
                ++p;
                continue;
            } else if (const Reference reference = referenceAt(p, end); reference.length > 0 && reference.code == 0) {
                out.append(kNulUtf8);
                standIns = true;
                p += reference.length;
                continue;
            } else if (const qsizetype length = writtenStandIn(p, end); length > 0) {
                out.append(kStandInItselfUtf8);
                standIns = true;
                p += length;
                continue;
            }
            break;
        case State::Skip:
            if (startsWith(skipEnd)) {
                out.append(skipEnd);
                p += std::strlen(skipEnd);
                state = State::Outside;
                continue;
            }
            break;
        }
        out.append(c == '\0' ? ' ' : c);
        ++p;
    }
    text = std::move(out);
    return standIns;
}

int lineOfOffset(const QByteArray& text, ptrdiff_t offset)
{
    const qsizetype limit = qBound(qsizetype(0), qsizetype(offset), text.size());
    int line = 1;
    for (qsizetype i = 0; i < limit; ++i) {
        if (text[i] == '\n')
            ++line;
    }
    return line;
}

QString fromUtf8(const char* text, bool restoreNuls)
{
    // QString::fromUtf8 drops a leading U+FEFF as a byte-order mark; inside the document it is
    // an ordinary character of a name or value.
    QString s = QString::fromUtf8(text);
    if (std::strncmp(text, "\xEF\xBB\xBF", 3) == 0)
        s.prepend(QChar(0xFEFF));
    if (restoreNuls && s.contains(QChar(kStandIn))) {
        QString restored;
        restored.reserve(s.size());
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar next = i + 1 < s.size() ? s[i + 1] : QChar();
            if (s[i] == QChar(kStandIn) && next == QChar(kStandsForNul)) {
                restored.append(QChar(u'\0'));
                ++i;
            } else if (s[i] == QChar(kStandIn) && next == QChar(kStandsForItself)) {
                restored.append(QChar(kStandIn));
                ++i;
            } else {
                restored.append(s[i]);
            }
        }
        return restored;
    }
    return s;
}

// A configuration repeats a handful of names and short values thousands of times; sharing one
// QString for each keeps loading from spending its time in the allocator.
class TextPool final
{
public:
    explicit TextPool(bool restoreNuls) : m_restoreNuls(restoreNuls) {}

    // A name never carries a stand-in: a NUL in a tag is a blank before the parser sees it.
    QString name(const char* text) { return pooled(m_names, text, std::strlen(text), false); }

    QString value(const char* text)
    {
        const size_t length = std::strlen(text);
        return length <= kShortValue ? pooled(m_values, text, length, m_restoreNuls) : fromUtf8(text, m_restoreNuls);
    }

private:
    static constexpr size_t kShortValue = 4;

    static QString pooled(QHash<QByteArrayView, QString>& pool, const char* text, size_t length, bool restoreNuls)
    {
        // The keys point into the parsed document, which outlives the pool.
        const QByteArrayView key(text, static_cast<qsizetype>(length));
        const auto it = pool.constFind(key);
        if (it != pool.constEnd())
            return *it;
        const QString s = fromUtf8(text, restoreNuls);
        pool.insert(key, s);
        return s;
    }

    bool m_restoreNuls;
    // Apart, because the same bytes read differently as a name and as a value.
    QHash<QByteArrayView, QString> m_names;
    QHash<QByteArrayView, QString> m_values;
};

void copyAttributes(const pugi::xml_node& from, ConfigElement* to, TextPool& pool)
{
    // A name written twice, as only a malformed file has it, keeps its first place and takes the
    // later value. Beyond a handful the places are found by hash: an element of very many
    // attributes must not cost the square of their number.
    constexpr size_t kLookedUpInPlace = 16;
    std::vector<XmlAttribute> attributes;
    QHash<QString, size_t> places;
    for (const pugi::xml_attribute& a : from.attributes()) {
        QString name = pool.name(a.name());
        QString value = pool.value(a.value());
        if (attributes.size() == kLookedUpInPlace) {
            for (size_t i = 0; i < attributes.size(); ++i)
                places.insert(attributes[i].name, i);
        }
        std::optional<size_t> place;
        if (attributes.size() < kLookedUpInPlace) {
            for (size_t i = 0; i < attributes.size() && !place; ++i)
                if (attributes[i].name == name)
                    place = i;
        } else if (const auto found = places.constFind(name); found != places.cend()) {
            place = *found;
        } else {
            places.insert(name, attributes.size());
        }
        if (place)
            attributes[*place].value = std::move(value);
        else
            attributes.push_back({std::move(name), std::move(value)});
    }
    to->setAttributes(std::move(attributes));
}

} // namespace

LoadResult ConfigFileReader::readFile(const QString& path, ConfigDocument& document)
{
    // A FIFO would hold the open until something writes into it, and a device would be read
    // without end; only a regular file can be a configuration.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        return failure(kFileError, Text::tr("Не удалось открыть файл %1: %2")
                                       .arg(path, info.isDir() ? Text::tr("это папка")
                                                               : Text::tr("это не файл, а канал или устройство")));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(kFileError, Text::tr("Не удалось открыть файл %1: %2").arg(path, file.errorString()));
    if (file.size() > kMaxFileSize) {
        return failure(
            kFileError,
            Text::tr("Файл %1 больше %2 МБ: это не файл конфигурации").arg(path).arg(kMaxFileSize / (1024 * 1024)));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failure(kFileError, Text::tr("Не удалось прочитать файл %1: %2").arg(path, file.errorString()));
    return readBytes(bytes, document);
}

LoadResult ConfigFileReader::readBytes(QByteArrayView bytes, ConfigDocument& document)
{
    QByteArray text;
    QString message;
    if (!toUtf8(bytes, text, message))
        return failure(kEncodingError, message);
    const bool restoreNuls = neutraliseNuls(text);
    // pugixml takes a declaration only at the very start; blank lines before it are still just whitespace.
    qsizetype leading = 0;
    while (leading < text.size() && static_cast<unsigned char>(text[leading]) <= ' ')
        ++leading;
    const char* const start = text.constData() + leading;

    pugi::xml_document xml;
    // No end-of-line or whitespace normalisation: attribute values stay exactly as written.
    const unsigned int flags = pugi::parse_escapes | pugi::parse_declaration;
    const pugi::xml_parse_result parsed =
        xml.load_buffer(start, static_cast<size_t>(text.size() - leading), flags, pugi::encoding_utf8);

    ConfigDocument fresh;
    for (const pugi::xml_node& node : xml.children()) {
        if (node.type() != pugi::node_declaration)
            continue;
        // The code page was chosen from a declaration at the very start only; one anywhere else
        // is malformed XML and would give the document a code page it was not read in.
        const bool atStart =
            std::strncmp(start, "<?xml", 5) == 0 && start[5] != '\0' && std::strchr(" \t\r\n?", start[5]) != nullptr;
        if (node != xml.first_child() || !atStart) {
            return failure(kXmlError, Text::tr("Ошибка XML в строке %1: %2")
                                          .arg(lineOfOffset(text, leading + node.offset_debug()))
                                          .arg(Text::tr("объявление XML не в начале файла")));
        }
        std::vector<XmlAttribute> declaration;
        for (const pugi::xml_attribute& a : node.attributes()) {
            declaration.push_back({fromUtf8(a.name(), false), fromUtf8(a.value(), false)});
            // The document is saved in the code page it names, also when a byte-order mark
            // decided how it was read: a name the writer does not know is refused here, as it
            // is without the mark, and not when the operator saves.
            if (declaration.back().name == QLatin1String("encoding") &&
                !ConfigFileWriter::canWriteIn(declaration.back().value)) {
                return failure(kEncodingError,
                               Text::tr("Неизвестная кодировка файла: %1").arg(declaration.back().value));
            }
        }
        fresh.setDeclaration(std::move(declaration));
    }

    if (parsed.status == pugi::status_no_document_element) {
        document.swap(fresh);
        LoadResult result;
        result.status = LoadResult::Status::NoDocument;
        return result;
    }
    if (!parsed) {
        return failure(kXmlError, Text::tr("Ошибка XML в строке %1: %2")
                                      .arg(lineOfOffset(text, leading + parsed.offset))
                                      .arg(QString::fromUtf8(parsed.description())));
    }

    pugi::xml_node rootNode;
    for (const pugi::xml_node& node : xml.children()) {
        if (node.type() != pugi::node_element)
            continue;
        if (rootNode)
            return failure(kXmlError, Text::tr("Файл содержит больше одного корневого элемента"));
        rootNode = node;
    }
    if (!rootNode) {
        document.swap(fresh);
        LoadResult result;
        result.status = LoadResult::Status::NoDocument;
        return result;
    }

    struct Pending
    {
        pugi::xml_node node;
        ConfigElement* element;
        int depth;
    };
    TextPool pool(restoreNuls);
    ConfigElement* root = fresh.createRoot(pool.name(rootNode.name()));
    copyAttributes(rootNode, root, pool);
    std::vector<Pending> stack{{rootNode, root, 1}};
    while (!stack.empty()) {
        const Pending current = stack.back();
        stack.pop_back();
        for (pugi::xml_node child = current.node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            if (current.depth + 1 > kMaxDepth) {
                return failure(
                    kDepthError,
                    Text::tr("Элементы вложены глубже %1 уровней: файл не является конфигурацией").arg(kMaxDepth));
            }
            ConfigElement* element = current.element->appendChild(pool.name(child.name()));
            copyAttributes(child, element, pool);
            if (child.first_child())
                stack.push_back({child, element, current.depth + 1});
        }
    }

    document.swap(fresh);
    LoadResult result;
    result.status = LoadResult::Status::Ok;
    return result;
}

} // namespace zr
