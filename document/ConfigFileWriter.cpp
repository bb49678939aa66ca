#include "ConfigFileWriter.h"

#include "ConfigDocument.h"
#include "Cp1251.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <functional>
#include <optional>
#include <vector>

namespace zr {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ConfigFileWriter", text);
}

// Encodes text into the document's code page. Characters the code page lacks are reported to the
// caller, who writes them as numeric references (in attribute values) or gives up (in names).
class PageEncoder final
{
public:
    static std::optional<PageEncoder> forName(const QString& name)
    {
        const QString n = name.toLower();
        PageEncoder e;
        if (n == QLatin1String("windows-1251") || n == QLatin1String("cp1251") || n == QLatin1String("cp-1251")) {
            e.m_kind = Kind::Cp1251;
            return e;
        }
        if (n.isEmpty() || n == QLatin1String("utf-8") || n == QLatin1String("utf8")) {
            e.m_kind = Kind::Utf8;
            return e;
        }
        // Anything else through Qt's converters; a UTF-16/32 file needs its byte-order mark to be read back.
        QStringEncoder::Flags flags = QStringEncoder::Flag::Stateless;
        if (n.startsWith(QLatin1String("utf-16")) || n.startsWith(QLatin1String("utf-32")))
            flags |= QStringEncoder::Flag::WriteBom;
        const QByteArray latin = name.toLatin1();
        e.m_encoder.emplace(latin.constData(), flags);
        e.m_decoder.emplace(latin.constData(), QStringDecoder::Flag::Stateless);
        if (!e.m_encoder->isValid() || !e.m_decoder->isValid())
            return std::nullopt;
        e.m_kind = Kind::Qt;
        return e;
    }

    bool canEncode(char32_t c)
    {
        switch (m_kind) {
        case Kind::Utf8:
            return true;
        case Kind::Cp1251: {
            char b;
            return Cp1251::encodeChar(c, &b);
        }
        case Kind::Qt:
            break;
        }
        if (c < 0x80)
            return true;
        // Round trip through the converter: the only dependable test of whether it holds the character.
        const char32_t one[] = {c};
        const QString s = QString::fromUcs4(one, 1);
        QStringEncoder enc(m_encoder->name(), QStringEncoder::Flag::Stateless);
        QStringDecoder dec(m_decoder->name(), QStringDecoder::Flag::Stateless);
        const QByteArray bytes = enc(s);
        const QString back = dec(bytes);
        return !enc.hasError() && !dec.hasError() && back == s;
    }

    QByteArray encode(const QString& text)
    {
        switch (m_kind) {
        case Kind::Utf8:
            return text.toUtf8();
        case Kind::Cp1251:
            return Cp1251::encode(text);
        case Kind::Qt:
            break;
        }
        return (*m_encoder)(text);
    }

private:
    enum class Kind
    {
        Cp1251,
        Utf8,
        Qt,
    };
    Kind m_kind = Kind::Utf8;
    std::optional<QStringEncoder> m_encoder;
    std::optional<QStringDecoder> m_decoder;
};

class LayoutWriter final
{
public:
    explicit LayoutWriter(PageEncoder& encoder) : m_encoder(encoder) {}

    bool write(const ConfigDocument& document, QString& out, QString& error)
    {
        m_out = &out;
        if (document.hasDeclaration()) {
            out += QLatin1String("<?xml");
            if (!writeAttributes(document.declaration(), error))
                return false;
            out += QLatin1String("?>\r\n");
        }
        const ConfigElement* root = document.RootElement();
        if (!root)
            return true;

        // Iterative walk: each entry is an element and the index of the next child to write.
        std::vector<std::pair<const ConfigElement*, int>> stack{{root, 0}};
        if (!openElement(root, 0, error))
            return false;
        while (!stack.empty()) {
            auto& [element, next] = stack.back();
            const int depth = static_cast<int>(stack.size()) - 1;
            if (next < element->childCount()) {
                const ConfigElement* child = element->child(next++);
                if (!openElement(child, depth + 1, error))
                    return false;
                if (child->childCount() > 0)
                    stack.push_back({child, 0});
                continue;
            }
            if (element->childCount() > 0) {
                indent(depth);
                out += QLatin1String("</") + element->name() + QLatin1String(">\r\n");
            }
            stack.pop_back();
        }
        return true;
    }

private:
    void indent(int depth) { m_out->append(QString(depth, QLatin1Char('\t'))); }

    bool checkName(const QString& name, QString& error)
    {
        for (qsizetype i = 0; i < name.size(); ++i) {
            char32_t c = name[i].unicode();
            if (name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(name[i], name[i + 1]);
                ++i;
            }
            if (!m_encoder.canEncode(c)) {
                error = tr("Имя %1 нельзя записать в кодировке файла").arg(name);
                return false;
            }
        }
        return true;
    }

    bool openElement(const ConfigElement* element, int depth, QString& error)
    {
        if (!checkName(element->name(), error))
            return false;
        indent(depth);
        *m_out += QLatin1Char('<') + element->name();
        if (!writeAttributes(element->attributes(), error))
            return false;
        *m_out += element->childCount() > 0 ? QLatin1String(">\r\n") : QLatin1String("/>\r\n");
        return true;
    }

    bool writeAttributes(const std::vector<XmlAttribute>& attributes, QString& error)
    {
        for (const XmlAttribute& a : attributes) {
            if (!checkName(a.name, error))
                return false;
            *m_out += QLatin1Char(' ') + a.name + QLatin1String("=\"");
            appendEscaped(a.value);
            *m_out += QLatin1Char('"');
        }
        return true;
    }

    void appendEscaped(const QString& value)
    {
        QString& out = *m_out;
        for (qsizetype i = 0; i < value.size(); ++i) {
            const QChar ch = value[i];
            switch (ch.unicode()) {
            case u'&':
                out += QLatin1String("&amp;");
                continue;
            case u'<':
                out += QLatin1String("&lt;");
                continue;
            case u'>':
                out += QLatin1String("&gt;");
                continue;
            case u'"':
                out += QLatin1String("&quot;");
                continue;
            case u'\'':
                out += QLatin1String("&apos;");
                continue;
            default:
                break;
            }
            if (ch.unicode() < 0x80) {
                out += ch;
                continue;
            }
            char32_t c = ch.unicode();
            qsizetype units = 1;
            if (ch.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(ch, value[i + 1]);
                units = 2;
            }
            if (m_encoder.canEncode(c))
                out += QStringView(value).sliced(i, units);
            else
                out += QLatin1String("&#") + QString::number(static_cast<uint>(c)) + QLatin1Char(';');
            i += units - 1;
        }
    }

    PageEncoder& m_encoder;
    QString* m_out = nullptr;
};

} // namespace

QByteArray ConfigFileWriter::toBytes(const ConfigDocument& document, QString* errorText)
{
    const QString encoding = document.declarationAttribute(QStringLiteral("encoding"));
    std::optional<PageEncoder> encoder = PageEncoder::forName(encoding);
    if (!encoder) {
        if (errorText)
            *errorText = tr("Неизвестная кодировка %1: документ не записан").arg(encoding);
        return QByteArray();
    }
    QString text;
    QString error;
    LayoutWriter writer(*encoder);
    if (!writer.write(document, text, error)) {
        if (errorText)
            *errorText = error;
        return QByteArray();
    }
    if (errorText)
        errorText->clear();
    return encoder->encode(text);
}

SaveResult ConfigFileWriter::writeFile(const ConfigDocument& document, const QString& path)
{
    SaveResult result;
    QString error;
    const QByteArray bytes = toBytes(document, &error);
    if (!error.isEmpty()) {
        result.errorText = error;
        return result;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.errorText = tr("Не удалось создать файл %1: %2").arg(path, file.errorString());
        return result;
    }
    if (file.write(bytes) != bytes.size()) {
        result.errorText = tr("Не удалось записать файл %1: %2").arg(path, file.errorString());
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        result.errorText = tr("Не удалось записать файл %1: %2").arg(path, file.errorString());
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace zr
