/*
 * Checks the device catalogue through its public functions: the model rows, the texts and file
 * filters built from them, name lookup, version reply patterns and the bundled templates. Expected
 * values are written out for the models defined up front, while loops up to count() hold any
 * further model to the same rules. Template tests load into a ConfigDocument, and some go on
 * through ConfigFileWriter and ConfigFileReader to compare ids or bytes. The catalogue is shared
 * by the whole run, so a model added in initTestCase() is seen by the tests and data functions
 * that follow.
 */
#include "base/Cp1251.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileReader.h"
#include "document/ConfigFileWriter.h"
#include "document/DeviceCatalogue.h"

#ifdef ZR_WITH_FIXTURE_MODEL
#include "support/FixtureModel.h"
#endif

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace zr;

namespace {

// A file that can't be opened reads as empty, the same as an empty file. templates() therefore
// verifies both writes before it compares contents.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Keeps document order and duplicates, which callers rely on to check sequence and uniqueness.
QStringList collectIds(const ConfigDocument& doc)
{
    QStringList entries;
    ConfigDocument::collectParams(doc.rootElement(), entries);
    QStringList ids;
    // Entries have the form id=value. Only the text before the first '=' is kept, so a value that
    // itself contains '=' doesn't disturb the id.
    for (const QString& e : entries)
        ids.append(e.section(QLatin1Char('='), 0, 0));
    return ids;
}

} // namespace

// Qt Test runs the private slots in declaration order, initTestCase() first. A slot named with the
// suffix _data fills the table for the test of the same name, which then runs once per row.
class TestDeviceCatalogue final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void rows_data();
    void rows();
    void everyModelIsWholeData();
    void trackersAnswerAsTheirModel();
    void listsAndFilters();
    void positionOf_data();
    void positionOf();
    void templates_data();
    void templates();
    void operatorListsRunWithoutGaps_data();
    void operatorListsRunWithoutGaps();
    void zr330SavesInTheFileLayout();
    void unknownHasNoTemplate();
};

// Built a second time with a model added as data only (see support/FixtureModel.h): every
// expectation below holds for any catalogue that starts with the defined models.
void TestDeviceCatalogue::initTestCase()
{
#ifdef ZR_WITH_FIXTURE_MODEL
    // Positions count from 0, so the old count is the position the added model must get. The data
    // functions run after this and already see the larger count().
    const int models = DeviceCatalogue::count();
    QCOMPARE(addFixtureModel(), models);
    QCOMPARE(DeviceCatalogue::count(), models + 1);
#endif
}

// File types are numbered from 1, as the rows show: the first model has file type 1. The model
// rows can therefore use the same number for position and file type.
void TestDeviceCatalogue::rows_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("listText");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("documentName");
    QTest::addColumn<QString>("rootName");
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("resource");

    // Without a model the catch-all for configurations, which follows the models' entries.
    QTest::newRow("UNKNOWN") << 0 << "UNKNOWN"
                             << ""
                             << "NONE"
                             << "" << DeviceCatalogue::count() << "";
    QTest::newRow("ZR740") << 1 << "ZR740"
                           << "RC_ZR740"
                           << "Default_ZR740"
                           << "zr740" << 1 << ":/templates/RC_ZR740.xml";
    QTest::newRow("ZR720") << 2 << "ZR720"
                           << "RC_ZR720"
                           << "Default_ZR720"
                           << "zr720" << 2 << ":/templates/RC_ZR720.xml";
    QTest::newRow("Lumo") << 3 << "Lumo"
                          << "RC_LUMO"
                          << "Default_LUMO"
                          << "Lumo" << 3 << ":/templates/RC_LUMO.xml";
    QTest::newRow("Wren") << 4 << "Wren (ZR330)"
                          << "RC_ZR330"
                          << "Default_ZR330"
                          << "zr330" << 4 << ":/templates/RC_ZR330.xml";
}

void TestDeviceCatalogue::rows()
{
    QFETCH(int, position);
    QFETCH(QString, listText);
    QFETCH(QString, templateName);
    QFETCH(QString, documentName);
    QFETCH(QString, rootName);
    QFETCH(int, fileType);
    QFETCH(QString, resource);

    const DeviceModel* m = DeviceCatalogue::model(position);
    // A failed check leaves the function at once, so the dereferences below are not reached with a
    // null pointer.
    QVERIFY(m);
    QCOMPARE(m->position, position);
    QCOMPARE(m->listText, listText);
    QCOMPARE(m->templateName, templateName);
    QCOMPARE(m->defaultDocumentName, documentName);
    QCOMPARE(m->rootName, rootName);
    QCOMPARE(DeviceCatalogue::fileTypeIndex(position), fileType);
    QCOMPARE(DeviceCatalogue::templateResourcePath(position), resource);
}

// What a copy of the table cannot see: each row's parts fit together and fit the lists made from them.
void TestDeviceCatalogue::everyModelIsWholeData()
{
    const QStringList filters = DeviceCatalogue::fileDialogFilters();
    // UNKNOWN has no filter of its own, but two general filters follow the models. With five
    // entries that makes 4 + 2 = 6 filters, which is count() + 1.
    QCOMPARE(filters.size(), DeviceCatalogue::count() + 1);
    QCOMPARE(DeviceCatalogue::listTexts().size(), DeviceCatalogue::count());
    // Requires at least one lower-case letter or digit after "cf" and the closing bracket at the
    // very end, as in "(*.cf740)".
    const QRegularExpression suffix(QStringLiteral("\\(\\*\\.(cf[a-z0-9]+)\\)$"));
    // Starts at 1 because position 0 is UNKNOWN, which has neither a template nor a filter of its
    // own.
    for (int position = 1; position < DeviceCatalogue::count(); ++position) {
        const DeviceModel* m = DeviceCatalogue::model(position);
        QCOMPARE(m->position, position);
        QCOMPARE(DeviceCatalogue::listTexts().value(position), m->listText);
        QCOMPARE(DeviceCatalogue::positionOf(m->modelName), position);
        QCOMPARE(DeviceCatalogue::positionOf(m->listText), position);
        // The file type counts from 1 and the list from 0, hence the subtraction. value() yields
        // an empty string for an index out of range, so a wrong index fails the comparison rather
        // than reading past the end.
        QCOMPARE(filters.value(DeviceCatalogue::fileTypeIndex(position) - 1), m->fileFilter());
        // The catch-all entry for configurations covers every model's files.
        QVERIFY2(suffix.match(m->fileFilter()).hasMatch(), qPrintable(m->fileFilter()));
        ConfigDocument doc;
        const LoadResult loaded = DeviceCatalogue::loadTemplate(position, doc);
        QVERIFY2(loaded.ok(), qPrintable(loaded.error.message));
        QCOMPARE(doc.rootElement()->name(), m->rootName);
    }
    QCOMPARE(filters.value(DeviceCatalogue::allConfigFilesIndex() - 1), QStringLiteral("All Config Files (*.cf*)"));
    for (const VersionReply& v : DeviceCatalogue::versionReplies()) {
        // Both bounds are exclusive: a reply may not point at UNKNOWN or beyond the last model.
        QVERIFY(v.position > DeviceCatalogue::kUnknown && v.position < DeviceCatalogue::count());
        QVERIFY2(QRegularExpression(v.pattern).isValid(), qPrintable(v.pattern));
    }
}

// The virtual tracker's version reply is recognised as its model, and only as it, by the
// catalogue's own patterns; a model without a version reply is recognised by none.
void TestDeviceCatalogue::trackersAnswerAsTheirModel()
{
    for (const TrackerIdentity& t : DeviceCatalogue::trackerIdentities()) {
        QVERIFY(DeviceCatalogue::model(t.position));
        // Looking up the lower-case name must find the entry with its original spelling, so the
        // lookup has to ignore case.
        QCOMPARE(DeviceCatalogue::trackerIdentity(t.name.toLower())->name, t.name);
        // Puts the firmware text into the reply's placeholder and ends the line with CR LF, so the
        // patterns are tried on a line with its terminator still attached.
        const QString line = t.versionReply.arg(t.firmware) + QStringLiteral("\r\n");
        bool hasReply = false;
        // A set of positions, not a count of matches: several patterns may match as long as they
        // belong to the same model.
        QSet<int> selected;
        for (const VersionReply& v : DeviceCatalogue::versionReplies()) {
            hasReply = hasReply || v.position == t.position;
            // With this option a dot also matches the CR and LF at the end of the line.
            const QRegularExpression re(v.pattern, QRegularExpression::DotMatchesEverythingOption);
            if (re.match(line).hasMatch()) {
                selected.insert(v.position);
                // Whenever the pattern matches, the row's literal text must occur in the line as
                // well, so the two can't drift apart.
                QVERIFY2(line.contains(v.literal), qPrintable(line));
            }
        }
        // Comparing whole sets catches both a missed model and an extra one. Without a reply row
        // for the position, the set must stay empty.
        QCOMPARE(selected, hasReply ? QSet<int>{t.position} : QSet<int>{});
    }
}

void TestDeviceCatalogue::listsAndFilters()
{
    // The defined models come first, in this order; a model added later follows them.
    const QStringList defined = {"UNKNOWN", "ZR740", "ZR720", "Lumo", "Wren (ZR330)"};
    QCOMPARE(DeviceCatalogue::listTexts().mid(0, defined.size()), defined);
    const QStringList definedFilters = {"ZR740 Config File (*.cf740)", "ZR720 Config File (*.cf720)",
                                        "Lumo Config Files (*.cflumo)", "Wren (ZR330) Config Files (*.cf330)"};
    QStringList filters = definedFilters;
    // The defined texts include UNKNOWN at position 0, so their number, 5, is also the first
    // position after the defined models.
    for (int position = static_cast<int>(defined.size()); position < DeviceCatalogue::count(); ++position)
        filters << DeviceCatalogue::model(position)->fileFilter();
    filters << "All Config Files (*.cf*)"
            << "All Files (*.*)";
    QCOMPARE(DeviceCatalogue::fileDialogFilters(), filters);
    QCOMPARE(DeviceCatalogue::allConfigFilesIndex(), DeviceCatalogue::count());
    // Positions just outside both ends give no model, and their file type falls back to the entry
    // for all configurations.
    QCOMPARE(DeviceCatalogue::model(-1), nullptr);
    QCOMPARE(DeviceCatalogue::model(DeviceCatalogue::count()), nullptr);
    QCOMPARE(DeviceCatalogue::fileTypeIndex(-1), DeviceCatalogue::allConfigFilesIndex());
    QCOMPARE(DeviceCatalogue::fileTypeIndex(DeviceCatalogue::count()), DeviceCatalogue::allConfigFilesIndex());
}

// Model name and list text both lead to the position, in either case of letters. Names that aren't
// known, and the empty name, give -1.
void TestDeviceCatalogue::positionOf_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("position");
    QTest::newRow("ZR740") << "ZR740" << 1;
    QTest::newRow("lower case") << "zr720" << 2;
    QTest::newRow("Lumo") << "LUMO" << 3;
    QTest::newRow("short name") << "ZR330" << 4;
    QTest::newRow("list text") << "Wren (ZR330)" << 4;
    QTest::newRow("ZR950 is no model of its own") << "ZR950" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestDeviceCatalogue::positionOf()
{
    QFETCH(QString, name);
    QFETCH(int, position);
    QCOMPARE(DeviceCatalogue::positionOf(name), position);
}

void TestDeviceCatalogue::templates_data()
{
    QTest::addColumn<int>("position");
    // The exact number of parameters in the template, or -1 where no number is fixed in advance.
    QTest::addColumn<int>("params");
    QTest::newRow("ZR740") << 1 << 94;
    QTest::newRow("ZR720") << 2 << 581;
    QTest::newRow("Lumo") << 3 << 720;
    QTest::newRow("ZR330") << 4 << 30;
    // Any other model: its template holds parameters, each id once, and survives a round trip.
    for (int position = DeviceCatalogue::kZR330 + 1; position < DeviceCatalogue::count(); ++position)
        QTest::newRow(qPrintable(DeviceCatalogue::model(position)->modelName)) << position << -1;
}

void TestDeviceCatalogue::templates()
{
    QFETCH(int, position);
    QFETCH(int, params);

    ConfigDocument doc;
    const LoadResult loaded = DeviceCatalogue::loadTemplate(position, doc);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error.message));
    QCOMPARE(doc.rootElement()->name(), DeviceCatalogue::model(position)->rootName);
    QCOMPARE(doc.rootElement()->attributeCount(), 0);
    QCOMPARE(doc.declarationAttribute(QStringLiteral("encoding")), QStringLiteral("windows-1251"));

    const QStringList ids = collectIds(doc);
    // With no fixed number the count found becomes the expectation. The size comparison then holds
    // by itself, and the checks for at least one parameter and for unique ids do the work.
    if (params < 0)
        params = static_cast<int>(ids.size());
    QVERIFY(params > 0);
    QCOMPARE(ids.size(), params);
    // A set drops repeats, so it is smaller than params as soon as one id occurs twice.
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), params);

    // Saved, loaded and saved again: the two files are the same bytes.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("first.cf"));
    const QString second = dir.filePath(QStringLiteral("second.cf"));
    const SaveResult saved = ConfigFileWriter::writeFile(doc, first);
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
    ConfigDocument back;
    QVERIFY(ConfigFileReader::readFile(first, back).ok());
    // Compares the lists in order, so a parameter that moved during saving or loading fails here
    // too.
    QCOMPARE(collectIds(back), ids);
    QVERIFY(ConfigFileWriter::writeFile(back, second).ok());
    QCOMPARE(readAll(second), readAll(first));
}

void TestDeviceCatalogue::operatorListsRunWithoutGaps_data()
{
    QTest::addColumn<int>("position");
    QTest::newRow("ZR720") << 2;
    QTest::newRow("Lumo") << 3;
}

// The ids 0020 to 0179 must stand next to each other in ascending order, which makes 179 - 20 + 1
// = 160 entries.
void TestDeviceCatalogue::operatorListsRunWithoutGaps()
{
    QFETCH(int, position);
    ConfigDocument doc;
    QVERIFY(DeviceCatalogue::loadTemplate(position, doc).ok());
    const QStringList ids = collectIds(doc);
    const qsizetype first = ids.indexOf(QStringLiteral("0020"));
    // indexOf() gives -1 for a missing id. This check and the next keep the indexing in the loop
    // within the list: its last access is first + 159.
    QVERIFY(first >= 0);
    QVERIFY(first + 160 <= ids.size());
    // The number is padded with zeros to four digits: n = 20 gives "0020" at index first, n = 179
    // gives "0179" at first + 159.
    for (int n = 20; n <= 179; ++n)
        QCOMPARE(ids[first + n - 20], QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')));
}

void TestDeviceCatalogue::zr330SavesInTheFileLayout()
{
    ConfigDocument doc;
    QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kZR330, doc).ok());
    const QByteArray bytes = ConfigFileWriter::toBytes(doc).value();
    QVERIFY(bytes.endsWith("\r\n"));
    // Splitting at LF leaves the CR on each line and an empty piece after the final LF. The loop
    // below checks each CR before cutting it off, so a bare LF would fail.
    QList<QByteArray> lines = bytes.split('\n');
    QCOMPARE(lines.takeLast(), QByteArray()); // after the last CR LF
    for (QByteArray& line : lines) {
        QVERIFY(line.endsWith('\r'));
        line.chop(1);
    }
    // Declaration, root start, group start, 30 parameters, group end and root end: 3 + 30 + 2 =
    // 35. The 30 agrees with the ZR330 row in templates_data().
    QCOMPARE(lines.size(), 35);
    QCOMPARE(lines[0], QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
    QCOMPARE(lines[1], QByteArray("<zr330>"));
    // The expected text holds Cyrillic letters, so it is encoded to windows-1251 before it is
    // compared with the file's bytes.
    QCOMPARE(lines[2], Cp1251::encode(u"\t<params param_name=\"Settings\" param_desc=\"Настройки\" io_off=\"-1\">"));
    QCOMPARE(lines[3], Cp1251::encode(u"\t\t<param param_name=\"Sim PIN\" io_off=\"0\" param_num=\"0500\" "
                                      u"param_desc=\"PIN-код SIM-карты\" param_type=\"string\" param_min=\"0\" "
                                      u"param_max=\"255\" param_value=\"\"/>"));
    for (int i = 4; i < 33; ++i) {
        QVERIFY2(lines[i].startsWith("\t\t<param param_name=\"") && lines[i].endsWith("\"/>"), lines[i].constData());
    }
    QCOMPARE(lines[33], QByteArray("\t</params>"));
    QCOMPARE(lines[34], QByteArray("</zr330>"));
    // The backslash-r in this description is text, not a line break.
    QVERIFY(bytes.contains("\\r 0 "));
}

void TestDeviceCatalogue::unknownHasNoTemplate()
{
    ConfigDocument doc;
    // Gives the document a root beforehand, so the test can tell whether a failed load touches it.
    ConfigElement* previous = doc.createRoot(QStringLiteral("zr740"));
    const LoadResult result = DeviceCatalogue::loadTemplate(DeviceCatalogue::kUnknown, doc);
    QCOMPARE(result.status, LoadResult::Status::Error);
    QVERIFY(!result.error.message.isEmpty());
    // Compares pointers, not names: the very same element must still be the root after the failed
    // load.
    QCOMPARE(doc.rootElement(), previous);
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDeviceCatalogue)
#include "tst_devicecatalogue.moc"
