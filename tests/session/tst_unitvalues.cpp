/*
 * Feeds small CSV texts to UnitValues and checks what it accepts, which problems it names and what
 * a unit's row does to a document. One document is built in memory by initTestCase and shared by
 * the cases after it, so a case that changes it has to put the values back. The table-driven case
 * goes through a file on disk, since load takes a path; the other two hand their text straight to
 * parse. Error texts are compared only up to the place they name, which leaves the wording after
 * it free.
 */
#include "document/ConfigDocument.h"
#include "session/UnitValues.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zr;
using session::UnitValues;

namespace {

// A small file: 0001 a number 0..100, 0002 a text of at most 8 bytes, 0003 a number.
void makeDocument(ConfigDocument& document)
{
    ConfigElement* group = document.createRoot(QStringLiteral("zr740"))->appendChild(QStringLiteral("params"));
    // The two limits bound the value of an "int" but the length in bytes of a "string": with 0 and
    // 8, the text "apn" passes with its 3 bytes.
    const auto add = [group](const char* id, const char* type, const char* min, const char* max, const char* value) {
        ConfigElement* e = group->appendChild(QStringLiteral("param"));
        e->setAttribute(QStringLiteral("param_num"), QLatin1String(id));
        e->setAttribute(QStringLiteral("param_type"), QLatin1String(type));
        e->setAttribute(QStringLiteral("param_min"), QLatin1String(min));
        e->setAttribute(QStringLiteral("param_max"), QLatin1String(max));
        e->setAttribute(QStringLiteral("param_value"), QLatin1String(value));
    };
    add("0001", "int", "0", "100", "5");
    add("0002", "string", "0", "8", "apn");
    // No CSV here has a column for 0003, so it shows that a parameter without a column keeps its
    // value.
    add("0003", "int", "0", "65535", "7");
}

} // namespace

class TestUnitValues final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Gives load, parse and check the known ids and their limits; applyTo and restore write into
    // it.
    ConfigDocument m_document;

    // Writes the bytes without text translation, so line ends and broken UTF-8 reach the loader
    // unchanged. The name is the same for every row, hence Truncate. Failure is told by an empty
    // path, because QVERIFY cannot be used in a function that returns a value.
    QString fixture(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("units.csv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return {};
        // The destructor of file flushes and closes it on return, before the caller has it loaded.
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here keeps Qt Test from running the cases at all.
        QVERIFY(m_dir.isValid());
        makeDocument(m_document);
    }

    // Every problem is named by the file, its line and the id (or imei); a file with any problem
    // is not used.
    void problemsAreNamed_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("place"); // ":line: column" after the file's name; empty: no problem
        const QByteArray header = "imei,0001,0002\n";
        // The rows end in CRLF and in LF, and the second has an empty number and an empty text;
        // none of that counts as a problem.
        QTest::newRow("good") << header + "356938035640000,7,abc\r\n356938035640001,,\n" << QString();
        // The cell reads as a,"b after the CSV quoting is undone: 4 bytes, within the limit of 8.
        QTest::newRow("quoted comma and quote") << header + "356938035640000,7,\"a,\"\"b\"\n" << QString();
        // The mark and the capital IMEI have to pass, since the first problem expected is the id,
        // reported in capitals.
        QTest::newRow("lower-case id, BOM")
            << QByteArray("\xEF\xBB\xBFIMEI,0001,000a\n356938035640000,1,\n") << QStringLiteral(":1: 000A");
        QTest::newRow("id the file lacks")
            << QByteArray("imei,0001,0FFF\n356938035640000,1,2\n") << QStringLiteral(":1: 0FFF");
        QTest::newRow("malformed id") << QByteArray("imei,01\n356938035640000,1\n") << QStringLiteral(":1: 01");
        QTest::newRow("repeated id") << QByteArray("imei,0001,0001\n356938035640000,1,2\n")
                                     << QStringLiteral(":1: 0001");
        QTest::newRow("no imei column") << QByteArray("serial,0001\n356938035640000,1\n") << QStringLiteral(":1: ");
        // One above param_max, which is 100.
        QTest::newRow("above the limit") << header + "356938035640000,101,\n" << QStringLiteral(":2: 0001");
        QTest::newRow("not a number") << header + "356938035640000,ten,\n" << QStringLiteral(":2: 0001");
        QTest::newRow("text too long") << header + "356938035640000,,123456789\n" << QStringLiteral(":2: 0002");
        QTest::newRow("semicolon") << header + "356938035640000,,\"a;setparam 0001 9\"\n" << QStringLiteral(":2: 0002");
        // The quoted cell runs on to the next line; the problem is named by the line on which the
        // row starts.
        QTest::newRow("line feed") << header + "356938035640000,,\"a\nb\"\n" << QStringLiteral(":2: 0002");
        QTest::newRow("carriage return") << header + "356938035640000,,\"a\rb\"\n" << QStringLiteral(":2: 0002");
        QTest::newRow("short imei") << header + "35693803564000,1,\n" << QStringLiteral(":2: imei");
        QTest::newRow("letters in imei") << header + "35693803564000X,1,\n" << QStringLiteral(":2: imei");
        QTest::newRow("repeated imei") << header + "356938035640000,1,\n356938035640001,2,\n356938035640000,3,\n"
                                       << QStringLiteral(":4: imei");
        // Two fields under a header of three: an empty last cell still needs its comma.
        QTest::newRow("missing field") << header + "356938035640000,1\n" << QStringLiteral(":2: ");
        QTest::newRow("quote left open") << header + "356938035640000,1,\"abc\n" << QStringLiteral(":2: ");
        // The bytes C0 and C1 never occur in UTF-8. The place has no line number, as the problem
        // is that of the whole text.
        QTest::newRow("not UTF-8") << header + "356938035640000,1,\xC0\xC1\n" << QStringLiteral(": ");
        QTest::newRow("empty file") << QByteArray() << QStringLiteral(":1: ");
    }

    void problemsAreNamed()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, place);
        const QString path = fixture(csv);
        QVERIFY(!path.isEmpty());
        const Result<UnitValues> values = UnitValues::load(path, m_document);
        if (place.isEmpty()) {
            QVERIFY2(values.ok(), qPrintable(values.error()));
            return;
        }
        QVERIFY(!values.ok());
        // A place without a column, such as ":2: ", pins only the line.
        QVERIFY2(values.error().startsWith(path + place), qPrintable(values.error()));
        QCOMPARE(UnitValues::check(csv, m_document).isEmpty(), false);
    }

    // Every problem of the file is listed, not only the first.
    void everyProblemListed()
    {
        const Result<UnitValues> values = UnitValues::parse("imei,0001,0002\n1234,200,\n356938035640000,1,\"x;y\"\n",
                                                            QStringLiteral("u.csv"), m_document);
        QVERIFY(!values.ok());
        const QStringList lines = values.error().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith(QStringLiteral("u.csv:2: imei")));
        QVERIFY(lines[1].startsWith(QStringLiteral("u.csv:2: 0001")));
        QVERIFY(lines[2].startsWith(QStringLiteral("u.csv:3: 0002")));
    }

    // A unit's row goes over the file, an empty cell keeps the file's value, and the file comes
    // back whole afterwards.
    void rowPutOverTheFile()
    {
        const Result<UnitValues> values = UnitValues::parse(
            "imei,0001,0002\n356938035640000,9,\"a,b\"\n356938035640001,,\n", QStringLiteral("u.csv"), m_document);
        QVERIFY2(values.ok(), qPrintable(values.error()));
        QCOMPARE(values->unitCount(), 2);
        QVERIFY(values->hasUnit(QStringLiteral("356938035640001")));
        QVERIFY(!values->hasUnit(QStringLiteral("356938035649999")));
        // Reads the document anew at each call, so it serves before and after restore. It takes
        // only ids added by makeDocument, as the result of findParam is used at once.
        const auto value = [this](const char* id) {
            return m_document.findParam(QLatin1String(id))->attribute(QStringLiteral("param_value"));
        };
        // Keeps what the row replaced; without it the document could not be put back for the cases
        // that share it.
        const UnitValues::Previous previous = values->applyTo(QStringLiteral("356938035640000"), m_document);
        QCOMPARE(value("0001"), QStringLiteral("9"));
        QCOMPARE(value("0002"), QStringLiteral("a,b"));
        QCOMPARE(value("0003"), QStringLiteral("7"));
        UnitValues::restore(previous, m_document);
        QCOMPARE(value("0001"), QStringLiteral("5"));
        QCOMPARE(value("0002"), QStringLiteral("apn"));
        // Empty cells only: the file as it is.
        QVERIFY(values->applyTo(QStringLiteral("356938035640001"), m_document).isEmpty());
        QCOMPARE(value("0001"), QStringLiteral("5"));
    }
};

// Starts a QCoreApplication, so no display is needed. The moc output is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestUnitValues)
#include "tst_unitvalues.moc"
