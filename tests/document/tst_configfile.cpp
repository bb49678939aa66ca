/*
 * Checks the trip between configuration tree and file: which bytes the reader accepts or refuses,
 * the exact bytes the writer gives, and the text of the report for a failed load. Data usually
 * runs from bytes through ConfigFileReader into a ConfigDocument and back through
 * ConfigFileWriter, compared by firstDifference, by a single attribute or byte for byte. Tests
 * that use the disk share the folder m_dir and reuse file names between rows, so each row first
 * writes or removes its file. The failed-save test has a folder of its own, and puts back the
 * process limit and signal handler it changes.
 */
#include "base/Cp1251.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileReader.h"
#include "document/ConfigFileWriter.h"
#include "document/LoadErrorReport.h"
#include "support/DocumentText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace zr;

namespace {

// Spelled exactly as the writer gives it, without the line end, since layoutVariant and the data
// rows add their own.
const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";

// A file that cannot be opened reads as empty. The callers expect some content, so a missing file
// still fails their comparison.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// WriteOnly truncates, so rows can reuse a path. QFile buffers: the count shows the bytes were
// accepted, and they reach the disk when f is closed on leaving.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The attributes are set in the order the expected bytes of awkwardTextsRoundTrip spell out, and
// the writer keeps that order, so reordering these lines breaks that test. For num "0101" the
// param_name becomes "P0101".
ConfigElement* addParam(ConfigElement* parent, const QString& num, const QString& desc, const QString& value)
{
    ConfigElement* p = parent->appendChild(QStringLiteral("param"));
    p->setAttribute(QStringLiteral("param_name"), QStringLiteral("P") + num);
    p->setAttribute(QStringLiteral("io_off"), QStringLiteral("0"));
    p->setAttribute(QStringLiteral("param_num"), num);
    p->setAttribute(QStringLiteral("param_desc"), desc);
    p->setAttribute(QStringLiteral("param_type"), QStringLiteral("string"));
    p->setAttribute(QStringLiteral("param_min"), QStringLiteral("0"));
    p->setAttribute(QStringLiteral("param_max"), QStringLiteral("255"));
    p->setAttribute(QStringLiteral("param_value"), value);
    return p;
}

// A small configuration whose texts hold everything the writer must escape or keep as it is.
void buildAwkwardDocument(ConfigDocument& doc)
{
    // The encoding named here is the one the writer saves in, so the Cyrillic texts below become
    // one byte per letter.
    doc.setDeclaration({{QStringLiteral("version"), QStringLiteral("1.0")},
                        {QStringLiteral("encoding"), QStringLiteral("windows-1251")}});
    ConfigElement* root = doc.createRoot(QStringLiteral("zr740"));
    ConfigElement* group = root->appendChild(QStringLiteral("params"));
    group->setAttribute(QStringLiteral("param_name"), QStringLiteral("Группа"));
    // Holds all five characters that XML has predefined entities for: ampersand, both angle
    // brackets and both kinds of quote.
    group->setAttribute(QStringLiteral("param_desc"), QStringLiteral("Tom & Jerry <b>\"a\" 'b'</b>"));
    group->setAttribute(QStringLiteral("io_off"), QStringLiteral("-1"));
    group->setAttribute(QStringLiteral("noexpand"), QStringLiteral("1"));
    // XML's attribute normalization would turn these line breaks and the tab into blanks. The
    // value has CR LF, a lone LF, a lone CR, a tab, doubled blanks and a trailing one, so any such
    // change shows.
    addParam(group, QStringLiteral("0101"), QStringLiteral("Строка 1\r\nСтрока 2\nтри\rчетыре\tтаб  два пробела "),
             QStringLiteral("a=b"));
    // The backslash and the "r" are two ordinary characters, and "&amp;" is plain text here, so
    // its ampersand has to be escaped once more.
    addParam(group, QStringLiteral("0102"), QStringLiteral("\\r as text; &amp; literally"), QString());
    ConfigElement* ios = root->appendChild(QStringLiteral("IOS"));
    ios->setAttribute(QStringLiteral("param_name"), QStringLiteral("IOS of ZR740"));
    // An attribute set to an empty value is still an attribute: dropping it on the way would
    // change the count that firstDifference compares.
    ios->setAttribute(QStringLiteral("param_value"), QString());
    ConfigElement* io = ios->appendChild(QStringLiteral("IO"));
    io->setAttribute(QStringLiteral("param_name"), QStringLiteral("IN1"));
    io->setAttribute(QStringLiteral("param_value"), QStringLiteral("0340"));
    addParam(io, QStringLiteral("0340"), QStringLiteral("Enabled"), QStringLiteral("1"));
    root->appendChild(QStringLiteral("params")); // a childless, attribute-less element
}

// Structural equality, so a test names the first difference instead of two unequal byte blobs.
QString firstDifference(const ConfigDocument& a, const ConfigDocument& b)
{
    // Equal sizes are established first, because the loop below indexes both declarations by the
    // length of a's.
    if (a.declaration().size() != b.declaration().size())
        return QStringLiteral("declaration size");
    for (size_t i = 0; i < a.declaration().size(); ++i) {
        if (a.declaration()[i].name != b.declaration()[i].name || a.declaration()[i].value != b.declaration()[i].value)
            return QStringLiteral("declaration attribute %1").arg(i);
    }
    // Pairs of elements at the same place in both trees wait on an explicit stack, so deep trees
    // do not use up the call stack.
    std::vector<std::pair<const ConfigElement*, const ConfigElement*>> stack{{a.rootElement(), b.rootElement()}};
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        // Children are pushed only for indexes that exist on both sides, so a null can come only
        // from the root pair. Two missing roots are equal and leave nothing else to compare.
        if (!x || !y)
            return x == y ? QString() : QStringLiteral("root presence");
        // Differing counts must return here, since the loops below index y by the counts of x.
        if (x->name() != y->name() || x->childCount() != y->childCount() || x->attributeCount() != y->attributeCount())
            return QStringLiteral("element %1 / %2").arg(x->name(), y->name());
        // Attributes are compared by position, so the same ones in another order count as a
        // difference.
        for (int i = 0; i < x->attributeCount(); ++i) {
            const XmlAttribute& p = x->attributes()[size_t(i)];
            const XmlAttribute& q = y->attributes()[size_t(i)];
            if (p.name != q.name || p.value != q.value)
                return QStringLiteral("%1.%2: [%3] vs [%4]").arg(x->name(), p.name, p.value, q.value);
        }
        // Pairs are taken from the end of the stack, so of two differing siblings the later one is
        // named.
        for (int i = 0; i < x->childCount(); ++i)
            stack.push_back({x->child(i), y->child(i)});
    }
    return QString();
}

// The same small configuration in a chosen layout: `indent` per level, `eol` after each line,
// `gap` between lines, `lead` before the declaration.
QByteArray layoutVariant(const QByteArray& indent, const QByteArray& eol, const QByteArray& gap, const QByteArray& lead)
{
    // The description is given in windows-1251 bytes to agree with kDeclaration. The CR LF inside
    // "a\r\nb" belongs to a value and stays the same in each variant, unlike the line ends between
    // elements.
    const QList<QPair<int, QByteArray>> lines = {
        {0, kDeclaration},
        {0, "<zr330>"},
        {1, "<params param_name=\"Settings\" param_desc=\"\xcd\xe0\xf1\xf2\xf0\xee\xe9\xea\xe8\" io_off=\"-1\">"},
        {2, "<param param_name=\"Sim PIN\" io_off=\"0\" param_num=\"0500\" param_desc=\"PIN\" param_type=\"string\" "
            "param_min=\"0\" param_max=\"255\" param_value=\"\"/>"},
        {2, "<param param_name=\"Port\" io_off=\"0\" param_num=\"0200\" param_desc=\"a\r\nb\" param_type=\"word\" "
            "param_min=\"0\" param_max=\"65535\" param_value=\"80\"/>"},
        {1, "</params>"},
        {0, "</zr330>"},
    };
    QByteArray out = lead;
    for (const auto& [depth, text] : lines) {
        for (int i = 0; i < depth; ++i)
            out += indent;
        // eol and gap follow the last line too, so the text after the root element varies as well.
        // With a tab, CR LF and no gap, a line of depth 2 becomes two tabs, its text and CR LF.
        out += text + eol + gap;
    }
    return out;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot of the same name, which then runs once per row.
class TestConfigFile final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void awkwardTextsRoundTrip();
    void layoutVariantsReadAlike_data();
    void layoutVariantsReadAlike();
    void encodings_data();
    void encodings();
    void noRootElement_data();
    void noRootElement();
    void refusedInput_data();
    void refusedInput();
    void oversizedFileIsRefused();
    void elementOfManyAttributes();
    void unrepresentableCharacters_data();
    void unrepresentableCharacters();
    void unwritableNameFailsTheSave_data();
    void unwritableNameFailsTheSave();
    void nulInsideValueSurvives();
    void nulReferenceInAValue_data();
    void nulReferenceInAValue();
    void nulBesideNoncharacters_data();
    void nulBesideNoncharacters();
    void failedSaveKeepsPreviousFile_data();
    void failedSaveKeepsPreviousFile();
    void exceptionReport_data();
    void exceptionReport();
    void loadErrorCarriesTrace();

private:
    // Made once with the test object and removed with it, so files of one test stay visible to the
    // later ones.
    QTemporaryDir m_dir;
};

void TestConfigFile::initTestCase()
{
    // A failure in initTestCase keeps Qt Test from running the other tests, which could not write
    // their files without this folder.
    QVERIFY(m_dir.isValid());
}

void TestConfigFile::awkwardTextsRoundTrip()
{
    ConfigDocument doc;
    buildAwkwardDocument(doc);
    const QString first = m_dir.filePath(QStringLiteral("awkward1.cf740"));
    const QString second = m_dir.filePath(QStringLiteral("awkward2.cf740"));
    const SaveResult saved = ConfigFileWriter::writeFile(doc, first);
    QVERIFY2(saved.ok(), qPrintable(saved.error()));

    const QByteArray bytes = readAll(first);
    // The name "Группа" must appear as six windows-1251 bytes, after a CR LF and one tab for the
    // first level.
    QVERIFY(bytes.startsWith(kDeclaration + "\r\n<zr740>\r\n\t<params param_name=\"\xc3\xf0\xf3\xef\xef\xe0\""));
    QVERIFY(bytes.contains(" param_desc=\"Tom &amp; Jerry &lt;b&gt;&quot;a&quot; &apos;b&apos;&lt;/b&gt;\""));
    // Line breaks and the tab inside the value are expected as raw bytes, not as character
    // references.
    QVERIFY(bytes.contains("\r\n\t\t<param param_name=\"P0101\" io_off=\"0\" param_num=\"0101\" param_desc=\"" +
                           Cp1251::encode(u"Строка 1\r\nСтрока 2\nтри\rчетыре\tтаб  два пробела ") +
                           "\" param_type=\"string\" param_min=\"0\" param_max=\"255\" param_value=\"a=b\"/>\r\n"));
    QVERIFY(bytes.contains("param_desc=\"\\r as text; &amp;amp; literally\""));
    // The end of the file fixes three more points of layout: a tab per level, a childless element
    // closed in its own tag, and a CR LF after the root's end tag.
    QVERIFY(bytes.endsWith("\t\t\t<param param_name=\"P0340\" io_off=\"0\" param_num=\"0340\" param_desc=\"Enabled\" "
                           "param_type=\"string\" param_min=\"0\" param_max=\"255\" param_value=\"1\"/>\r\n"
                           "\t\t</IO>\r\n\t</IOS>\r\n\t<params/>\r\n</zr740>\r\n"));

    ConfigDocument back;
    const LoadResult loaded = ConfigFileReader::readFile(first, back);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error.message));
    QCOMPARE(firstDifference(doc, back), QString());
    // Saving the tree that was read back must give the same bytes, so repeated loading and saving
    // does not alter a file.
    QVERIFY(ConfigFileWriter::writeFile(back, second).ok());
    QCOMPARE(readAll(second), bytes);
}

void TestConfigFile::layoutVariantsReadAlike_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("two blanks, blank lines") << layoutVariant("  ", "\r\n", "\r\n  \r\n", "");
    QTest::newRow("LF only, no indent") << layoutVariant("", "\n", "", "");
    // The lengths are passed because a QByteArray made from a bare literal stops at the first NUL:
    // two bytes for the indent, five for CR LF and three NULs.
    QTest::newRow("NULs and control bytes between elements")
        << layoutVariant(QByteArray("\0\t", 2), QByteArray("\r\n\0\0\0", 5), "\x01\x1f", "");
    // XML allows a declaration only at the very start, so the reader has to get past these blanks
    // itself.
    QTest::newRow("blank lines before the declaration") << layoutVariant("\t", "\r\n", "", "\r\n \r\n");
    QTest::newRow("all on one line") << layoutVariant("", "", "", "");
}

void TestConfigFile::layoutVariantsReadAlike()
{
    QFETCH(QByteArray, bytes);
    // The reference for every row: each variant must read to the same tree as this text and be
    // saved as exactly these bytes.
    const QByteArray canonical = layoutVariant("\t", "\r\n", "", "");
    ConfigDocument expected;
    QVERIFY(ConfigFileReader::readBytes(canonical, expected).ok());
    // The canonical text is the writer's own layout.
    QCOMPARE(ConfigFileWriter::toBytes(expected).value(), canonical);

    const QString path = m_dir.filePath(QStringLiteral("variant.cf330"));
    QVERIFY(writeAll(path, bytes));
    ConfigDocument doc;
    const LoadResult result = ConfigFileReader::readFile(path, doc);
    QVERIFY2(result.ok(), qPrintable(result.error.message));
    QCOMPARE(firstDifference(doc, expected), QString());
    // The break inside the value stays CR LF even in the row whose lines end in LF, so layout and
    // content are kept apart.
    QCOMPARE(doc.rootElement()->child(0)->child(1)->attribute(QStringLiteral("param_desc")), QStringLiteral("a\r\nb"));
    // Saved over the file it was read from: whatever the layout was, the canonical one replaces
    // it.
    QVERIFY(ConfigFileWriter::writeFile(doc, path).ok());
    QCOMPARE(readAll(path), canonical);
}

void TestConfigFile::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("desc");
    // False leaves out the second read; the first read and a non-empty save are still checked for
    // the row.
    QTest::addColumn<bool>("roundTrips");

    const QByteArray cyr = "\xcd\xe0\xf1\xf2\xf0\xee\xe9\xea\xe8"; // "Настройки" in windows-1251
    const QByteArray utf = QStringLiteral("Настройки").toUtf8();
    QTest::newRow("windows-1251") << kDeclaration + "<a d=\"" + cyr + "\"/>" << QStringLiteral("Настройки") << true;
    QTest::newRow("code page name in capitals")
        << "<?xml version='1.0' encoding='WINDOWS-1251'?><a d=\"" + cyr + "\"/>" << QStringLiteral("Настройки") << true;
    QTest::newRow("no encoding named: UTF-8")
        << "<?xml version=\"1.0\"?><a d=\"" + utf + "\"/>" << QStringLiteral("Настройки") << true;
    QTest::newRow("no declaration: UTF-8") << "<a d=\"" + utf + "\"/>" << QStringLiteral("Настройки") << true;
    // These three bytes are a byte-order mark only at the start of a file. Inside the value they
    // are a character and must stay.
    QTest::newRow("value that begins with a zero-width no-break space")
        << QByteArray("<a d=\"\xEF\xBB\xBFx\"/>") << QStringLiteral("\uFEFFx") << true;
    // The letters are UTF-8 bytes although windows-1251 is declared; decoding by the declaration
    // would make two wrong characters of each.
    QTest::newRow("UTF-8 byte-order mark wins over the declaration")
        << "\xEF\xBB\xBF" + kDeclaration + "<a d=\"" + utf + "\"/>" << QStringLiteral("Настройки") << false;
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a d=\"Настройки\"/>");
    // FF FE announces little-endian units, while utf16() gives them in the machine's own order, so
    // the row presumes a little-endian machine. The size is doubled because each unit takes two
    // bytes.
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QTest::newRow("UTF-16 with byte-order mark") << utf16 << QStringLiteral("Настройки") << true;
    QTest::newRow("ISO-8859-1") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a d=\"caf\xe9\"/>")
                                << QStringLiteral("café") << true;
    // Decimal 1046 and hexadecimal 416 are the same letter Ж. 128512 is U+1F600, which lies above
    // 16 bits and becomes a surrogate pair in the QString.
    QTest::newRow("entities and numeric references")
        << kDeclaration + "<a d=\"&amp;&lt;&gt;&quot;&apos;&#1046;&#x416;&#128512;\"/>"
        << QStringLiteral("&<>\"'ЖЖ\U0001F600") << false;
}

void TestConfigFile::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, desc);
    QFETCH(bool, roundTrips);
    ConfigDocument doc;
    const LoadResult result = ConfigFileReader::readBytes(bytes, doc);
    QVERIFY2(result.ok(), qPrintable(result.error.message));
    QCOMPARE(doc.rootElement()->attribute(QStringLiteral("d")), desc);

    // Written back in the declared code page, it reads to the same text.
    const QByteArray written = ConfigFileWriter::toBytes(doc).value();
    QVERIFY(!written.isEmpty());
    if (roundTrips) {
        ConfigDocument back;
        QVERIFY(ConfigFileReader::readBytes(written, back).ok());
        QCOMPARE(back.rootElement()->attribute(QStringLiteral("d")), desc);
    }
}

void TestConfigFile::noRootElement_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("declared");
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("declaration only") << kDeclaration + "\r\n" << true;
    // The length 6 takes in both NULs, the last byte included; without it the text would end after
    // the blank.
    QTest::newRow("declaration, blanks and NULs") << kDeclaration + QByteArray("\r\n \0\t\0", 6) << true;
    QTest::newRow("comment only") << QByteArray("<!-- nothing here -->\r\n") << false;
}

void TestConfigFile::noRootElement()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, declared);
    const QString path = m_dir.filePath(QStringLiteral("noroot.cf740"));
    QVERIFY(writeAll(path, bytes));
    ConfigDocument doc;
    // Gives the target some content, to show that NoDocument empties it. An Error, by contrast,
    // leaves the target alone, as refusedInput checks.
    doc.createRoot(QStringLiteral("previous"));
    const LoadResult result = ConfigFileReader::readFile(path, doc);
    QCOMPARE(result.status, LoadResult::Status::NoDocument);
    QVERIFY(doc.isEmpty());
    // A declaration found before the end of the text is kept even though no root follows it.
    QCOMPARE(doc.hasDeclaration(), declared);
}

void TestConfigFile::refusedInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("typeName");

    const QByteArray whole = layoutVariant("\t", "\r\n", "", "");
    QTest::newRow("truncated") << whole.left(whole.size() / 2) << QStringLiteral("zr::XmlParseError");
    QTest::newRow("cut before the closing tag")
        << whole.left(whole.lastIndexOf("</zr330>")) << QStringLiteral("zr::XmlParseError");
    QTest::newRow("mismatched tags") << QByteArray("<a><b></a></b>") << QStringLiteral("zr::XmlParseError");
    QTest::newRow("unclosed attribute value") << QByteArray("<a d=\"x/>") << QStringLiteral("zr::XmlParseError");
    QTest::newRow("two root elements") << QByteArray("<a/><b/>") << QStringLiteral("zr::XmlParseError");
    QByteArray deep;
    deep.reserve(100000 * 9);
    for (int i = 0; i < 100000; ++i)
        deep += "<params>";
    for (int i = 0; i < 100000; ++i)
        deep += "</params>";
    // The text is well formed, with as many end tags as start tags, so the refusal has to come
    // from the depth limit and carry its own type name.
    QTest::newRow("100000 levels deep") << deep << QStringLiteral("zr::XmlDepthError");
    QByteArray justTooDeep;
    // Counting from 0 up to and including kMaxDepth gives kMaxDepth + 1 nested elements, the
    // smallest depth that must be refused.
    for (int i = 0; i <= ConfigFileReader::kMaxDepth; ++i)
        justTooDeep += "<p>";
    for (int i = 0; i <= ConfigFileReader::kMaxDepth; ++i)
        justTooDeep += "</p>";
    QTest::newRow("one level past the limit") << justTooDeep << QStringLiteral("zr::XmlDepthError");
    QTest::newRow("unknown code page") << QByteArray("<?xml version=\"1.0\" encoding=\"x-no-such-page\"?><a/>")
                                       << QStringLiteral("zr::EncodingError");
    // The byte-order mark decides how the bytes are read, but the name is still kept and saved by.
    QTest::newRow("malformed code page name behind a UTF-8 byte-order mark")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"koi`8-r\"?><a/>")
        << QStringLiteral("zr::EncodingError");
    QTest::newRow("unknown code page behind a UTF-8 byte-order mark")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"win\"?><a/>")
        << QStringLiteral("zr::EncodingError");
    // In these a shift ("+" in UTF-7, "~{" in HZ, an escape in ISO-2022) turns plain ASCII into
    // other characters, which could never be saved again one character at a time.
    QTest::newRow("UTF-7") << QByteArray("<?xml +fersi0nn=\"1.8\" encoding=\"UTF-7\"?>\r\n<root>\r\n</root>\r\n")
                           << QStringLiteral("zr::EncodingError");
    QTest::newRow("HZ") << QByteArray("<?xml version=\"1.0\" encoding=\"HZ-GB-2312\"?><a b=\"~{<:~}\"/>")
                        << QStringLiteral("zr::EncodingError");
    QTest::newRow("ISO-2022-JP") << QByteArray(
                                        "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?><a b=\"\x1b$B$\"\x1b(B\"/>")
                                 << QStringLiteral("zr::EncodingError");
    // The same rule holds for UTF-16: the mark lets the text be read, but "win" names no code page
    // to save in.
    QString utf16Text = QStringLiteral("<?xml version=\"1.0\" encoding=\"win\"?><a/>");
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
    QTest::newRow("unknown code page behind a UTF-16 byte-order mark") << utf16 << QStringLiteral("zr::EncodingError");
    // Without a declaration the bytes are taken as UTF-8, where CD needs a continuation byte after
    // it and E0 is not one.
    QTest::newRow("not UTF-8 though nothing else is named")
        << QByteArray("<a d=\"\xcd\xe0\"/>") << QStringLiteral("zr::EncodingError");
    // The bytes are unused: refusedInput recognizes the expected type name and writes no file.
    QTest::newRow("missing file") << QByteArray() << QStringLiteral("zr::FileReadError");
}

void TestConfigFile::refusedInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, typeName);
    const QString path = m_dir.filePath(QStringLiteral("refused.cf740"));
    // The path is shared by the rows, so a file left by the row before would hide the missing-file
    // case.
    QFile::remove(path);
    if (typeName != QLatin1String("zr::FileReadError"))
        QVERIFY(writeAll(path, bytes));

    ConfigDocument doc;
    // The target starts with a known root and attribute; keeping the pointer lets the test tell
    // the same element from an equal copy.
    ConfigElement* previous = doc.createRoot(QStringLiteral("previous"));
    previous->setAttribute(QStringLiteral("kept"), QStringLiteral("1"));
    const LoadResult result = ConfigFileReader::readFile(path, doc);
    QCOMPARE(result.status, LoadResult::Status::Error);
    // Each refusal has the same status, so the type name is what shows that it came from the
    // intended check.
    QCOMPARE(result.error.typeName, typeName);
    QVERIFY(!result.error.message.isEmpty());
    // A failed read leaves the target exactly as it was.
    QCOMPARE(doc.rootElement(), previous);
    QCOMPARE(previous->childCount(), 0);
    QCOMPARE(previous->attribute(QStringLiteral("kept")), QStringLiteral("1"));
}

// Reading takes about ten times a file's size in memory, so a file of some gigabytes chosen by
// mistake would end the program. No configuration comes near 64 MiB; one padded to 1 MiB with
// blanks still reads.
void TestConfigFile::oversizedFileIsRefused()
{
    const QString path = m_dir.filePath(QStringLiteral("padded.cf330"));
    QVERIFY(writeAll(path, layoutVariant("\t", "\r\n", "", "")));
    QFile file(path);
    // NUL bytes count as blanks between elements, and a file grown by resize holds them.
    QVERIFY(file.resize(1024 * 1024));
    ConfigDocument doc;
    QVERIFY(ConfigFileReader::readFile(path, doc).ok());
    QVERIFY(!doc.isEmpty());

    // One byte above 64 MiB, 67108865 in all. The content is still the configuration just read
    // followed by NULs, so the size alone can cause the refusal.
    QVERIFY(file.resize(64 * 1024 * 1024 + 1));
    ConfigDocument refused;
    const LoadResult result = ConfigFileReader::readFile(path, refused);
    QCOMPARE(result.status, LoadResult::Status::Error);
    QCOMPARE(result.error.typeName, QStringLiteral("zr::FileReadError"));
    // The message has to name the file, so the user can tell which one was refused.
    QVERIFY2(result.error.message.contains(path), qPrintable(result.error.message));
    QVERIFY(refused.isEmpty());
}

// A file within the size limit may hold one element of a million attributes: reading it takes
// time in step with its size (looking each name up among those read before took hours, the
// window standing still meanwhile). A name written twice, which only a malformed file holds, keeps
// its first place and takes the later value, as before.
void TestConfigFile::elementOfManyAttributes()
{
    constexpr int kCount = 1000000;
    QByteArray bytes("<r");
    // An attribute with a six-digit number takes 12 bytes: blank, "a", six digits, "=", two quotes
    // and one digit. Shorter numbers need less, so this covers the loop.
    bytes.reserve(kCount * 12);
    for (int i = 0; i < kCount; ++i)
        bytes += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i % 10) + '"';
    // Repeats the first name a million attributes later, the farthest apart a duplicate can be
    // here.
    bytes += " a0=\"last\"/>";
    // Keeps the test honest about its subject: above the limit the file would be refused for its
    // size before its attributes mattered.
    QVERIFY(bytes.size() < ConfigFileReader::kMaxFileSize);
    const QString path = m_dir.filePath(QStringLiteral("wide.cf330"));
    QVERIFY(writeAll(path, bytes));
    ConfigDocument doc;
    QVERIFY(ConfigFileReader::readFile(path, doc).ok());
    const ConfigElement* root = doc.rootElement();
    // 1000001 attributes are written, but the repeated a0 takes no place of its own.
    QCOMPARE(root->attributeCount(), kCount);
    QCOMPARE(root->attributes().front().name, QStringLiteral("a0"));
    QCOMPARE(root->attributes().front().value, QStringLiteral("last"));
    // The last place belongs to a999999 with the value 9, so the repeated a0 was not moved to the
    // end.
    QCOMPARE(root->attributes().back().name, QStringLiteral("a%1").arg(kCount - 1));
    QCOMPARE(root->attributes().back().value, QString::number((kCount - 1) % 10));
}

void TestConfigFile::unrepresentableCharacters_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("written");
    // The emoji is two units in a QString but one character, so it must give a single reference,
    // not one for each surrogate.
    QTest::newRow("emoji in windows-1251")
        << QStringLiteral("windows-1251") << QStringLiteral("ok \U0001F600!") << QByteArray("d=\"ok &#128512;!\"");
    // The fallback goes character by character: 漢 is missing from the code page and becomes a
    // reference, while Ж keeps its single byte C6.
    QTest::newRow("CJK and Cyrillic in windows-1251")
        << QStringLiteral("windows-1251") << QStringLiteral("漢Жx") << QByteArray("d=\"&#28450;\xc6x\"");
    // UTF-8 can hold the same emoji, so it is written as its four bytes and needs no reference.
    QTest::newRow("emoji in UTF-8") << QStringLiteral("UTF-8") << QStringLiteral("ok \U0001F600!")
                                    << QByteArray("d=\"ok \xF0\x9F\x98\x80!\"");
    QTest::newRow("Cyrillic in ISO-8859-1")
        << QStringLiteral("ISO-8859-1") << QStringLiteral("Жé") << QByteArray("d=\"&#1046;\xe9\"");
    // Qt reads a lone U+FEFF as a byte-order mark; it is still a character of the value.
    QTest::newRow("zero-width no-break space in ISO-8859-1")
        << QStringLiteral("ISO-8859-1") << QStringLiteral("a\uFEFFb") << QByteArray("d=\"a&#65279;b\"");
}

void TestConfigFile::unrepresentableCharacters()
{
    QFETCH(QString, encoding);
    QFETCH(QString, value);
    QFETCH(QByteArray, written);
    ConfigDocument doc;
    doc.setDeclaration({{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("encoding"), encoding}});
    doc.createRoot(QStringLiteral("zr740"))->setAttribute(QStringLiteral("d"), value);
    const QString path = m_dir.filePath(QStringLiteral("chars.cf740"));
    const SaveResult saved = ConfigFileWriter::writeFile(doc, path);
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
    const QByteArray bytes = readAll(path);
    // Looks for the raw bytes first: a reference and a directly encoded character read back alike,
    // so the round trip below could not tell which was written.
    QVERIFY2(bytes.contains(written), bytes.constData());

    ConfigDocument back;
    QVERIFY(ConfigFileReader::readFile(path, back).ok());
    QCOMPARE(back.rootElement()->attribute(QStringLiteral("d")), value);
    // Nothing in the tree tells a character that came from a reference from one written directly,
    // so the second save must reach the same choice from the code page alone.
    QCOMPARE(ConfigFileWriter::toBytes(back).value(), bytes);
}

// A name has no character references: one the file's code page cannot hold fails the save with a
// message, instead of being written without the character (as another name, or none).
void TestConfigFile::unwritableNameFailsTheSave_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The byte-order mark has the file read as UTF-8, but it is saved in the code page it names.
    QTest::newRow("declaration attribute behind a UTF-8 byte-order mark")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" \xEF\xBB\xBF"
                      "encoding=\"x y\" encoding=\"windows-1252\"?><a/>");
    // Here U+FEFF is the first character of the element's name, which ISO-8859-1 cannot hold.
    QTest::newRow("element in ISO-8859-1")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><\xEF\xBB\xBF"
                      "a/>");
}

void TestConfigFile::unwritableNameFailsTheSave()
{
    QFETCH(QByteArray, bytes);
    ConfigDocument doc;
    // Reading has to succeed, since the text is taken as UTF-8; the name becomes a problem only
    // when it is saved in the declared page.
    QVERIFY(ConfigFileReader::readBytes(bytes, doc).ok());
    const Result<QByteArray> written = ConfigFileWriter::toBytes(doc);
    QVERIFY2(!written.ok(), written.ok() ? written.value().constData() : "");
    // The message must hold the offending character itself, not just say that saving failed.
    QVERIFY2(written.error().contains(QChar(0xFEFF)), qPrintable(written.error()));
}

void TestConfigFile::nulInsideValueSurvives()
{
    ConfigDocument doc;
    doc.setDeclaration({{QStringLiteral("encoding"), QStringLiteral("windows-1251")}});
    const QString value = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    doc.createRoot(QStringLiteral("zr330"))->setAttribute(QStringLiteral("param_value"), value);
    const QByteArray bytes = ConfigFileWriter::toBytes(doc).value();
    // Five bytes: a quote, "a", NUL, "b" and a quote. The NUL goes out as a raw byte, not as a
    // reference.
    QVERIFY(bytes.contains(QByteArray("\"a\0b\"", 5)));
    ConfigDocument back;
    // XML does not allow a NUL character, so the reader needs its own way to bring it through to
    // the value.
    QVERIFY(ConfigFileReader::readBytes(bytes, back).ok());
    QCOMPARE(back.rootElement()->attribute(QStringLiteral("param_value")), value);
}

// A character reference to NUL reads as the NUL it names, as a NUL byte in a value does; the
// text after it stays in the value.
void TestConfigFile::nulReferenceInAValue_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray nul("\0", 1);
    QTest::newRow("decimal") << QByteArray("<r a=\"ab&#0;cd\"/>");
    QTest::newRow("hexadecimal, leading zeros") << QByteArray("<r a=\"ab&#x000;cd\"/>");
    QTest::newRow("in single quotes") << QByteArray("<r a='ab&#0;cd'/>");
    // 4294967296 is 2 to the power of 32, which wraps round to 0 in 32-bit arithmetic, so the
    // reference counts as NUL.
    QTest::newRow("beyond 32 bits, as the parser counts") << QByteArray("<r a=\"ab&#4294967296;cd\"/>");
    // Combines both ways a NUL can enter, as a raw byte and as a reference, in one element.
    QTest::newRow("beside a NUL byte") << "<r b=\"" + nul + "\" a=\"ab&#0;cd\"/>";
}

void TestConfigFile::nulReferenceInAValue()
{
    QFETCH(QByteArray, bytes);
    // Five characters, with the NUL in the middle; a value cut at the NUL would be just "ab".
    const QString expected = QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("cd");
    ConfigDocument doc;
    QVERIFY(ConfigFileReader::readBytes(bytes, doc).ok());
    QCOMPARE(doc.rootElement()->attribute(QStringLiteral("a")), expected);

    // The save holds the NUL in the writer's form rather than the reference of the input, so this
    // second read takes another path to the same value.
    const QByteArray saved = ConfigFileWriter::toBytes(doc).value();
    ConfigDocument back;
    QVERIFY(ConfigFileReader::readBytes(saved, back).ok());
    QCOMPARE(back.rootElement()->attribute(QStringLiteral("a")), expected);
}

// A NUL in a value travels through the parser as a noncharacter; the same noncharacter written in
// the file, in a name or a value, must still read as itself.
void TestConfigFile::nulBesideNoncharacters_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    const QByteArray nul("\0", 1);
    // EF B7 90 is U+FDD0 in UTF-8. The raw NUL in "a" brings a noncharacter into play while the
    // name already holds one, and turning the NUL back must leave the name alone.
    QTest::newRow("in a name") << "<r a=\"" + nul + "x\" \xEF\xB7\x90g=\"1\"/>" << QStringLiteral("\uFDD0g")
                               << QStringLiteral("1");
    QTest::newRow("in another value") << "<r a=\"" + nul + "x\" b=\"\xEF\xB7\x90\"/>" << QStringLiteral("b")
                                      << QStringLiteral("\uFDD0");
    // The noncharacter is present only as a reference, so looking for its bytes in the text would
    // not reveal it.
    QTest::newRow("as a hexadecimal reference")
        << "<r a=\"" + nul + "\" b=\"&#xfdd0;\"/>" << QStringLiteral("b") << QStringLiteral("\uFDD0");
    // 64976 is U+FDD0 and 64978 is U+FDD2, so the one between them, U+FDD1, does not occur in the
    // text.
    QTest::newRow("as a decimal reference")
        << "<r a=\"" + nul + "\" b=\"&#64976;&#64978;\"/>" << QStringLiteral("b") << QStringLiteral("\uFDD0\uFDD2");
    // U+FDD0, the NUL and U+FDD1 stand next to each other, so a mix-up between any two shows in
    // this one value.
    QTest::newRow("in the same value") << "<r a=\"y\xEF\xB7\x90" + nul + "\xEF\xB7\x91z\"/>" << QStringLiteral("a")
                                       << QStringLiteral("y\uFDD0") + QChar(u'\0') + QStringLiteral("\uFDD1z");
}

void TestConfigFile::nulBesideNoncharacters()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, value);
    ConfigDocument doc;
    QVERIFY(ConfigFileReader::readBytes(bytes, doc).ok());
    QCOMPARE(doc.rootElement()->attribute(name), value);

    const QByteArray saved = ConfigFileWriter::toBytes(doc).value();
    ConfigDocument back;
    QVERIFY(ConfigFileReader::readBytes(saved, back).ok());
    QCOMPARE(test::documentText(back), test::documentText(doc));
}

void TestConfigFile::failedSaveKeepsPreviousFile_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("read-only folder") << QStringLiteral("readonly");
    QTest::newRow("disk full") << QStringLiteral("full");
}

void TestConfigFile::failedSaveKeepsPreviousFile()
{
    QFETCH(QString, cause);
    // A folder of its own, because its permissions are changed and its complete listing is checked
    // at the end.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("kept.cf740"));
    const QByteArray previous = "previous content\r\n";
    QVERIFY(writeAll(path, previous));

    ConfigDocument doc;
    buildAwkwardDocument(doc);
    ConfigElement* group = doc.rootElement()->child(0);
    // Each parameter takes well over 100 bytes, so 2000 of them go far beyond the 4096-byte limit
    // set below. The ids run from 0000 to 1999.
    for (int i = 0; i < 2000; ++i)
        addParam(group, QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("filler"), QString());

    SaveResult result;
    if (cause == QLatin1String("readonly")) {
        // The superuser can write to the folder whatever its permissions, so the save would
        // succeed and the row would prove nothing.
        if (geteuid() == 0)
            QSKIP("permissions do not bind the superuser");
        // Without write permission no file can be created or renamed in the folder, though
        // kept.cf740 itself stays writable. A writer that overwrote it in place would therefore
        // succeed and fail this test.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        result = ConfigFileWriter::writeFile(doc, path);
        // Restored before the checks below, because a failed check returns at once and the
        // temporary folder could then not be cleaned up.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    } else {
        // A file-size limit makes writes fail the way a full disk does, for any user.
        struct rlimit saved;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Exceeding the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write returns an error that the writer can report.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        // Only the soft limit is lowered. The hard one stays, so an ordinary user may raise the
        // soft limit again afterwards.
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        result = ConfigFileWriter::writeFile(doc, path);
        // Limit and handler are put back before any check can leave the function; otherwise later
        // tests would still run under the 4096-byte limit.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    QVERIFY(!result.ok());
    QVERIFY(result.error().contains(path));
    QCOMPARE(readAll(path), previous);
    // Hidden files are listed too, so a temporary file left behind by the failed save would show
    // up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.cf740")});
}

void TestConfigFile::exceptionReport_data()
{
    QTest::addColumn<bool>("withError");
    QTest::addColumn<quintptr>("raise");
    QTest::addColumn<QList<quintptr>>("frames");
    QTest::addColumn<QString>("expected");

    // The blank after the exclamation mark and the empty line after "Stacktrace:" are part of the
    // fixed text.
    const QString heading = QStringLiteral("ERROR: Program exception! \r\nStacktrace:\r\n\r\n");
    const QString error = QStringLiteral("Exception class: EConvertError\r\nMessage: \"x\" is bad\r\n");
    // The raising address comes first, then the frames in order. Addresses are upper-case
    // hexadecimal filled up to eight digits, so 0x4A2F10 becomes $004A2F10. Lines are joined by CR
    // LF with none after the last.
    QTest::newRow("error with frames") << true << quintptr(0x4A2F10) << QList<quintptr>{0x401000, 0xABCDEF12}
                                       << heading + error + QStringLiteral("  $004A2F10\r\n  $00401000\r\n  $ABCDEF12");
    QTest::newRow("error without frames")
        << true << quintptr(0x10) << QList<quintptr>{} << heading + error + QStringLiteral("  $00000010");
    // Without an error the class and message lines are left out, but the address is still printed,
    // zero included.
    QTest::newRow("no error object") << false << quintptr(0) << QList<quintptr>{0x1}
                                     << heading + QStringLiteral("  $00000000\r\n  $00000001");
    // Eight digits are a minimum, not a limit: this address needs twelve and keeps them.
    QTest::newRow("wide address keeps every digit")
        << true << quintptr(0x7FFF12345678) << QList<quintptr>{} << heading + error + QStringLiteral("  $7FFF12345678");
}

void TestConfigFile::exceptionReport()
{
    QFETCH(bool, withError);
    QFETCH(quintptr, raise);
    QFETCH(QList<quintptr>, frames);
    QFETCH(QString, expected);
    // The overload without a class name and message gives the shorter report. The quotes around
    // "x" are part of the message passed in, not added by the report.
    const QString report =
        withError ? zr::exceptionReport(QStringLiteral("EConvertError"), QStringLiteral("\"x\" is bad"), raise, frames)
                  : zr::exceptionReport(raise, frames);
    QCOMPARE(report, expected);
}

void TestConfigFile::loadErrorCarriesTrace()
{
    ConfigDocument doc;
    // A real parse failure, so that the address and frames come from the reader and not from
    // values made up by the test.
    const LoadResult result = ConfigFileReader::readBytes(QByteArray("<a><b></a>"), doc);
    QCOMPARE(result.status, LoadResult::Status::Error);
    QVERIFY(result.error.raiseAddress != 0);
    const QString report = zr::exceptionReport(result.error);
    // Only the fixed beginning is compared, since the message's wording and the addresses are not
    // the subject here.
    QVERIFY(report.startsWith(QStringLiteral("ERROR: Program exception! \r\nStacktrace:\r\n\r\nException class: "
                                             "zr::XmlParseError\r\nMessage: ")));
    QVERIFY(report.contains(QStringLiteral("\r\n  $")));
    QVERIFY(!report.endsWith(QStringLiteral("\r\n")));
    // The raising address heads the list once; the frames follow from its caller on.
    const QString raised =
        QStringLiteral("  $") + QStringLiteral("%1").arg(result.error.raiseAddress, 8, 16, QLatin1Char('0')).toUpper();
    // The report is split into lines and whole lines are compared, so a longer address that merely
    // contains this one is not counted.
    QCOMPARE(report.split(QStringLiteral("\r\n")).count(raised), 1);
}

QTEST_GUILESS_MAIN(TestConfigFile)
#include "tst_configfile.moc"
