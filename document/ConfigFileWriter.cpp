#include "document/ConfigFileWriter.h"

#include "base/CodePageNames.h"
#include "base/Cp1251.h"
#include "document/ConfigDocument.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>
#include <vector>

namespace zr {

namespace {

// A class of its own, so that lupdate files the texts under the context they are looked up by.
struct Text
{
    Q_DECLARE_TR_FUNCTIONS(ConfigFileWriter)
};

// Code points of one piece of text, surrogate pairs joined; a lone surrogate stands for itself.
template <typename F> void forEachCodePoint(QStringView text, F&& f)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        f(c);
    }
}

void appendUtf8(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out.append(static_cast<char>(c));
    } else if (c < 0x800) {
        out.append(static_cast<char>(0xC0 | (c >> 6)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(static_cast<char>(0xE0 | (c >> 12)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (c >> 18)));
        out.append(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// windows-1251 straight into bytes, through a table indexed by code point (the code page ends at U+2122).
class Cp1251Page final
{
public:
    Cp1251Page()
    {
        static const std::vector<unsigned char> table = [] {
            std::vector<unsigned char> t(kSize, 0);
            for (int b = 0x80; b < 0x100; ++b) {
                const char byte = static_cast<char>(b);
                const char16_t c = Cp1251::decode(QByteArrayView(&byte, 1)).at(0).unicode();
                if (c < kSize)
                    t[c] = static_cast<unsigned char>(b);
            }
            return t;
        }();
        m_table = table.data();
    }

    bool put(QByteArray& out, char32_t c) const
    {
        if (c < 0x80) {
            out.append(static_cast<char>(c));
            return true;
        }
        if (c >= kSize || m_table[c] == 0)
            return false;
        out.append(static_cast<char>(m_table[c]));
        return true;
    }

    std::optional<QByteArray> finish(QByteArray bytes) const { return bytes; }

private:
    static constexpr char32_t kSize = 0x2200;
    const unsigned char* m_table = nullptr;
};

class Utf8Page final
{
public:
    bool put(QByteArray& out, char32_t c) const
    {
        if (QChar::isSurrogate(c))
            return false;
        appendUtf8(out, c);
        return true;
    }
    std::optional<QByteArray> finish(QByteArray bytes) const { return bytes; }
};

// Any other code page Qt knows: the layout is built in UTF-8 and converted at the end.
class QtPage final
{
public:
    explicit QtPage(const QString& name) : m_name(name.toLatin1())
    {
        QStringEncoder::Flags flags = QStringEncoder::Flag::Stateless;
        const QString n = name.toLower();
        // A UTF-16/32 file needs its byte-order mark to be read back.
        if (n.startsWith(QLatin1String("utf-16")) || n.startsWith(QLatin1String("utf-32")))
            flags |= QStringEncoder::Flag::WriteBom;
        m_flags = flags;
    }

    bool valid() const
    {
        return QStringEncoder(m_name.constData()).isValid() && QStringDecoder(m_name.constData()).isValid();
    }

    bool put(QByteArray& out, char32_t c) const
    {
        if (QChar::isSurrogate(c))
            return false;
        if (c >= 0x80 && !holds(c))
            return false;
        appendUtf8(out, c);
        return true;
    }

    // Every character was checked on the way in; a converter that still fails fails the save
    // rather than leave a character out of the file.
    std::optional<QByteArray> finish(const QByteArray& utf8) const
    {
        QStringEncoder encoder(m_name.constData(), m_flags);
        QByteArray bytes = encoder(QString::fromUtf8(utf8));
        if (encoder.hasError())
            return std::nullopt;
        return bytes;
    }

private:
    // Round trip through the converter: the only dependable test of whether it holds the character.
    bool holds(char32_t c) const
    {
        // Not QString::fromUcs4, which takes a lone U+FEFF for a byte-order mark and drops it.
        const QString s = QStringView(QChar::fromUcs4(c)).toString();
        QStringEncoder encoder(m_name.constData(), QStringEncoder::Flag::Stateless);
        QStringDecoder decoder(m_name.constData(), QStringDecoder::Flag::Stateless);
        const QByteArray bytes = encoder(s);
        const QString back = decoder(bytes);
        return !encoder.hasError() && !decoder.hasError() && back == s;
    }

    QByteArray m_name;
    QStringEncoder::Flags m_flags;
};

template <typename Page> class LayoutWriter final
{
public:
    explicit LayoutWriter(const Page& page) : m_page(page) {}

    bool write(const ConfigDocument& document, QByteArray& out, QString& error)
    {
        m_out = &out;
        m_error = &error;
        if (document.hasDeclaration()) {
            out += "<?xml";
            if (!writeAttributes(document.declaration()))
                return false;
            out += "?>\r\n";
        }
        const ConfigElement* root = document.rootElement();
        if (!root)
            return true;

        // Iterative walk: each entry is an element and the index of the next child to write.
        std::vector<std::pair<const ConfigElement*, int>> stack{{root, 0}};
        if (!openElement(root, 0))
            return false;
        while (!stack.empty()) {
            auto& [element, next] = stack.back();
            const int depth = static_cast<int>(stack.size()) - 1;
            if (next < element->childCount()) {
                const ConfigElement* child = element->child(next++);
                if (!openElement(child, depth + 1))
                    return false;
                if (child->childCount() > 0)
                    stack.push_back({child, 0});
                continue;
            }
            if (element->childCount() > 0) {
                indent(depth);
                out += "</";
                appendName(element->name());
                out += ">\r\n";
            }
            stack.pop_back();
        }
        return true;
    }

private:
    void indent(int depth) { m_out->append(depth, '\t'); }

    bool appendName(const QString& name)
    {
        bool ok = true;
        forEachCodePoint(name, [&](char32_t c) { ok = m_page.put(*m_out, c) && ok; });
        if (!ok)
            *m_error = Text::tr("Имя %1 нельзя записать в кодировке файла").arg(name);
        return ok;
    }

    bool openElement(const ConfigElement* element, int depth)
    {
        indent(depth);
        m_out->append('<');
        if (!appendName(element->name()) || !writeAttributes(element->attributes()))
            return false;
        *m_out += element->childCount() > 0 ? ">\r\n" : "/>\r\n";
        return true;
    }

    bool writeAttributes(const std::vector<XmlAttribute>& attributes)
    {
        for (const XmlAttribute& a : attributes) {
            m_out->append(' ');
            if (!appendName(a.name))
                return false;
            *m_out += "=\"";
            appendValue(a.value);
            m_out->append('"');
        }
        return true;
    }

    void appendValue(const QString& value)
    {
        QByteArray& out = *m_out;
        forEachCodePoint(value, [&](char32_t c) {
            switch (c) {
            case U'&':
                out += "&amp;";
                return;
            case U'<':
                out += "&lt;";
                return;
            case U'>':
                out += "&gt;";
                return;
            case U'"':
                out += "&quot;";
                return;
            case U'\'':
                out += "&apos;";
                return;
            default:
                break;
            }
            if (!m_page.put(out, c)) {
                out += "&#";
                out += QByteArray::number(static_cast<uint>(c));
                out.append(';');
            }
        });
    }

    const Page& m_page;
    QByteArray* m_out = nullptr;
    QString* m_error = nullptr;
};

template <typename Page> QByteArray writeWith(const Page& page, const ConfigDocument& document, QString& error)
{
    QByteArray out;
    out.reserve(64 * 1024);
    LayoutWriter<Page> writer(page);
    if (!writer.write(document, out, error))
        return QByteArray();
    std::optional<QByteArray> bytes = page.finish(std::move(out));
    if (!bytes) {
        error = Text::tr("Документ нельзя записать в кодировке %1")
                    .arg(document.declarationAttribute(QStringLiteral("encoding")));
        return QByteArray();
    }
    return *std::move(bytes);
}

} // namespace

namespace {

// In some code pages a shift ("+" in UTF-7, "~{" in HZ, an escape in ISO-2022) makes the ASCII
// bytes after it mean other characters. What such a file reads as could not be written back one
// character at a time, so these pages are refused. UTF-16 and UTF-32 do not carry ASCII as bytes
// at all, and are written whole.
bool shiftsAscii(const QString& encoding)
{
    const QString name = encoding.toLower();
    if (name.startsWith(QLatin1String("utf-16")) || name.startsWith(QLatin1String("utf-32")))
        return false;
    static const QByteArray probe("+AGE-~{a~}\x1b$Ba\x1b(Ba");
    QStringDecoder decoder(encoding.toLatin1().constData(), QStringDecoder::Flag::Stateless);
    const QString text = decoder(probe);
    return decoder.hasError() || text != QLatin1String(probe);
}

} // namespace

bool ConfigFileWriter::canWriteIn(const QString& encoding)
{
    if (CodePageNames::isCp1251(encoding) || CodePageNames::isUtf8(encoding))
        return true;
    // Only a name of XML's own form: Qt's lookup skips punctuation, so "koi`8-r" would find a
    // code page, and a file saved under that name would not read back.
    static const QRegularExpression xmlName(QStringLiteral("^[A-Za-z][A-Za-z0-9._-]*$"));
    return xmlName.match(encoding).hasMatch() && QtPage(encoding).valid() && !shiftsAscii(encoding);
}

Result<QByteArray> ConfigFileWriter::toBytes(const ConfigDocument& document)
{
    const QString encoding = document.declarationAttribute(QStringLiteral("encoding"));
    QString error;
    QByteArray bytes;
    if (CodePageNames::isCp1251(encoding))
        bytes = writeWith(Cp1251Page(), document, error);
    else if (CodePageNames::isUtf8(encoding))
        bytes = writeWith(Utf8Page(), document, error);
    else if (canWriteIn(encoding))
        bytes = writeWith(QtPage(encoding), document, error);
    else
        error = Text::tr("Неизвестная кодировка %1: документ не записан").arg(encoding);
    if (!error.isEmpty())
        return Failure{error};
    return bytes;
}

bool ConfigFileWriter::isSpecialTarget(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

SaveResult ConfigFileWriter::writeFile(const ConfigDocument& document, const QString& path)
{
    const Result<QByteArray> bytes = toBytes(document);
    if (!bytes)
        return Failure{bytes.error()};
    return writeBytes(bytes.value(), path);
}

SaveResult ConfigFileWriter::writeBytes(const QByteArray& bytes, const QString& path)
{
    // A full file system often comes back from the save as an error without a text.
    auto fail = [&](const QString& text, const QString& reason) {
        QStorageInfo storage(QFileInfo(path).absolutePath());
        storage.refresh();
        const bool noSpace = storage.isValid() && storage.bytesAvailable() < bytes.size() + 4096;
        SaveResult result = Failure{text.arg(path, noSpace ? Text::tr("на диске нет места") : reason)};
        result.noSpace = noSpace;
        return result;
    };
    if (QFileInfo(path).isDir())
        return fail(Text::tr("Не удалось создать файл %1: %2"), Text::tr("это папка"));
    if (isSpecialTarget(path)) {
        QFile target(path);
        if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return fail(Text::tr("Не удалось открыть %1: %2"), target.errorString());
        if (target.write(bytes) != bytes.size())
            return fail(Text::tr("Не удалось записать в %1: %2"), target.errorString());
        return SaveResult();
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(Text::tr("Не удалось создать файл %1: %2"), file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(Text::tr("Не удалось записать файл %1: %2"), reason);
    }
    if (!file.commit())
        return fail(Text::tr("Не удалось записать файл %1: %2"), file.errorString());
    return SaveResult();
}

} // namespace zr
