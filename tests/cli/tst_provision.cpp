/*
 * Runs the built command-line program as a child process against simulated trackers held in the
 * test process, and checks what it leaves behind: exit code, terminal text, CSV report, journal
 * database, backup files and the values stored in the trackers. Before each test, init makes a
 * fresh folder and writes a valid configuration file there; the list of its "id=value" lines is
 * what a fully written tracker must hold. addTracker then starts trackers whose values differ from
 * that file, so a write that did nothing shows up. Short commands go through run, which returns
 * once the process has ended, while stations and interrupted runs go through start and are watched
 * with polling checks. A test with a companion ending in _data runs once per row of it, with init
 * and cleanup around each row.
 */
#include "CliProcess.h"
#include "cli/PortLock.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileReader.h"
#include "document/ConfigFileWriter.h"
#include "document/DeviceCatalogue.h"
#include "document/ValueValidation.h"
#include "session/UnitRound.h"
#include "session/UnitValues.h"
#include "settings/Journal.h"
#include "sim/VirtualTracker.h"
#include "support/VerifyOutcome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

using namespace zr;
using test::CliRun;

namespace {

// The SHA-256 (hex) of a file's bytes.
QString sha256OfFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty string and not the digest of zero bytes, so the
    // two cases stay distinct.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // toHex writes lower-case digits, two for each of the 32 digest bytes, so 64 in all. The
    // journal's checksum is compared with this text as it stands, so a change of letter case on
    // either side would fail the comparison.
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

// "id=value" of every parameter, in document order.
QStringList valuesOf(const ConfigDocument& document)
{
    QStringList values;
    ConfigDocument::collectParams(document.rootElement(), values);
    // Drops an entry only when id and value both repeat: "5=1", "5=1" becomes one entry, while
    // "5=1", "5=2" stays two. The list is therefore not proven unique by id, which is why a test
    // that counts parameters removes duplicates once more from the bare ids.
    values.removeDuplicates();
    return values;
}

// The same form as the document's list, read straight from the simulated tracker's state in this
// process. The checks therefore do not lean on the program's own read-back. The order follows
// `ids`, so passing the ids of a document's list gives a list that can be compared with it as a
// whole.
QStringList valuesOf(const VirtualTracker& tracker, const QStringList& ids)
{
    QStringList values;
    for (const QString& id : ids)
        values.append(id + QLatin1Char('=') + tracker.value(id));
    return values;
}

// Keeps order and repeats, so entry n belongs to entry n of the input. The cut is at the first
// "=": "12=a=b" gives "12", and the matching section from 1 on, used throughout for the value,
// gives "a=b", so a value may hold the sign itself.
QStringList idsOf(const QStringList& values)
{
    QStringList ids;
    for (const QString& v : values)
        ids.append(v.section(QLatin1Char('='), 0, 0));
    return ids;
}

// CSV records as a spreadsheet reads them: a CR or an LF outside quotes ends a record.
QList<QStringList> csvRecords(const QString& text)
{
    // A small state machine over the text, with `quoted` as its state. For a,"b LF c" CR LF it
    // collects a, closes that field at the comma, takes the LF as data because it stands inside
    // quotes, and ends the record at the CR LF, giving one record of two fields. Commands that
    // write a bare line break into a field would give an extra record here, which is what the
    // callers' counts look for.
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    // Tells a line with something on it from a blank one. A record of one quoted empty field
    // leaves `field` empty but sets this, so it counts; a line holding nothing at all sets neither
    // and is dropped.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote inside quotes stands for one quote character, and the second is
            // skipped so that it does not close the field. It must be tested before the single
            // quote: with the order reversed, "a""b" would close after a. The bound check covers a
            // quote that is the last character of the text.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            record.append(field);
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF counts as one record end. Without the skip, the LF would be seen as a second
            // end; it would add no record, since blank lines are dropped, but the pair would no
            // longer be read as a unit.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            if (any || !field.isEmpty()) {
                record.append(field);
                records.append(record);
            }
            record.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // The last record may lack a line end. After a final line break both conditions are false, so
    // no empty record is added at the end.
    if (any || !field.isEmpty()) {
        record.append(field);
        records.append(record);
    }
    return records;
}

// The processes whose parent is `pid`.
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    // Relies on Linux: /proc has one folder per process, named by its number. The other entries
    // there fail the number conversion and are passed over.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 child = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        // A process can end between the listing and this open, so a file that is gone is skipped
        // and not taken as an error.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        // Cutting after the last ")" gets round whatever the name holds. For "812 (my (x) app) S
        // 700 ..." the text from two characters past that bracket is "S 700 ...", so rest[0] is
        // the state and rest[1] the parent's number, 700.
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest[1].toLongLong() == pid)
            children.append(child);
    }
    return children;
}

// Still running: neither gone nor a zombie waiting for its parent.
bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The one-letter state follows the bracketed name and a space. Z and X count as ended: a
    // killed worker whose parent is gone too stays listed until some other process collects it,
    // and waiting for its /proc entry to vanish would depend on when that happens.
    const QByteArray state = line.mid(line.lastIndexOf(')') + 2, 1);
    return state != "Z" && state != "X";
}

} // namespace

// provision and the commands beside it, run as real processes against virtual trackers that live
// in this process (its event loop answers for them while the command line runs).
class TestProvision final : public QObject
{
    Q_OBJECT

private:
    // A new folder for each test or data row. Assigning the next one in init destroys the old
    // object, and QTemporaryDir removes its folder with it, so no file carries over from one row
    // to the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Owns the trackers. They are held by pointer so that the raw pointers addTracker hands out
    // stay valid when the vector grows. The order is that of the addTracker calls, and some tests
    // index it on that ground.
    std::vector<std::unique_ptr<VirtualTracker>> m_trackers;
    QString m_config;
    // The file's "id=value" lines, taken by init from the document it wrote. A tracker that was
    // written completely must give exactly this list for the same ids.
    QStringList m_fileValues;

    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Built from the current test's folder, so two runs in one test share it. That is what lets a
    // write without --journal be found by a later journal command without --journal.
    QProcessEnvironment environment() const { return test::cliEnvironment(m_dir->path()); }

    // Returns as soon as the child is up and leaves it running. The caller owns the QProcess, has
    // to collect its output and wait for its end; if a check fails first, destroying the QProcess
    // kills the child. Channel redirections and child modifiers must be set before the call, since
    // they take effect at the start.
    void start(QProcess& process, const QStringList& args)
    {
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(ZR_CLI_PATH), args);
        QVERIFY(process.waitForStarted(10000));
    }

    // Runs one command to its end and returns exit code and both outputs. The argument left empty
    // here is where the one test that needs relative names passes its folder, calling test::runCli
    // itself.
    CliRun run(const QStringList& args, int timeoutMs = 60000)
    {
        return test::runCli(QStringLiteral(ZR_CLI_PATH), args, environment(), QString(), timeoutMs);
    }

    // A tracker of the model holding values other than the file's, with its own IMEI.
    VirtualTracker* addTracker(const QString& model, const QString& imei)
    {
        auto tracker = std::make_unique<VirtualTracker>();
        // The model comes before the template, as the template loaded is that of the tracker. A
        // step that fails gives null and drops the half-made tracker, so callers must check the
        // pointer before using it.
        if (!tracker->setModel(model) || !tracker->loadTemplate())
            return nullptr;
        // Moves the values away from the template's, which is also what the configuration file is
        // made from. Without it a tracker would hold the file from the start, and a write that
        // sent nothing would pass the value checks.
        tracker->varyValues();
        tracker->setImei(imei);
        if (!tracker->start())
            return nullptr;
        // Ownership goes to the list; the pointer returned is a borrowed one, good until cleanup
        // clears the list.
        m_trackers.push_back(std::move(tracker));
        return m_trackers.back().get();
    }

    // A plain split at line feeds and commas, with the header as row 0. It fits reports whose
    // fields need no quoting; where a field may hold quotes or control characters the tests use
    // csvRecords. Failed ids are parted by spaces and so stay one field. A report that does not
    // exist yet gives no rows, which lets polling checks call this while the run is going on.
    QList<QStringList> reportRows(const QString& file)
    {
        QList<QStringList> rows;
        QFile report(file);
        if (!report.open(QIODevice::ReadOnly))
            return rows;
        const QStringList lines = QString::fromUtf8(report.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines)
            rows.append(line.split(QLatin1Char(',')));
        return rows;
    }

    // The ids of the file whose value the tracker does not hold: never written, or not yet.
    QStringList unwrittenIds(const VirtualTracker& tracker) const
    {
        // Compares the file's value with what the tracker holds now, so it depends on the two
        // having differed at the start, as addTracker arranges. An id that happened to agree
        // before the write would not be listed even if it was never sent.
        QStringList ids;
        for (const QString& item : m_fileValues)
            if (tracker.value(item.section(QLatin1Char('='), 0, 0)) != item.section(QLatin1Char('='), 1))
                ids.append(item.section(QLatin1Char('='), 0, 0));
        return ids;
    }

    // The one journal row of a run.
    JournalEntry onlyJournalRow(const QString& journal)
    {
        // A journal that does not open, cannot be read, or holds no row or more than one gives a
        // default entry. Its result is empty, so a caller that compares the result with an
        // expected word fails in each of these cases without a separate check.
        Journal rows;
        const Outcome opened = rows.open(journal, Journal::Access::Read);
        if (!opened)
            return {};
        const auto entries = rows.entries({});
        return entries.ok() && entries->size() == 1 ? entries->at(0) : JournalEntry();
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row, so all that a test
    // finds in its folder was put there by this method or by the test itself.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The file: the built-in template, whose values every tracker here differs from.
        ConfigDocument document;
        QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kZR740, document).ok());
        // write refuses a file that fails its checks: the template's empty numbers get their minimum.
        visitInDocumentOrder(document.rootElement(), [](ConfigElement* e) {
            // Touches only parameters whose present value fails validation. An empty number with a
            // minimum of 10 becomes "10"; a value that passes is left as the template has it. This
            // has to come before both the write and the list below, or the file and the expected
            // values would disagree.
            if (e->hasAttribute(QStringLiteral("param_num")) &&
                !validateParamValue(e, e->attribute(QStringLiteral("param_value"))))
                e->setAttribute(QStringLiteral("param_value"), e->attribute(QStringLiteral("param_min")));
        });
        m_config = path(QStringLiteral("fleet.cf740"));
        QVERIFY(ConfigFileWriter::writeFile(document, m_config).ok());
        m_fileValues = valuesOf(document);
    }

    // Runs after a failed test too. Clearing here makes index 0 the next test's own first tracker,
    // and ends the old trackers before init replaces the folder their links may stand in.
    void cleanup() { m_trackers.clear(); }

    void threeTrackersAtOnce()
    {
        QStringList ports;
        for (int i = 0; i < 3; ++i) {
            // The counter fills the last digit, so the three trackers get 15-digit IMEIs ending in
            // 0, 1 and 2. They must differ, because backup folders are named by IMEI and the rows
            // are told apart by it.
            VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("35693803564000%1").arg(i));
            QVERIFY(tracker);
            ports.append(tracker->privatePortPath());
        }
        // Taken before the run, since the run overwrites these values and the backup is compared
        // with them afterwards.
        const QStringList before0 = valuesOf(*m_trackers[0], idsOf(m_fileValues));
        const QString journal = path(QStringLiteral("journal.sqlite"));
        const CliRun result =
            run({QStringLiteral("provision"), QStringLiteral("--ports"), ports.join(QLatin1Char(',')),
                 QStringLiteral("--config"), m_config, QStringLiteral("--backup-dir"), path(QStringLiteral("backups")),
                 QStringLiteral("--report"), path(QStringLiteral("report.csv")), QStringLiteral("--journal"), journal});
        QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));

        const QList<QStringList> rows = reportRows(path(QStringLiteral("report.csv")));
        QCOMPARE(rows.size(), 4);
        // The header is checked as a whole because later checks address columns by number: 1 is
        // the IMEI, 4 the result, 5 the failed ids, 6 the backup. Without --skip-equal there is no
        // "sent" column at the end.
        QCOMPARE(rows[0].join(QLatin1Char(',')),
                 QStringLiteral("port,imei,model,firmware,result,failed_ids,backup,seconds"));
        QStringList imeis;
        for (const QStringList& row : rows.mid(1)) {
            QCOMPARE(row.value(4), QStringLiteral("ok"));
            QCOMPARE(row.value(2), QStringLiteral("ZR740"));
            QVERIFY(QFileInfo::exists(row.value(6)));
            // The backup path must lead into a folder named after the IMEI of the same row. This
            // catches backups swapped between trackers that are handled at the same time.
            QCOMPARE(QFileInfo(row.value(6)).dir().dirName(), row.value(1));
            imeis.append(row.value(1));
        }
        // Sorted so that the check holds in whatever order the three trackers finish.
        imeis.sort();
        QCOMPARE(imeis, (QStringList{QStringLiteral("356938035640000"), QStringLiteral("356938035640001"),
                                     QStringLiteral("356938035640002")}));
        for (const auto& tracker : m_trackers)
            QCOMPARE(valuesOf(*tracker, idsOf(m_fileValues)), m_fileValues);
        // The spaces on both sides make this match the result cell of the table and not an "ok"
        // within a longer word. One match per tracker is expected.
        QCOMPARE(result.out.count(QStringLiteral(" ok ")), 3);

        // The first tracker's backup holds what it had before.
        const QString backupFolder = path(QStringLiteral("backups/356938035640000"));
        const QStringList backups = QDir(backupFolder).entryList(QDir::Files);
        QCOMPARE(backups.size(), 1);
        ConfigDocument backup;
        QVERIFY(ConfigFileReader::readFile(QDir(backupFolder).filePath(backups.first()), backup).ok());
        // Compares whole lists, so the backup must hold the same parameters in the same order as
        // the configuration file, with the values from before the write.
        QCOMPARE(valuesOf(backup), before0);

        Journal rowsOf;
        ZR_VERIFY_OK(rowsOf.open(journal));
        const auto entries = rowsOf.entries({});
        QVERIFY(entries.ok());
        QCOMPARE(entries->size(), 3);
        for (const JournalEntry& e : *entries) {
            QCOMPARE(e.result, QStringLiteral("ok"));
            QCOMPARE(e.configFile, QStringLiteral("fleet.cf740"));
            QCOMPARE(e.configSha256.size(), 64);
        }
        const CliRun listed =
            run({QStringLiteral("journal"), QStringLiteral("--journal"), journal, QStringLiteral("--imei"),
                 QStringLiteral("356938035640001"), QStringLiteral("--csv")});
        QCOMPARE(listed.exitCode, 0);
        // One header line and one row: the filter on the IMEI leaves out the other two trackers of
        // the round.
        QCOMPARE(listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2);
    }

    // Listing looks and changes nothing: a mistyped location is an error, not an empty journal
    // made there and reported as holding no rows.
    void journalListingOfAMistypedLocation_data()
    {
        // Each row gives a location and a piece of text the error must contain. For a file it is
        // the name itself; for a server of another kind it is the form that would be accepted.
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("said");
        QTest::newRow("no such file") << QStringLiteral("jornal.sqlite") << QStringLiteral("jornal.sqlite");
        QTest::newRow("no such folder") << QStringLiteral("shared/journal.sqlite")
                                        << QStringLiteral("shared/journal.sqlite");
        QTest::newRow("another kind of server")
            << QStringLiteral("mysql://alice@localhost/fleet") << QStringLiteral("postgresql://user@host");
    }

    void journalListingOfAMistypedLocation()
    {
        QFETCH(QString, location);
        QFETCH(QString, said);
        // Only file names are placed in the test's folder. A location with "://" must reach the
        // program unchanged, or it would be tested as an odd file name.
        const bool file = !location.contains(QLatin1String("://"));
        if (file)
            location = path(location);
        const CliRun listed = run({QStringLiteral("journal"), QStringLiteral("--journal"), location});
        QVERIFY2(listed.exitCode == 2, qPrintable(listed.out + listed.err));
        QVERIFY2(listed.err.contains(said), qPrintable(listed.err));
        if (file)
            QVERIFY(!QFileInfo::exists(location));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("shared"))));
        // This name is relative on purpose. If the server location were taken for a path, its
        // first part would be made as a folder in the working folder of the process, outside the
        // test's own.
        QVERIFY(!QFileInfo::exists(QStringLiteral("mysql:")));
    }

    // Nothing journaled on this machine yet: an empty list, and looking makes no journal.
    void journalBeforeAnyRowIsEmpty()
    {
        const CliRun listed = run({QStringLiteral("journal")});
        QVERIFY2(listed.exitCode == 0, qPrintable(listed.out + listed.err));
        QVERIFY2(listed.out.contains(QStringLiteral("0 rows")), qPrintable(listed.out));
        // The wildcard covers the database and any side file with "journal" in its name, and
        // AllEntries covers folders as well.
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*journal*")}, QDir::AllEntries), QStringList());
    }

    void wrongModelAndUnpluggedPort()
    {
        VirtualTracker* good = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035641111"));
        VirtualTracker* other = addTracker(QStringLiteral("ZR720"), QStringLiteral("356938035642222"));
        VirtualTracker* pulled = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035643333"));
        // All three must exist before their pointers are used below. The second is of another
        // model, to be refused; the third is pulled out during its write; the first shows that
        // neither spoils a good tracker in the same round.
        QVERIFY(good && other && pulled);
        const QStringList ports{good->privatePortPath(), other->privatePortPath(), pulled->privatePortPath()};
        // The cable goes as soon as the first write line arrives.
        connect(pulled, &VirtualTracker::lineReceived, pulled, [pulled](const QString& line) {
            if (line.startsWith(QLatin1String("setparam")))
                QTimer::singleShot(0, pulled, [pulled] { pulled->unplug(); });
        });
        const CliRun result =
            run({QStringLiteral("provision"), QStringLiteral("--ports"), ports.join(QLatin1Char(',')),
                 QStringLiteral("--config"), m_config, QStringLiteral("--report"), path(QStringLiteral("report.csv"))});
        // One good tracker does not make the round a success. A port error among the rows gives 2,
        // in contrast to the 3 that a round with a refused unit but working ports gives in the
        // test with unit values.
        QVERIFY2(result.exitCode == 2, qPrintable(result.out + result.err));
        QHash<QString, QString> resultOf;
        for (const QStringList& row : reportRows(path(QStringLiteral("report.csv"))).mid(1))
            resultOf.insert(row.value(0), row.value(4));
        // Looked up by port and not by row number, as the order of the rows is not fixed. The
        // names in the report are the ones given on the command line.
        QCOMPARE(resultOf.value(ports[0]), QStringLiteral("ok"));
        QCOMPARE(resultOf.value(ports[1]), QStringLiteral("wrong-model"));
        QCOMPARE(resultOf.value(ports[2]), QStringLiteral("port-error"));
        QCOMPARE(valuesOf(*good, idsOf(m_fileValues)), m_fileValues);
        // The refusal must come before the first write line, so the tracker of the other model may
        // have been asked questions but has received no setparam.
        QVERIFY(other->receivedLines().filter(QStringLiteral("setparam")).isEmpty());
        QVERIFY(result.err.contains(QStringLiteral("wrong-model")));
    }

    void writeVerifyNamesWhatTheDeviceDidNotKeep()
    {
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035646661"));
        QVERIFY(tracker);
        // Two parameters whose value the write changes, so keeping the old one shows.
        QStringList ids;
        // Takes the first two ids in document order whose value the write would change. The order
        // matters further down: the listing is expected to name them in that same order.
        for (const QString& item : m_fileValues)
            if (ids.size() < 2 &&
                tracker->value(item.section(QLatin1Char('='), 0, 0)) != item.section(QLatin1Char('='), 1))
                ids.append(item.section(QLatin1Char('='), 0, 0));
        QCOMPARE(ids.size(), 2);
        tracker->setStaleWriteIds(ids);
        const CliRun result = run({QStringLiteral("write"), QStringLiteral("--port"), tracker->privatePortPath(),
                                   QStringLiteral("--verify"), m_config});
        QVERIFY2(result.exitCode == 3, qPrintable(result.out + result.err));
        // Cuts the output at the heading, so that lines[0] is the heading's rest and lines[1] and
        // lines[2] are the two parameters. If the heading is missing, indexOf gives -1 and mid
        // returns the whole output, which leaves the checks on the indented lines to fail.
        const QString listing = result.out.mid(result.out.indexOf(QStringLiteral("differ when read back")));
        const QStringList lines = listing.split(QLatin1Char('\n'));
        QVERIFY(lines.size() >= 3);
        QVERIFY2(lines[1].startsWith(QStringLiteral("  ") + ids[0] + QLatin1Char(' ')), qPrintable(listing));
        QVERIFY2(lines[2].startsWith(QStringLiteral("  ") + ids[1] + QLatin1Char(' ')), qPrintable(listing));
        // The write is in the journal of the data folder, with its result.
        const CliRun journal = run({QStringLiteral("journal"), QStringLiteral("--csv")});
        QCOMPARE(journal.exitCode, 0);
        // No --journal is given to either command, so both use the default one. The failed ids
        // share one CSV field, parted by a space, hence the comma only before the first.
        QVERIFY2(journal.out.contains(QStringLiteral(",mismatch,") + ids[0] + QLatin1Char(' ') + ids[1]),
                 qPrintable(journal.out));
    }

    void skipEqualThroughASmallBuffer_data()
    {
        QTest::addColumn<bool>("provision");
        QTest::newRow("provision") << true;
        QTest::newRow("write") << false;
    }

    // A device that holds the file but for a handful of values, and loses request lines sent
    // ahead: with auto requests in flight and --skip-equal only the differing values are sent,
    // every value is read back, and the device ends holding the file.
    void skipEqualThroughASmallBuffer()
    {
        QFETCH(bool, provision);
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035647771"));
        QVERIFY(tracker);
        QVERIFY(tracker->loadFile(m_config));
        QStringList differing;
        for (const QString& item : std::as_const(m_fileValues)) {
            const QString id = item.section(QLatin1Char('='), 0, 0);
            // Picks five different ids that have a value in the file and makes the tracker's value
            // differ by adding a digit: "12" becomes "129". Empty values are passed over, and the
            // contains check keeps a repeated id from counting twice, since the number of ids is
            // later compared with the number sent.
            if (differing.size() < 5 && !differing.contains(id) && !item.section(QLatin1Char('='), 1).isEmpty()) {
                tracker->setValue(id, item.section(QLatin1Char('='), 1) + QStringLiteral("9"));
                differing.append(id);
            }
        }
        tracker->setBaudRate(115200);
        // A buffer of 128 at this baud rate is small against several requests sent ahead, so the
        // automatic setting has to find out how many the tracker can take. Sending too many would
        // lose lines, and the values compared after the run would show it.
        tracker->setReceiveBuffer(128);
        const QString report = path(QStringLiteral("report.csv"));
        const QStringList common{QStringLiteral("--in-flight"), QStringLiteral("auto"), QStringLiteral("--skip-equal"),
                                 QStringLiteral("--backup-dir"), path(QStringLiteral("backups"))};
        // Both commands get the same options at the end; they differ in how the port and the file
        // are named. The write leaves out --report, as its counts are read from the terminal
        // instead.
        const CliRun result =
            provision
                ? run(QStringList{QStringLiteral("provision"), QStringLiteral("--ports"), tracker->privatePortPath(),
                                  QStringLiteral("--config"), m_config, QStringLiteral("--report"), report} +
                      common)
                : run(QStringList{QStringLiteral("write"), QStringLiteral("--port"), tracker->privatePortPath(),
                                  m_config} +
                      common);
        QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
        QCOMPARE(valuesOf(*tracker, idsOf(m_fileValues)), m_fileValues);
        int distinct = 0;
        {
            // The terminal text counts parameters, not entries of the list, so the ids are made
            // unique first. Deriving the number from the file keeps the test right when the
            // template gains or loses parameters.
            QStringList ids = idsOf(m_fileValues);
            ids.removeDuplicates();
            distinct = int(ids.size());
        }
        if (provision) {
            const QList<QStringList> rows = reportRows(report);
            QCOMPARE(rows.size(), 2);
            QCOMPARE(rows[0].join(QLatin1Char(',')),
                     QStringLiteral("port,imei,model,firmware,result,failed_ids,backup,seconds,sent"));
            QCOMPARE(rows[1].value(4), QStringLiteral("ok"));
            // Column 8 is the "sent" column that --skip-equal adds at the end of the report. With
            // five values changed above it must read 5: a higher number would mean that equal
            // values were sent too.
            QCOMPARE(rows[1].value(8), QString::number(differing.size()));
        } else {
            QVERIFY2(
                result.out.contains(QStringLiteral("Sent %1 of %2 parameters").arg(differing.size()).arg(distinct)),
                qPrintable(result.out));
            QVERIFY2(result.out.contains(QStringLiteral("Verified: the device holds all %1 values").arg(distinct)),
                     qPrintable(result.out));
        }
        // The journal says how many were sent.
        const CliRun journal = run({QStringLiteral("journal"), QStringLiteral("--csv")});
        QCOMPARE(journal.exitCode, 0);
        const QStringList lines = journal.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A header and one row. The "sent" number is last in the row, so checking the end of the
        // line pins both its place and its value.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].endsWith(QStringLiteral(",seconds,sent")), qPrintable(lines[0]));
        QVERIFY2(lines[1].endsWith(QLatin1Char(',') + QString::number(differing.size())), qPrintable(lines[1]));
    }

    // A write the device confirms with another value than the one sent is journaled as a mismatch
    // naming that parameter, with a read-back or without one.
    void writeJournalNamesWhatTheDeviceConfirmedOtherwise_data()
    {
        QTest::addColumn<bool>("verify");
        QTest::newRow("without --verify") << false;
        QTest::newRow("with --verify") << true;
    }

    void writeJournalNamesWhatTheDeviceConfirmedOtherwise()
    {
        QFETCH(bool, verify);
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035646671"));
        QVERIFY(tracker);
        QString id;
        // The first parameter whose file value is not "7". The tracker will store 7 for it
        // whatever it is sent, so a parameter whose file value was 7 already would show no
        // mismatch.
        for (const QString& item : m_fileValues)
            if (id.isEmpty() && item.section(QLatin1Char('='), 1) != QLatin1String("7"))
                id = item.section(QLatin1Char('='), 0, 0);
        QVERIFY(!id.isEmpty());
        tracker->setStoredValues({{id, QStringLiteral("7")}});
        const QString journal = path(QStringLiteral("journal.sqlite"));
        QStringList args{QStringLiteral("write"),
                         QStringLiteral("--port"),
                         tracker->privatePortPath(),
                         QStringLiteral("--journal"),
                         journal,
                         m_config};
        if (verify)
            args << QStringLiteral("--verify");
        const CliRun result = run(args);
        // Without --verify the mismatch can be learnt from the confirmation alone, so both rows of
        // the data expect the same exit code 3 and the same journal entry.
        QVERIFY2(result.exitCode == 3, qPrintable(result.out + result.err));
        Journal rows;
        ZR_VERIFY_OK(rows.open(journal, Journal::Access::Read));
        const auto entries = rows.entries({});
        QVERIFY(entries.ok());
        QCOMPARE(entries->size(), 1);
        QCOMPARE(entries->at(0).result, QStringLiteral("mismatch"));
        // Compared as a whole list: the other parameters, which were confirmed as sent, must not
        // be named.
        QCOMPARE(entries->at(0).failedIds, QStringList{id});
    }

    void backupRestoresThroughWriteAndDiffAgainstTheDevice()
    {
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035647771"));
        QVERIFY(tracker);
        const QStringList before = valuesOf(*tracker, idsOf(m_fileValues));
        const QString port = tracker->privatePortPath();
        // Here diff returns 3 because the tracker's values were varied at its start. The same call
        // after the write must return 0, so the pair shows that diff follows the device and not
        // just the file.
        QCOMPARE(run({QStringLiteral("diff"), QStringLiteral("--port"), port, m_config}).exitCode, 3);

        const CliRun written = run({QStringLiteral("write"), QStringLiteral("--port"), port,
                                    QStringLiteral("--backup-dir"), path(QStringLiteral("backups")), m_config});
        QVERIFY2(written.exitCode == 0, qPrintable(written.out + written.err));
        const QDir folder(path(QStringLiteral("backups/356938035647771")));
        const QStringList files = folder.entryList(QDir::Files);
        // One write makes one backup. The file name is not assumed; the test takes whatever single
        // file is there.
        QCOMPARE(files.size(), 1);
        const QString backup = folder.filePath(files.first());
        QCOMPARE(valuesOf(*tracker, idsOf(m_fileValues)), m_fileValues);
        QCOMPARE(run({QStringLiteral("diff"), QStringLiteral("--port"), port, m_config}).exitCode, 0);

        const CliRun restored = run({QStringLiteral("write"), QStringLiteral("--port"), port, backup});
        QVERIFY2(restored.exitCode == 0, qPrintable(restored.out + restored.err));
        // The backup is an ordinary configuration file: writing it puts back the values from
        // before, which are compared with the list taken at the beginning. A diff against it then
        // finds nothing, and one against the original file finds differences again.
        QCOMPARE(valuesOf(*tracker, idsOf(m_fileValues)), before);
        const CliRun same = run({QStringLiteral("diff"), QStringLiteral("--port"), port, backup});
        QVERIFY2(same.exitCode == 0, qPrintable(same.out + same.err));
        const CliRun differs = run({QStringLiteral("diff"), QStringLiteral("--port"), port, m_config});
        QCOMPARE(differs.exitCode, 3);
        // Any parameter of the file would do, as the varied values are back. The first is taken,
        // and the text expected is its id, a colon and the opening quote of a value.
        QVERIFY(differs.out.contains(QStringLiteral("%1: \"").arg(idsOf(m_fileValues).first())));
    }

    void writeIdentifiesOnce_data()
    {
        QTest::addColumn<bool>("backup");
        QTest::newRow("without a backup") << false;
        QTest::newRow("with a backup") << true;
    }

    // The model check and the backup's IMEI come from one identification.
    void writeIdentifiesOnce()
    {
        QFETCH(bool, backup);
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035643331"));
        QVERIFY(tracker);
        QStringList args{QStringLiteral("write"), QStringLiteral("--port"), tracker->privatePortPath(), m_config};
        if (backup)
            args << QStringLiteral("--backup-dir") << path(QStringLiteral("backups"));
        const CliRun result = run(args);
        QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
        // Counts the version requests the tracker received. With --backup-dir both the model check
        // and the folder name need the identity, and a second request would mean it was asked for
        // twice.
        QCOMPARE(tracker->receivedLines().filter(QStringLiteral("getver")).size(), 1);
        if (backup)
            QCOMPARE(QDir(path(QStringLiteral("backups/356938035643331"))).entryList(QDir::Files).size(), 1);
    }

    void readRetries_data()
    {
        QTest::addColumn<QString>("retries");
        QTest::addColumn<int>("exitCode");
        // One reply is lost, so the number of retries decides: with 0 the parameter stays unread
        // and the command returns 3, with 1 the repeat is answered and it returns 0. A number that
        // does not parse is a mistake on the command line and gives 1.
        QTest::newRow("none") << QStringLiteral("0") << 3;
        QTest::newRow("one") << QStringLiteral("1") << 0;
        QTest::newRow("not a number") << QStringLiteral("x") << 1;
    }

    void readRetries()
    {
        QFETCH(QString, retries);
        QFETCH(int, exitCode);
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035648881"));
        QVERIFY(tracker);
        // mid(3, 1) is a list with just the fourth id. The tracker leaves the first request for it
        // unanswered and replies to the next, which is enough to tell no retry from one.
        tracker->setSilentOnceIds(idsOf(m_fileValues).mid(3, 1));
        const CliRun result = run({QStringLiteral("read"), QStringLiteral("--port"), tracker->privatePortPath(),
                                   QStringLiteral("--model"), QStringLiteral("ZR740"), QStringLiteral("-o"),
                                   path(QStringLiteral("read.cf740")), QStringLiteral("--retries"), retries});
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.out + result.err));
        // When the read was not completed, no output file is expected, so the comparison applies
        // only to the successful row.
        if (exitCode != 0)
            return;
        ConfigDocument read;
        QVERIFY(ConfigFileReader::readFile(path(QStringLiteral("read.cf740")), read).ok());
        QCOMPARE(valuesOf(read), valuesOf(*tracker, idsOf(m_fileValues)));
    }

    // A journal that fails during the round is reported and changes no result.
    void journalFailureLeavesTheResult()
    {
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035649991"));
        QVERIFY(tracker);
        // The journal is there when the round begins, and a folder stands in its place by the time
        // the row is written.
        const QString journal = path(QStringLiteral("journal.sqlite"));
        // The first setparam is a moment when the program has already got past its check of the
        // journal and has not yet recorded a result. The folder test makes the swap happen once,
        // since later setparam lines find the folder in place.
        connect(tracker, &VirtualTracker::lineReceived, tracker, [journal](const QString& line) {
            if (line.startsWith(QLatin1String("setparam")) && !QFileInfo(journal).isDir()) {
                QFile::remove(journal);
                QDir().mkdir(journal);
            }
        });
        const CliRun result = run({QStringLiteral("provision"), QStringLiteral("--ports"), tracker->privatePortPath(),
                                   QStringLiteral("--config"), m_config, QStringLiteral("--journal"), journal});
        QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
        QCOMPARE(result.out.count(QStringLiteral(" ok ")), 1);
        // The missing row is named by its port, so that the user can tell which tracker went
        // unrecorded although it was written correctly.
        QVERIFY2(result.out.contains(QStringLiteral("Journal rows missing: ") + tracker->privatePortPath()),
                 qPrintable(result.out));
        QCOMPARE(valuesOf(*tracker, idsOf(m_fileValues)), m_fileValues);
    }

    // Qt Test calls a _data method before init runs for its rows, so m_dir is not yet the folder
    // of the row. Paths are given with the mark @DIR, and the test method puts the real folder in.
    void journalThatCannotBeOpenedRefusesTheRun_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("said");
        // Four kinds of journal for each of the two commands, so eight rows. The command becomes
        // part of the row's name, which must be unique to tell the failures apart.
        for (const QString& command : {QStringLiteral("write"), QStringLiteral("provision")}) {
            QTest::addRow("%s, missing folder", qPrintable(command))
                << command << QStringLiteral("@DIR/shared/journal.sqlite") << QStringLiteral("does not exist");
            QTest::addRow("%s, a folder", qPrintable(command))
                << command << QStringLiteral("@DIR") << QStringLiteral("folder");
            QTest::addRow("%s, a device", qPrintable(command))
                << command << QStringLiteral("@DIR/null") << QStringLiteral("device");
            QTest::addRow("%s, server that does not answer", qPrintable(command))
                << command << QStringLiteral("postgresql://bench@127.0.0.1:1/fleet")
                << QStringLiteral("postgresql://bench@127.0.0.1:1/fleet");
        }
    }

    // A journal named that cannot be opened is found before any device is touched: the run is
    // refused instead of writing trackers that nothing records. A missing folder is not made.
    void journalThatCannotBeOpenedRefusesTheRun()
    {
        QFETCH(QString, command);
        QFETCH(QString, journal);
        QFETCH(QString, said);
        journal.replace(QLatin1String("@DIR"), m_dir->path());
        // Makes a character device under the name "null". Creating device nodes needs a privilege
        // that test machines often withhold, so a failure skips the row and does not fail it.
        if (journal.endsWith(QLatin1String("/null")) &&
            ::mknod(QFile::encodeName(journal).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("no device node can be made here");
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035645611"));
        QVERIFY(tracker);
        const QString port = tracker->privatePortPath();
        const CliRun result =
            command == QLatin1String("write")
                ? run({command, QStringLiteral("--port"), port, m_config, QStringLiteral("--journal"), journal})
                : run({command, QStringLiteral("--ports"), port, QStringLiteral("--config"), m_config,
                       QStringLiteral("--journal"), journal, QStringLiteral("--report"),
                       path(QStringLiteral("report.csv"))});
        QVERIFY2(result.exitCode == 2, qPrintable(result.out + result.err));
        QVERIFY2(result.err.contains(journal) && result.err.contains(said), qPrintable(result.err));
        // No line at all may have reached the tracker, not even the request for its version. On a
        // failure the lines it did receive are printed.
        QVERIFY2(tracker->receivedLines().isEmpty(), qPrintable(tracker->receivedLines().join(QLatin1Char('\n'))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("shared"))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("null-journal"))));
        // SQLite keeps its rollback file beside the database under the same name with "-journal"
        // added. Looking for it next to the device node and next to the folder shows that neither
        // was opened as a database for writing.
        QVERIFY(!QFileInfo::exists(m_dir->path() + QStringLiteral("-journal")));
    }

    void journalLocationMessages_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("said");
        const QStringList listing{QStringLiteral("journal")};
        // @PORT and @FILE are filled in by the test method, because neither the tracker nor the
        // row's configuration file exists when the rows are made.
        const QStringList provision{QStringLiteral("provision"), QStringLiteral("--ports"), QStringLiteral("@PORT"),
                                    QStringLiteral("--config"), QStringLiteral("@FILE")};
        const QString badPort = QStringLiteral("postgresql://u@h:x/db");
        // A location that does not parse is a mistake on the command line: shown as given, with what is wrong.
        QTest::newRow("journal, server location with a port that is no number")
            << listing << badPort << 1 << QStringList{badPort, QStringLiteral("\"x\"")};
        QTest::newRow("provision, server location with a port that is no number")
            << provision << badPort << 1 << QStringList{badPort, QStringLiteral("\"x\"")};
        QTest::newRow("journal, server location without a database")
            << listing << QStringLiteral("postgresql://u@h") << 1
            << QStringList{QStringLiteral("postgresql://u@h"), QStringLiteral("database")};
        QTest::newRow("journal, a folder")
            << listing << QStringLiteral("@DIR") << 2 << QStringList{QStringLiteral("@DIR"), QStringLiteral("folder")};
        QTest::newRow("journal, a device") << listing << QStringLiteral("@DIR/null") << 2
                                           << QStringList{QStringLiteral("@DIR/null"), QStringLiteral("device")};
        // The file named here is the configuration file init writes: it exists and can be read but
        // is not a database. Exit code 2 sets such unusable locations apart from those that do not
        // parse, which give 1.
        QTest::newRow("journal, a file that is no database")
            << listing << QStringLiteral("@DIR/fleet.cf740") << 2 << QStringList{QStringLiteral("@DIR/fleet.cf740")};
        QTest::newRow("journal, server that does not answer")
            << listing << QStringLiteral("postgresql://bench@127.0.0.1:1/fleet") << 2
            << QStringList{QStringLiteral("postgresql://bench@127.0.0.1:1/fleet")};
    }

    // What is wrong with a journal location is said with the location as given; the database
    // layer's own warnings never reach the terminal.
    void journalLocationMessages()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, journal);
        QFETCH(int, exitCode);
        QFETCH(QStringList, said);
        journal.replace(QLatin1String("@DIR"), m_dir->path());
        if (journal.endsWith(QLatin1String("/null")) &&
            ::mknod(QFile::encodeName(journal).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("no device node can be made here");
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035645621"));
        QVERIFY(tracker);
        // A reference, since the replacement is done in place. An argument that contains neither
        // mark is left unchanged, so the short listing command goes through the same loop.
        for (QString& arg : args) {
            arg.replace(QStringLiteral("@FILE"), m_config);
            arg.replace(QStringLiteral("@PORT"), tracker->privatePortPath());
        }
        const CliRun result = run(args << QStringLiteral("--journal") << journal);
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.out + result.err));
        // Taken by value because replace changes the string, and `said` should stay as fetched.
        // The expected text gets the same folder as the location, so the message must show the
        // location as the user gave it.
        for (QString text : said)
            QVERIFY2(result.err.contains(text.replace(QLatin1String("@DIR"), m_dir->path())), qPrintable(result.err));
        // Both are parts of messages Qt's own SQL classes print: "QSql" opens their class names,
        // and "still in use" is the warning given when a connection is removed while an object
        // still uses it.
        QVERIFY2(!result.err.contains(QLatin1String("QSql")) && !result.err.contains(QLatin1String("still in use")),
                 qPrintable(result.err));
        QVERIFY2(tracker->receivedLines().isEmpty(), qPrintable(tracker->receivedLines().join(QLatin1Char('\n'))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("null-journal"))));
    }

    void sinceMustParseWhole_data()
    {
        QTest::addColumn<QString>("since");
        QTest::addColumn<int>("exitCode");
        // Two rows that are accepted and four that are not. The refused ones all begin with a
        // valid date, so a parser that stopped after the date would let them through.
        QTest::newRow("date") << QStringLiteral("2026-12-18") << 0;
        QTest::newRow("date and time") << QStringLiteral("2026-12-18T08:00") << 0;
        QTest::newRow("hour 25") << QStringLiteral("2026-12-18T25:00") << 1;
        QTest::newRow("minute 99") << QStringLiteral("2026-12-18T00:99") << 1;
        QTest::newRow("garbage after the date") << QStringLiteral("2026-12-18Tgarbage") << 1;
        QTest::newRow("garbage without a T") << QStringLiteral("2026-12-18 and later") << 1;
    }

    // A time that does not parse is refused, not cut back to the date before it.
    void sinceMustParseWhole()
    {
        QFETCH(QString, since);
        QFETCH(int, exitCode);
        const QString journal = path(QStringLiteral("journal.sqlite"));
        {
            Journal made;
            ZR_VERIFY_OK(made.open(journal));
            JournalEntry entry;
            entry.time = QDateTime(QDate(2026, 12, 18), QTime(12, 0), Qt::UTC);
            entry.imei = QStringLiteral("356938035640000");
            entry.result = QStringLiteral("ok");
            ZR_VERIFY_OK(made.append(entry));
        }
        const CliRun listed = run({QStringLiteral("journal"), QStringLiteral("--journal"), journal,
                                   QStringLiteral("--since"), since, QStringLiteral("--csv")});
        QVERIFY2(listed.exitCode == exitCode, qPrintable(listed.out + listed.err));
        if (exitCode == 0)
            QVERIFY2(listed.out.contains(QLatin1String("356938035640000")), qPrintable(listed.out));
        else
            QVERIFY2(listed.err.contains(since) && listed.out.isEmpty(), qPrintable(listed.out + listed.err));
    }

    void fileChecksBeforeAnyPort_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("problem");
        // Two commands times three problems give six rows. The test method turns the problem's
        // words into a change to the document, so the texts here and there must agree.
        for (const QString& command : {QStringLiteral("write"), QStringLiteral("provision")}) {
            for (const QString& problem :
                 {QStringLiteral("duplicated id"), QStringLiteral("malformed id"), QStringLiteral("invalid value")})
                QTest::addRow("%s, %s", qPrintable(command), qPrintable(problem)) << command << problem;
        }
    }

    // A file that fails write's checks is refused by provision as by write, before any port is opened.
    void fileChecksBeforeAnyPort()
    {
        QFETCH(QString, command);
        QFETCH(QString, problem);
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035644441"));
        QVERIFY(tracker);
        ConfigDocument document;
        QVERIFY(ConfigFileReader::readFile(m_config, document).ok());
        // Borrowed pointers into the document's tree. They stay valid because the document
        // outlives them and the changes below only set attributes.
        std::vector<ConfigElement*> params;
        visitInDocumentOrder(document.rootElement(), [&params](ConfigElement* e) {
            if (e->hasAttribute(QStringLiteral("param_num")))
                params.push_back(e);
        });
        QVERIFY(params.size() > 2);
        const QString paramNum = QStringLiteral("param_num");
        if (problem == QLatin1String("duplicated id")) {
            // The second parameter takes over the first one's id, which leaves two elements with
            // the same id in the file.
            params[1]->setAttribute(paramNum, params[0]->attribute(paramNum));
        } else if (problem == QLatin1String("malformed id")) {
            params[1]->setAttribute(paramNum, QStringLiteral("02 4"));
        } else {
            // Looks for the first parameter whose own rule turns the text down. A parameter that
            // accepts text would not make the file invalid, so a fixed index would depend on what
            // the template happens to hold.
            const auto invalid = std::find_if(params.cbegin(), params.cend(), [](const ConfigElement* e) {
                return !validateParamValue(e, QStringLiteral("not a number"));
            });
            QVERIFY(invalid != params.cend());
            (*invalid)->setAttribute(QStringLiteral("param_value"), QStringLiteral("not a number"));
        }
        const QString file = path(QStringLiteral("bad.cf740"));
        // The writer has to accept the broken document, as the refusal is expected from the
        // command and not from here. The second file leaves m_config valid.
        QVERIFY(ConfigFileWriter::writeFile(document, file).ok());

        const QString port = tracker->privatePortPath();
        const CliRun result = command == QLatin1String("write")
                                  ? run({command, QStringLiteral("--port"), port, file})
                                  : run({command, QStringLiteral("--ports"), port, QStringLiteral("--config"), file});
        // 3 stands for contents that fail the checks, where an option that cannot be used gives 1.
        // The message must name the file, and the tracker must have received nothing.
        QVERIFY2(result.exitCode == 3, qPrintable(result.out + result.err));
        QVERIFY2(result.err.contains(QStringLiteral("bad.cf740")), qPrintable(result.err));
        QVERIFY2(tracker->receivedLines().isEmpty(), qPrintable(tracker->receivedLines().join(QLatin1Char('\n'))));
    }

    // The report is written over as the run goes: it must not be the file the run is made of.
    void reportNeverReplacesTheConfigurationOrTheJournal_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("said");
        QTest::newRow("the configuration file") << QStringLiteral("fleet.cf740") << QStringLiteral("configuration");
        QTest::newRow("the journal") << QStringLiteral("journal.sqlite") << QStringLiteral("journal");
    }

    void reportNeverReplacesTheConfigurationOrTheJournal()
    {
        QFETCH(QString, report);
        QFETCH(QString, said);
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035645581"));
        QVERIFY(tracker);
        const QString journal = path(QStringLiteral("journal.sqlite"));
        {
            // Both possible targets have to exist before their bytes are taken. init made the
            // configuration file; this makes the journal and closes it again at the end of the
            // block.
            Journal made;
            ZR_VERIFY_OK(made.open(journal));
        }
        const QString target = path(report);
        QFile before(target);
        QVERIFY(before.open(QIODevice::ReadOnly));
        // The earlier contents are kept to prove afterwards that the refusal left the file
        // unchanged. Checking the exit code alone would miss a file that was emptied before the
        // refusal.
        const QByteArray bytes = before.readAll();
        before.close();
        // Named another way than --config and --journal are: through the folder's link.
        const QString linkedFolder = path(QStringLiteral("here"));
        // The link stands in the folder and leads back to that folder, so "here/fleet.cf740" and
        // the path given to --config are different texts for one file. A comparison of names alone
        // would not notice.
        QVERIFY(QFile::link(m_dir->path(), linkedFolder));
        const CliRun result = run({QStringLiteral("provision"), QStringLiteral("--ports"), tracker->portPath(),
                                   QStringLiteral("--config"), m_config, QStringLiteral("--journal"), journal,
                                   QStringLiteral("--report"), QDir(linkedFolder).filePath(report)});
        // Refused as a mistake in the options, before any port is opened. `said` tells which of
        // the two files the report would have written over.
        QVERIFY2(result.exitCode == 1, qPrintable(result.out + result.err));
        QVERIFY2(result.err.contains(said), qPrintable(result.err));
        QVERIFY(before.open(QIODevice::ReadOnly));
        QCOMPARE(before.readAll(), bytes);
        QVERIFY2(tracker->receivedLines().isEmpty(), qPrintable(tracker->receivedLines().join(QLatin1Char('\n'))));
    }

    // A report into a FIFO, a device or standard output is written into as the round goes, never
    // replaced by a file of that name: header first, then each row once.
    void reportIntoAStream_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("fifo") << QStringLiteral("fifo");
        QTest::newRow("character device") << QStringLiteral("device");
        QTest::newRow("dash for standard output") << QStringLiteral("-");
        QTest::newRow("/dev/stdout") << QStringLiteral("/dev/stdout");
    }

    void reportIntoAStream()
    {
        // `target` stays the kind of the row, while `report` becomes the name passed to the
        // program. For the last two rows they are the same text.
        QFETCH(QString, target);
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035645591"));
        QVERIFY(tracker);
        QString report = target;
        int reader = -1;
        if (target == QLatin1String("fifo")) {
            report = path(QStringLiteral("report.fifo"));
            // Mode 0600 leaves the pipe to the current user. Opening a FIFO for writing waits
            // until somebody reads it, so the order of the two opens below decides whether the
            // child could get stuck.
            QVERIFY(::mkfifo(QFile::encodeName(report).constData(), 0600) == 0);
            // A reader first, so that the report's open does not wait; the report fits the pipe.
            reader = ::open(QFile::encodeName(report).constData(), O_RDONLY | O_NONBLOCK);
            QVERIFY(reader >= 0);
        } else if (target == QLatin1String("device")) {
            report = path(QStringLiteral("null"));
            // The same device as /dev/null, made here so that a failure cannot harm the system's own.
            if (::mknod(QFile::encodeName(report).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("no device node can be made here");
        }
        // Standard output goes to a file, which a report "into" it must not replace.
        const QString out = path(QStringLiteral("out.txt"));
        {
            // The file must exist before the child starts, so that its inode can be noted. Setting
            // it as standard output then opens this same file.
            QFile made(out);
            QVERIFY(made.open(QIODevice::WriteOnly));
        }
        struct stat before = {};
        QVERIFY(::stat(QFile::encodeName(out).constData(), &before) == 0);
        QProcess process;
        process.setStandardOutputFile(out);
        start(process, {QStringLiteral("provision"), QStringLiteral("--ports"), tracker->privatePortPath(),
                        QStringLiteral("--config"), m_config, QStringLiteral("--report"), report,
                        QStringLiteral("--journal"), path(QStringLiteral("journal.sqlite"))});
        QVERIFY(test::waitForExit(process, 60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, qPrintable(err));
        QCOMPARE(valuesOf(*tracker, idsOf(m_fileValues)), m_fileValues);

        struct stat after = {};
        QVERIFY(::stat(QFile::encodeName(out).constData(), &after) == 0);
        // Equal inode numbers mean that the program wrote into the open file. Writing a new file
        // and renaming it over the name would give the right text under another inode, and a
        // redirection held by a shell would be left with the old one.
        QVERIFY2(after.st_ino == before.st_ino, "standard output's file was replaced");
        QFile written(out);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString stdoutText = QString::fromUtf8(written.readAll());
        QString csv;
        struct stat info = {};
        // lstat looks at the name itself and does not follow a link, so the type checks below
        // apply to what stands there now. The two standard-output rows have no node to look at;
        // for them it is enough that no file named "-" came into being.
        if (target == QLatin1String("fifo") || target == QLatin1String("device"))
            QVERIFY(::lstat(QFile::encodeName(report).constData(), &info) == 0);
        else
            QVERIFY2(!QFileInfo::exists(report) || report.startsWith(QLatin1String("/dev/")), "- was made a file");
        if (target == QLatin1String("fifo")) {
            QVERIFY2(S_ISFIFO(info.st_mode), "the FIFO was replaced");
            // The report was held in the pipe while the child ran, since nobody read from it until
            // now. One read of 65536 bytes, the usual capacity of a pipe on Linux, takes all of
            // it. A failed read gives -1, which the max turns into 0 and so into an empty text.
            QByteArray received(65536, '\0');
            const ssize_t n = ::read(reader, received.data(), received.size());
            ::close(reader);
            csv = QString::fromUtf8(received.left(int(std::max<ssize_t>(n, 0))));
        } else if (target == QLatin1String("device")) {
            QVERIFY2(S_ISCHR(info.st_mode), "the device node was replaced");
        } else {
            // Standard output carries the report alone; the table goes to stderr.
            csv = stdoutText;
            QVERIFY2(err.contains(QStringLiteral(" ok ")), qPrintable(err));
        }
        // With QDir::Files alone, Qt lists ordinary files and leaves out pipes and device nodes.
        // The FIFO and the node therefore do not show up here, and anything that does is a
        // temporary or replacement file left over from the report.
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*report*"), QStringLiteral("null*")}, QDir::Files),
                 QStringList());
        // What is written to this device is discarded, so there is no text to parse. The row ends
        // with the checks on the node itself.
        if (target == QLatin1String("device"))
            return;
        const QList<QStringList> records = csvRecords(csv);
        // A header and one row. A report rewritten from the start at each step would leave
        // repeated headers in a stream, as a stream cannot be wound back.
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].join(QLatin1Char(',')),
                 QStringLiteral("port,imei,model,firmware,result,failed_ids,backup,seconds"));
        QCOMPARE(records[1].value(0), tracker->privatePortPath());
        QCOMPARE(records[1].value(4), QStringLiteral("ok"));
    }

    void duplicatePortRefused_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<QString>("said");
        QTest::newRow("the same name twice") << false << QStringLiteral("named twice");
        // A by-id link and its terminal: two workers would interleave their lines on one device.
        QTest::newRow("a link and the terminal it leads to") << true << QStringLiteral("one device");
    }

    void duplicatePortRefused()
    {
        QFETCH(bool, throughLink);
        QFETCH(QString, said);
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035645571"));
        QVERIFY(tracker);
        // In the first row both names are this same text. In the second the link is a different
        // name for it, so the program has to resolve the names to find the clash, and says so in
        // other words.
        QString second = tracker->portPath();
        if (throughLink) {
            second = path(QStringLiteral("by-id-link"));
            QVERIFY(QFile::link(tracker->portPath(), second));
        }
        const CliRun result =
            run({QStringLiteral("provision"), QStringLiteral("--ports"),
                 tracker->portPath() + QLatin1Char(',') + second, QStringLiteral("--config"), m_config});
        QVERIFY2(result.exitCode == 1, qPrintable(result.out + result.err));
        QVERIFY2(result.err.contains(said), qPrintable(result.err));
        QVERIFY2(tracker->receivedLines().isEmpty(), qPrintable(tracker->receivedLines().join(QLatin1Char('\n'))));
    }

    void secondProvisioningOfAPortRefused_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("by the same name") << false;
        QTest::newRow("by another name of the device") << true;
    }

    // Two provisionings of one port would interleave their commands on the line: the second is refused.
    void secondProvisioningOfAPortRefused()
    {
        QFETCH(bool, throughLink);
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035645561"));
        QVERIFY(tracker);
        const QString port = tracker->privatePortPath();
        QString secondPort = port;
        if (throughLink) {
            secondPort = path(QStringLiteral("another-name"));
            QVERIFY(QFile::link(port, secondPort));
        }
        QProcess first;
        // Station mode keeps the process running after a tracker is finished, so the first
        // provisioning still holds the port when the second begins. A poll value of 100 keeps the
        // waits short.
        start(first, {QStringLiteral("provision"), QStringLiteral("--station"), QStringLiteral("--poll"),
                      QStringLiteral("100"), QStringLiteral("--ports"), port, QStringLiteral("--config"), m_config});
        QString out;
        QString err;
        // Collected as it arrives, because the polling checks look at the text gathered so far.
        // The same handlers serve the failure messages, which print all that the child has said.
        connect(&first, &QProcess::readyReadStandardOutput, &first,
                [&] { out += QString::fromUtf8(first.readAllStandardOutput()); });
        connect(&first, &QProcess::readyReadStandardError, &first,
                [&] { err += QString::fromUtf8(first.readAllStandardError()); });
        // The first result proves that the station has its hold on the port and has finished with
        // the tracker. Starting the second run earlier would make it a matter of chance which of
        // the two comes first.
        QTRY_VERIFY2_WITH_TIMEOUT(out.count(QStringLiteral(" ok ")) == 1, qPrintable(out + err), 30000);

        const CliRun second = run(
            {QStringLiteral("provision"), QStringLiteral("--ports"), secondPort, QStringLiteral("--config"), m_config});
        QVERIFY2(second.exitCode == 2, qPrintable(second.out + second.err));
        QVERIFY2(second.err.contains(QStringLiteral("another provisioning")), qPrintable(second.err));
        // A station is ended by SIGTERM in the ordinary way, so stopping it while idle has to give
        // 0.
        first.terminate();
        QVERIFY(test::waitForExit(first, 10000));
        QCOMPARE(first.exitCode(), 0);
    }

    // A provisioning that ends without tidying up (killed, power lost) leaves its lock file behind,
    // naming its process. Once that number belongs to another running program of the same name,
    // as process numbers are handed out again, the port must not stay refused.
    void leftoverLockDoesNotRefuseThePort()
    {
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035645541"));
        QVERIFY(tracker);
        const QString port = tracker->portPath();
        // Asks the program's own class for the place of the lock, so the test writes the file
        // where the run will look for it.
        const QString lockPath = cli::PortLock::pathOf(port);
        // The leftover names a process that is running under the name it gives: this one.
        QByteArray leftover;
        {
            // QLockFile writes the number and the name of the current process into the file. The
            // bytes are copied while the lock is held, because releasing it at the end of the
            // block removes the file.
            QLockFile lock(lockPath);
            QVERIFY(lock.tryLock(0));
            QFile held(lockPath);
            QVERIFY(held.open(QIODevice::ReadOnly));
            leftover = held.readAll();
        }
        QFile file(lockPath);
        // Puts the same bytes back without holding any lock: the file names a running process, yet
        // nobody holds the port. A check that trusted the contents alone would refuse the port
        // here.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(leftover), leftover.size());
        file.close();

        const CliRun result =
            run({QStringLiteral("provision"), QStringLiteral("--ports"), port, QStringLiteral("--config"), m_config});
        // Removed before the checks, because a failed check returns at once and would leave the
        // file in place for later runs.
        QFile::remove(lockPath);
        QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
        QCOMPARE(valuesOf(*tracker, idsOf(m_fileValues)), m_fileValues);
    }

    void journalCsvKeepsOddValues_data()
    {
        QTest::addColumn<QString>("firmware");
        // Each text holds a character that ends or delimits a field or a record in CSV. The last
        // three cover both line-break characters alone and as a pair.
        QTest::newRow("comma") << QStringLiteral("7.40,12");
        QTest::newRow("quotes") << QStringLiteral("7.40 \"beta\"");
        QTest::newRow("line feed") << QStringLiteral("7.40\n12");
        QTest::newRow("carriage return") << QStringLiteral("7.40\r12");
        QTest::newRow("both") << QStringLiteral("7.40\r\n12");
    }

    // What a device or another station stored comes back as one field of one record.
    void journalCsvKeepsOddValues()
    {
        QFETCH(QString, firmware);
        const QString journal = path(QStringLiteral("journal.sqlite"));
        {
            Journal made;
            ZR_VERIFY_OK(made.open(journal));
            JournalEntry entry;
            entry.time = QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC);
            entry.station = QStringLiteral("bench-1");
            entry.port = QStringLiteral("/dev/ttyUSB0");
            entry.imei = QStringLiteral("356938035640000");
            entry.model = QStringLiteral("ZR740");
            entry.firmware = firmware;
            entry.result = QStringLiteral("ok");
            ZR_VERIFY_OK(made.append(entry));
        }
        const CliRun listed =
            run({QStringLiteral("journal"), QStringLiteral("--journal"), journal, QStringLiteral("--csv")});
        QVERIFY2(listed.exitCode == 0, qPrintable(listed.err));
        const QList<QStringList> records = csvRecords(listed.out);
        // An unquoted line break would split the row and give three records. An unquoted comma
        // would leave two records but one field more than the header has, which the next check
        // catches.
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[1].size(), records[0].size());
        // The column is found by its heading, so the check survives a change of column order. A
        // heading that is missing gives index -1, for which value returns an empty string, and the
        // comparison fails.
        QCOMPARE(records[1].value(records[0].indexOf(QStringLiteral("firmware"))), firmware);
        QCOMPARE(records[1].value(records[0].indexOf(QStringLiteral("result"))), QStringLiteral("ok"));
    }

    void csvDisarmsWhatASpreadsheetOrATerminalWouldActOn_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        // Each row names a column, the text stored in it and the text expected in the CSV. The
        // first four begin with =, @, + and - and get an apostrophe in front. The last holds two
        // control characters, which become \x1b and \x07, while the plain "[2J" between them stays
        // as it is.
        QTest::newRow("formula as configuration file")
            << QStringLiteral("config_file") << QStringLiteral("=HYPERLINK(\"http://x.example/\",\"open\").cflumo")
            << QStringLiteral("'=HYPERLINK(\"http://x.example/\",\"open\").cflumo");
        QTest::newRow("port starting with @")
            << QStringLiteral("port") << QStringLiteral("@SUM1") << QStringLiteral("'@SUM1");
        QTest::newRow("station starting with +")
            << QStringLiteral("station") << QStringLiteral("+1+2") << QStringLiteral("'+1+2");
        QTest::newRow("imei starting with -")
            << QStringLiteral("imei") << QStringLiteral("-2+3") << QStringLiteral("'-2+3");
        QTest::newRow("escape and bell from the device")
            << QStringLiteral("firmware") << QStringLiteral("7.40\x1b[2J\x07") << QStringLiteral("7.40\\x1b[2J\\x07");
    }

    // A field a spreadsheet would run as a formula starts with "'"; a control character a terminal
    // would act on is written as \xHH, as the table shows it.
    void csvDisarmsWhatASpreadsheetOrATerminalWouldActOn()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, written);
        const QString journal = path(QStringLiteral("journal.sqlite"));
        {
            Journal made;
            ZR_VERIFY_OK(made.open(journal));
            JournalEntry entry;
            entry.time = QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC);
            entry.station = QStringLiteral("bench-1");
            entry.port = QStringLiteral("/dev/ttyUSB0");
            entry.imei = QStringLiteral("356938035640000");
            entry.model = QStringLiteral("ZR740");
            entry.firmware = QStringLiteral("7.40");
            entry.configFile = QStringLiteral("fleet.cf740");
            entry.result = QStringLiteral("ok");
            // Starts from a harmless entry and replaces one field. The last branch takes any other
            // column name, which in the rows above is the firmware.
            if (column == QLatin1String("config_file"))
                entry.configFile = value;
            else if (column == QLatin1String("port"))
                entry.port = value;
            else if (column == QLatin1String("station"))
                entry.station = value;
            else if (column == QLatin1String("imei"))
                entry.imei = value;
            else
                entry.firmware = value;
            ZR_VERIFY_OK(made.append(entry));
        }
        const CliRun listed =
            run({QStringLiteral("journal"), QStringLiteral("--journal"), journal, QStringLiteral("--csv")});
        QVERIFY2(listed.exitCode == 0, qPrintable(listed.err));
        // Looks at the raw bytes and not at the decoded text, as the bytes are what a terminal
        // would receive.
        QVERIFY(!listed.outBytes.contains('\x1b') && !listed.outBytes.contains('\x07'));
        const QList<QStringList> records = csvRecords(listed.out);
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[1].value(records[0].indexOf(column)), written);
        // The neighbouring field shows that the changed text did not shift the columns. A plain
        // "ok" gets no apostrophe.
        QCOMPARE(records[1].value(records[0].indexOf(QStringLiteral("result"))), QStringLiteral("ok"));
    }

    // The report of a round, the same: a port named like a formula, holding escapes.
    void reportDisarmsWhatASpreadsheetOrATerminalWouldActOn()
    {
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035645601"));
        QVERIFY(tracker);
        const QString port = QStringLiteral("@SUM1\x1b[2J\x07");
        // The link gives a real tracker a name that starts with "@" and holds escapes. The port
        // must be passed as a relative name, since an absolute path would begin with "/" and not
        // be taken for a formula; that is why the child runs in the test's folder.
        QVERIFY(QFile::link(tracker->privatePortPath(), path(port)));
        const CliRun result =
            test::runCli(QStringLiteral(ZR_CLI_PATH),
                         {QStringLiteral("provision"), QStringLiteral("--ports"), port, QStringLiteral("--config"),
                          m_config, QStringLiteral("--report"), QStringLiteral("report.csv"),
                          QStringLiteral("--journal"), path(QStringLiteral("journal.sqlite"))},
                         environment(), m_dir->path());
        QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
        QFile report(path(QStringLiteral("report.csv")));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QByteArray bytes = report.readAll();
        QVERIFY2(!bytes.contains('\x1b') && !bytes.contains('\x07'), bytes.constData());
        // Parsed with the full CSV reader, because the port field may be quoted. The row is found
        // to be one record with its result still in column 4.
        const QList<QStringList> records = csvRecords(QString::fromUtf8(bytes));
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[1].value(0), QStringLiteral("'@SUM1\\x1b[2J\\x07"));
        QCOMPARE(records[1].value(4), QStringLiteral("ok"));
    }

    // Output to a reader that has ended (Ctrl+C through "| tee", a "| head"): the round goes on,
    // its journal rows and report are written, and the lost output gives exit code 2.
    void outputToAnEndedReader()
    {
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035645531"));
        QVERIFY(tracker);
        const QString journal = path(QStringLiteral("journal.sqlite"));
        QProcess process;
        // Runs in the child between fork and exec, where only simple system calls are allowed, so
        // it uses nothing of Qt. Closing the read end leaves the pipe without a reader. SIGPIPE is
        // set back to its default because an ignored signal would stay ignored across exec, and
        // the program would then not face the signal it has to deal with.
        process.setChildProcessModifier([] {
            // Standard output becomes a pipe nobody reads, and a write to it raises SIGPIPE as
            // under a shell.
            int ends[2];
            // 127 is the code shells use for a command that could not be run. It differs from the
            // 2 expected below, so a failed setup is not mistaken for the program's answer.
            if (::pipe(ends) != 0 || ::dup2(ends[1], STDOUT_FILENO) < 0)
                ::_exit(127);
            ::close(ends[0]);
            ::close(ends[1]);
            ::signal(SIGPIPE, SIG_DFL);
        });
        start(process, {QStringLiteral("provision"), QStringLiteral("--ports"), tracker->privatePortPath(),
                        QStringLiteral("--config"), m_config, QStringLiteral("--journal"), journal,
                        QStringLiteral("--report"), path(QStringLiteral("report.csv"))});
        QVERIFY(test::waitForExit(process, 60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // A process killed by SIGPIPE would be reported as a crash here. A normal exit shows that
        // the lost output did not end the round, and the code 2 that it was still reported.
        QVERIFY2(process.exitStatus() == QProcess::NormalExit, qPrintable(err));
        QVERIFY2(process.exitCode() == 2, qPrintable(err));
        QCOMPARE(valuesOf(*tracker, idsOf(m_fileValues)), m_fileValues);
        Journal rows;
        ZR_VERIFY_OK(rows.open(journal, Journal::Access::Read));
        const auto entries = rows.entries({});
        QVERIFY(entries.ok());
        // The journal and the report are both looked at, as each is written on a path of its own
        // and either could be cut off by the failing output.
        QCOMPARE(entries->size(), 1);
        QCOMPARE(entries->at(0).result, QStringLiteral("ok"));
        const QList<QStringList> report = reportRows(path(QStringLiteral("report.csv")));
        QCOMPARE(report.size(), 2);
        QCOMPARE(report[1].value(4), QStringLiteral("ok"));
    }

    // A station's worker that dies (killed, crashed) leaves its port unwatched: the station says
    // so as a port-error row, and the run does not end as a success.
    void stationWorkerThatDiesIsReported()
    {
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035645521"));
        QVERIFY(tracker);
        const QString port = tracker->privatePortPath();
        QProcess process;
        start(process, {QStringLiteral("provision"), QStringLiteral("--station"), QStringLiteral("--poll"),
                        QStringLiteral("100"), QStringLiteral("--ports"), port, QStringLiteral("--config"), m_config,
                        QStringLiteral("--report"), path(QStringLiteral("report.csv"))});
        QString out;
        QString err;
        connect(&process, &QProcess::readyReadStandardOutput, &process,
                [&] { out += QString::fromUtf8(process.readAllStandardOutput()); });
        connect(&process, &QProcess::readyReadStandardError, &process,
                [&] { err += QString::fromUtf8(process.readAllStandardError()); });
        // Waiting for the first result makes sure that the worker exists and is back to watching
        // the port, so the kill does not fall into a write.
        QTRY_VERIFY2_WITH_TIMEOUT(out.count(QStringLiteral(" ok ")) == 1, qPrintable(out + err), 30000);
        // One port means one worker. The station must be asked for its children while it runs, as
        // its own number is the key of the search.
        const QList<qint64> workers = childrenOf(process.processId());
        QCOMPARE(workers.size(), 1);
        // SIGKILL cannot be caught, so the worker gets no chance to report its own end and the
        // station has to notice it.
        QCOMPARE(::kill(pid_t(workers.first()), SIGKILL), 0);

        QVERIFY(test::waitForExit(process, 20000));
        QVERIFY2(process.exitCode() == 2, qPrintable(out + err));
        QVERIFY2(out.contains(QStringLiteral("port-error")), qPrintable(out + err));
        const QList<QStringList> rows = reportRows(path(QStringLiteral("report.csv")));
        // The header, the good row from before, and the row for the lost worker. The earlier
        // result must be kept and not replaced by the port error of the same port.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].value(4), QStringLiteral("ok"));
        QCOMPARE(rows[2].value(0), port);
        QCOMPARE(rows[2].value(4), QStringLiteral("port-error"));
    }

    // A station killed outright (SIGKILL, out of memory) takes its workers with it: none goes on
    // writing devices that nothing journals, nor holds its port from the next run.
    void stationKilledTakesItsWorkers()
    {
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035645511"));
        QVERIFY(tracker);
        const QString port = tracker->privatePortPath();
        QProcess process;
        start(process, {QStringLiteral("provision"), QStringLiteral("--station"), QStringLiteral("--poll"),
                        QStringLiteral("100"), QStringLiteral("--ports"), port, QStringLiteral("--config"), m_config});
        QString out;
        connect(&process, &QProcess::readyReadStandardOutput, &process,
                [&] { out += QString::fromUtf8(process.readAllStandardOutput()); });
        QTRY_VERIFY2_WITH_TIMEOUT(out.count(QStringLiteral(" ok ")) == 1, qPrintable(out), 30000);
        // The number is taken before the kill. Afterwards the worker gets another parent and could
        // not be found through the station any more.
        const QList<qint64> workers = childrenOf(process.processId());
        QCOMPARE(workers.size(), 1);
        process.kill();
        QVERIFY(test::waitForExit(process, 10000));

        // The worker is not a child of this process, so its end cannot be waited for and is polled
        // through /proc. Only then is the next run started, as the worker may hold the port until
        // it ends.
        QTRY_VERIFY_WITH_TIMEOUT(!running(workers.first()), 20000);
        const CliRun next =
            run({QStringLiteral("provision"), QStringLiteral("--ports"), port, QStringLiteral("--config"), m_config});
        // A success here means that the port's hold went with the worker and that no leftover
        // refuses the next run.
        QVERIFY2(next.exitCode == 0, qPrintable(next.out + next.err));
    }

    void refusedBeforeAnyPort_data()
    {
        // The codes in these rows follow one pattern: 1 for an option whose text cannot be used, 2
        // for a path that cannot be read or written, 3 for a file whose contents fail the checks.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        const QString file = QStringLiteral("@FILE");
        const QString port = QStringLiteral("@PORT");
        // "--backup-dir $DIR" with the variable unset still asks for a backup (and a report).
        QTest::newRow("write --backup-dir \"\"") << QStringList{QStringLiteral("write"),
                                                                QStringLiteral("--port"),
                                                                port,
                                                                QStringLiteral("--backup-dir"),
                                                                QString(),
                                                                file}
                                                 << 1 << QStringLiteral("--backup-dir");
        QTest::newRow("provision --backup-dir \"\"") << QStringList{QStringLiteral("provision"),
                                                                    QStringLiteral("--ports"),
                                                                    port,
                                                                    QStringLiteral("--config"),
                                                                    file,
                                                                    QStringLiteral("--backup-dir"),
                                                                    QString()}
                                                     << 1 << QStringLiteral("--backup-dir");
        QTest::newRow("provision --report \"\"") << QStringList{QStringLiteral("provision"),
                                                                QStringLiteral("--ports"),
                                                                port,
                                                                QStringLiteral("--config"),
                                                                file,
                                                                QStringLiteral("--report"),
                                                                QString()}
                                                 << 1 << QStringLiteral("--report");
        // Not every port's worker failing on it, each journaled as a port error.
        QTest::newRow("provision --retries x") << QStringList{QStringLiteral("provision"),
                                                              QStringLiteral("--ports"),
                                                              port,
                                                              QStringLiteral("--config"),
                                                              file,
                                                              QStringLiteral("--retries"),
                                                              QStringLiteral("x")}
                                               << 1 << QStringLiteral("--retries");
        // A round whose report cannot be written is not begun.
        QTest::newRow("provision --report in a missing folder")
            << QStringList{QStringLiteral("provision"),
                           QStringLiteral("--ports"),
                           port,
                           QStringLiteral("--config"),
                           file,
                           QStringLiteral("--report"),
                           QStringLiteral("@DIR/missing/report.csv")}
            << 2 << QStringLiteral("missing/report.csv");
        // Each unit's own values are checked whole against the file before any port is opened.
        for (const QString& command : {QStringLiteral("write"), QStringLiteral("provision")}) {
            // The two commands name port and file differently, so the base arguments are built
            // once per command. Each row below appends to its own copy, which keeps the options of
            // one row out of the next.
            QStringList args =
                command == QLatin1String("write")
                    ? QStringList{command, QStringLiteral("--port"), port, file}
                    : QStringList{command, QStringLiteral("--ports"), port, QStringLiteral("--config"), file};
            QTest::addRow("%s --unit-values with an unknown id and a bad IMEI", qPrintable(command))
                << (QStringList(args) << QStringLiteral("--unit-values") << QStringLiteral("@DIR/bad-units.csv")) << 3
                << QStringLiteral("bad-units.csv:1: FFFF");
            QTest::addRow("%s --unit-values \"\"", qPrintable(command))
                << (QStringList(args) << QStringLiteral("--unit-values") << QString()) << 1
                << QStringLiteral("--unit-values");
            QTest::addRow("%s --unit-values missing", qPrintable(command))
                << (QStringList(args) << QStringLiteral("--unit-values") << QStringLiteral("@DIR/none.csv")) << 2
                << QStringLiteral("none.csv");
        }
    }

    // Options that cannot be kept are refused before a device is touched or a row journaled.
    void refusedBeforeAnyPort()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035645501"));
        QVERIFY(tracker);
        for (QString& arg : args) {
            arg.replace(QStringLiteral("@FILE"), m_config);
            arg.replace(QStringLiteral("@PORT"), tracker->privatePortPath());
            arg.replace(QStringLiteral("@DIR"), m_dir->path());
        }
        QFile units(path(QStringLiteral("bad-units.csv")));
        QVERIFY(units.open(QIODevice::WriteOnly));
        units.write("imei,FFFF\n12345,1\n");
        units.close();
        const QString journal = path(QStringLiteral("journal.sqlite"));
        const CliRun result = run(args << QStringLiteral("--journal") << journal);
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.out + result.err));
        QVERIFY2(result.err.contains(said), qPrintable(result.err));
        QVERIFY2(tracker->receivedLines().isEmpty(), qPrintable(tracker->receivedLines().join(QLatin1Char('\n'))));
        // The journal is named on the command line but does not exist yet. Its absence afterwards
        // shows that the refusal came before the journal was opened, as opening it would have made
        // the file.
        QVERIFY(!QFileInfo::exists(journal));
    }

    // A station's link that leads to the next device moves the station's hold with it: a second
    // provisioning naming that device's own terminal would interleave its lines with the station's.
    void stationHoldsTheDeviceItsLinkLeadsTo()
    {
        VirtualTracker* first = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035645491"));
        VirtualTracker* second = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035645492"));
        QVERIFY(first && second);
        const QString port = path(QStringLiteral("bench-port"));
        // The station is given the link and not the terminal. Turning the link to another terminal
        // later stands for a cable moved to the next device while the port name stays the same.
        QVERIFY(QFile::link(first->portPath(), port));
        QProcess process;
        start(process, {QStringLiteral("provision"), QStringLiteral("--station"), QStringLiteral("--poll"),
                        QStringLiteral("100"), QStringLiteral("--ports"), port, QStringLiteral("--config"), m_config});
        QString out;
        QString err;
        connect(&process, &QProcess::readyReadStandardOutput, &process,
                [&] { out += QString::fromUtf8(process.readAllStandardOutput()); });
        connect(&process, &QProcess::readyReadStandardError, &process,
                [&] { err += QString::fromUtf8(process.readAllStandardError()); });
        QTRY_VERIFY2_WITH_TIMEOUT(out.count(QStringLiteral(" ok ")) == 1, qPrintable(out + err), 30000);
        first->unplug();
        // The old link is removed first because QFile::link does not replace an existing name. The
        // first tracker is unplugged before that, so the station sees it leave.
        QFile::remove(port);
        QVERIFY(QFile::link(second->portPath(), port));
        // The second result proves that the station has followed the link and now works on the
        // second tracker. The run below must meet a hold on that terminal, although the station
        // was never told its name.
        QTRY_VERIFY2_WITH_TIMEOUT(out.count(QStringLiteral(" ok ")) == 2, qPrintable(out + err), 30000);

        const CliRun other = run({QStringLiteral("provision"), QStringLiteral("--ports"), second->portPath(),
                                  QStringLiteral("--config"), m_config});
        QVERIFY2(other.exitCode == 2, qPrintable(other.out + other.err));
        QVERIFY2(other.err.contains(QStringLiteral("another provisioning")), qPrintable(other.err));
        process.terminate();
        QVERIFY(test::waitForExit(process, 10000));
        QCOMPARE(process.exitCode(), 0);
    }

    void stationProvisionsTheNextDevice()
    {
        VirtualTracker* first = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035645551"));
        VirtualTracker* second = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035645552"));
        QVERIFY(first && second);
        // The station's port: one path that leads to whichever device is plugged in.
        const QString port = path(QStringLiteral("bench-port"));
        QVERIFY(QFile::link(first->portPath(), port));

        QProcess process;
        start(process, {QStringLiteral("provision"), QStringLiteral("--station"), QStringLiteral("--poll"),
                        QStringLiteral("100"), QStringLiteral("--ports"), port, QStringLiteral("--config"), m_config,
                        QStringLiteral("--report"), path(QStringLiteral("report.csv"))});
        QString out;
        QString err;
        connect(&process, &QProcess::readyReadStandardOutput, &process,
                [&] { out += QString::fromUtf8(process.readAllStandardOutput()); });
        connect(&process, &QProcess::readyReadStandardError, &process,
                [&] { err += QString::fromUtf8(process.readAllStandardError()); });
        // The first tracker is checked while it is still in place, before the link is turned. A
        // station has no natural end, so progress is followed by counting results in its output.
        QTRY_VERIFY2_WITH_TIMEOUT(out.count(QStringLiteral(" ok ")) == 1, qPrintable(out + err), 30000);
        QCOMPARE(valuesOf(*first, idsOf(m_fileValues)), m_fileValues);

        first->unplug();
        QFile::remove(port);
        QVERIFY(QFile::link(second->portPath(), port));
        QTRY_VERIFY2_WITH_TIMEOUT(out.count(QStringLiteral(" ok ")) == 2, qPrintable(out + err), 30000);
        // Holding the file's values is what shows that the second result belongs to the second
        // tracker and is not the first one reported again.
        QCOMPARE(valuesOf(*second, idsOf(m_fileValues)), m_fileValues);

        process.terminate();
        QVERIFY(test::waitForExit(process, 10000));
        QCOMPARE(process.exitCode(), 0);
        const QList<QStringList> rows = reportRows(path(QStringLiteral("report.csv")));
        QCOMPARE(rows.size(), 3);
        // Rows can be addressed by number here, since the two trackers were plugged in one after
        // the other. The IMEI is the only thing that tells them apart, as the port is the same in
        // both rows.
        QCOMPARE(rows[1].value(1), QStringLiteral("356938035645551"));
        QCOMPARE(rows[2].value(1), QStringLiteral("356938035645552"));
    }

    // A write cut short (Ctrl+C, SIGTERM, the tracker pulled out) names every parameter of the file
    // the device did not confirm, whether it was asked without an answer or never sent, on the
    // terminal, in the journal and in the report.
    void interruptedWriteNamesEveryUnwrittenParameter_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("cut");
        // Two signals and a lost port for write, and one signal for provision. The `cut` texts are
        // compared by the test method, which treats anything but "unplug" and "SIGINT" as SIGTERM.
        QTest::newRow("write, Ctrl+C") << QStringLiteral("write") << QStringLiteral("SIGINT");
        QTest::newRow("write, SIGTERM") << QStringLiteral("write") << QStringLiteral("SIGTERM");
        QTest::newRow("write, the tracker pulled out") << QStringLiteral("write") << QStringLiteral("unplug");
        QTest::newRow("provision, SIGTERM") << QStringLiteral("provision") << QStringLiteral("SIGTERM");
    }

    void interruptedWriteNamesEveryUnwrittenParameter()
    {
        QFETCH(QString, command);
        QFETCH(QString, cut);
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035647701"));
        QVERIFY(tracker);
        // Slows the replies so that the cut falls well inside the write. With immediate replies
        // the run might be over before the fifth request has been noticed.
        tracker->setReplyLatencyMs(20);
        const QString journal = path(QStringLiteral("journal.sqlite"));
        const QString report = path(QStringLiteral("report.csv"));
        const QStringList args = command == QLatin1String("write") ? QStringList{command,
                                                                                 QStringLiteral("--port"),
                                                                                 tracker->privatePortPath(),
                                                                                 QStringLiteral("--journal"),
                                                                                 journal,
                                                                                 m_config}
                                                                   : QStringList{command,
                                                                                 QStringLiteral("--ports"),
                                                                                 tracker->privatePortPath(),
                                                                                 QStringLiteral("--config"),
                                                                                 m_config,
                                                                                 QStringLiteral("--journal"),
                                                                                 journal,
                                                                                 QStringLiteral("--report"),
                                                                                 report};
        QProcess process;
        start(process, args);
        // Five write requests show that writing is under way. The condition is polled, which lets
        // the event loop run and the tracker go on answering meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(tracker->receivedLines().filter(QStringLiteral("setparam")).size() >= 5, 20000);
        if (cut == QLatin1String("unplug"))
            tracker->unplug();
        else
            ::kill(pid_t(process.processId()), cut == QLatin1String("SIGINT") ? SIGINT : SIGTERM);
        QVERIFY(test::waitForExit(process, 60000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // A normal exit with a code other than 0 means that the program handled the interruption
        // itself and finished its records. A process ended directly by the signal would not count
        // as a normal exit.
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() != 0, qPrintable(err));

        const QStringList unwritten = unwrittenIds(*tracker);
        // Guards the test itself: if more than half of the values had been written, the cut would
        // have come too late to leave many parameters that were not even sent.
        QVERIFY(unwritten.size() > m_fileValues.size() / 2);
        const JournalEntry row = onlyJournalRow(journal);
        // An empty result is what onlyJournalRow gives when there is no single readable row, so
        // this separates a missing record from one that lacks ids.
        QVERIFY2(!row.result.isEmpty(), qPrintable(out.right(400) + err));
        QStringList reported;
        if (command == QLatin1String("provision")) {
            const QList<QStringList> rows = reportRows(report);
            QCOMPARE(rows.size(), 2);
            reported = rows[1].value(5).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
        // Checks in one direction: each unwritten id must be named. More ids may be named as well,
        // for a value can be stored in the tracker while its confirmation did not arrive in time.
        for (const QString& id : unwritten) {
            QVERIFY2(row.failedIds.contains(id), qPrintable(id + QStringLiteral(" not in the journal row")));
            if (command == QLatin1String("write"))
                QVERIFY2(out.contains(QStringLiteral("\n  ") + id + QLatin1Char(' ')),
                         qPrintable(id + QStringLiteral(" not named: ") + out.right(600)));
            else
                QVERIFY2(reported.contains(id), qPrintable(id + QStringLiteral(" not in the report")));
        }
    }

    // The terminal or the SSH session closed (SIGHUP) stops a write as Ctrl+C does: the record is
    // finished, as unconfirmed, before the program ends.
    void hangUpFinishesTheRecord_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("wholeGroup"); // the workers get the hang-up too, as from a terminal
        // As from a terminal, the station's children are signalled separately in the last row. The
        // record must be complete whether or not they receive the signal as well.
        QTest::newRow("write") << QStringLiteral("write") << false;
        QTest::newRow("provision") << QStringLiteral("provision") << false;
        QTest::newRow("provision and its workers") << QStringLiteral("provision") << true;
    }

    void hangUpFinishesTheRecord()
    {
        QFETCH(QString, command);
        QFETCH(bool, wholeGroup);
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035647711"));
        QVERIFY(tracker);
        tracker->setReplyLatencyMs(20);
        const QString journal = path(QStringLiteral("journal.sqlite"));
        const QString report = path(QStringLiteral("report.csv"));
        const QStringList args = command == QLatin1String("write") ? QStringList{command,
                                                                                 QStringLiteral("--port"),
                                                                                 tracker->privatePortPath(),
                                                                                 QStringLiteral("--journal"),
                                                                                 journal,
                                                                                 m_config}
                                                                   : QStringList{command,
                                                                                 QStringLiteral("--ports"),
                                                                                 tracker->privatePortPath(),
                                                                                 QStringLiteral("--config"),
                                                                                 m_config,
                                                                                 QStringLiteral("--journal"),
                                                                                 journal,
                                                                                 QStringLiteral("--report"),
                                                                                 report};
        QProcess process;
        start(process, args);
        QTRY_VERIFY_WITH_TIMEOUT(tracker->receivedLines().filter(QStringLiteral("setparam")).size() >= 5, 20000);
        // Listed before any signal is sent, because the children could not be found through a
        // parent that has ended.
        const QList<qint64> workers = childrenOf(process.processId());
        QCOMPARE(::kill(pid_t(process.processId()), SIGHUP), 0);
        if (wholeGroup)
            for (const qint64 worker : workers)
                ::kill(pid_t(worker), SIGHUP);
        QVERIFY(test::waitForExit(process, 60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitStatus() == QProcess::NormalExit, qPrintable(err));
        // 3 and "unconfirmed" together: the port was fine and the values sent were not all
        // confirmed. A lost tracker gives 2 and "port-error" instead.
        QVERIFY2(process.exitCode() == 3, qPrintable(err));
        QCOMPARE(onlyJournalRow(journal).result, QStringLiteral("unconfirmed"));
        if (command == QLatin1String("provision")) {
            const QList<QStringList> rows = reportRows(report);
            QCOMPARE(rows.size(), 2);
            QCOMPARE(rows[1].value(4), QStringLiteral("unconfirmed"));
        }
        // Shows that the write was really cut short. Had all the values arrived, an unconfirmed
        // record would say nothing about the hang-up.
        QVERIFY(unwrittenIds(*tracker).size() > 0);
    }

    // A tracker pulled out is a port error whichever step it was in: during the backup as during
    // the write.
    void lostTrackerIsAPortErrorInEveryStep_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("step"); // the request the tracker has been sent when pulled out
        QTest::newRow("write, backing up") << QStringLiteral("write") << QStringLiteral("getparam");
        QTest::newRow("write, writing") << QStringLiteral("write") << QStringLiteral("setparam");
        QTest::newRow("provision, backing up") << QStringLiteral("provision") << QStringLiteral("getparam");
        QTest::newRow("provision, writing") << QStringLiteral("provision") << QStringLiteral("setparam");
    }

    void lostTrackerIsAPortErrorInEveryStep()
    {
        QFETCH(QString, command);
        QFETCH(QString, step);
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035647721"));
        QVERIFY(tracker);
        // Pulls the tracker out at the first request of the given kind. With "getparam" this falls
        // into the backup, which comes before the write; with "setparam" the backup has been
        // completed by then. The zero timer lets the tracker finish handling the line first.
        connect(tracker, &VirtualTracker::lineReceived, tracker, [tracker, step](const QString& line) {
            if (line.startsWith(step))
                QTimer::singleShot(0, tracker, [tracker] { tracker->unplug(); });
        });
        const QString journal = path(QStringLiteral("journal.sqlite"));
        const QString backups = path(QStringLiteral("backups"));
        const QString report = path(QStringLiteral("report.csv"));
        const QStringList args = command == QLatin1String("write") ? QStringList{command,
                                                                                 QStringLiteral("--port"),
                                                                                 tracker->privatePortPath(),
                                                                                 QStringLiteral("--journal"),
                                                                                 journal,
                                                                                 QStringLiteral("--backup-dir"),
                                                                                 backups,
                                                                                 m_config}
                                                                   : QStringList{command,
                                                                                 QStringLiteral("--ports"),
                                                                                 tracker->privatePortPath(),
                                                                                 QStringLiteral("--config"),
                                                                                 m_config,
                                                                                 QStringLiteral("--journal"),
                                                                                 journal,
                                                                                 QStringLiteral("--backup-dir"),
                                                                                 backups,
                                                                                 QStringLiteral("--report"),
                                                                                 report};
        // Both commands ask for a backup, also in the rows that fail while writing. Without
        // --backup-dir there would be no reading step to interrupt.
        const CliRun result = run(args);
        QVERIFY2(result.exitCode == 2, qPrintable(result.out.right(600) + result.err));
        QCOMPARE(onlyJournalRow(journal).result, QStringLiteral("port-error"));
        // value is used for the row and for the field, so a missing row gives an empty text and a
        // failed comparison where an index would run past the end.
        if (command == QLatin1String("provision"))
            QCOMPARE(reportRows(report).value(1).value(4), QStringLiteral("port-error"));
    }

    // A station provisions a tracker that comes back (unplugged and plugged again) after anything
    // but ok; one that comes back after ok is said once and skipped. A tracker that gives no IMEI
    // is told apart from the last one by having been unplugged in between.
    void stationTakesBackATrackerThatCameBack_data()
    {
        QTest::addColumn<QString>("imei");
        QTest::newRow("with an IMEI") << QStringLiteral("356938035647731");
        QTest::newRow("without an IMEI") << QString();
    }

    void stationTakesBackATrackerThatCameBack()
    {
        QFETCH(QString, imei);
        // The IMEI may be empty. The rest of the test is the same up to the second return, where
        // the station can recognise a tracker only if it has an IMEI.
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), imei);
        QVERIFY(tracker);
        const QString port = path(QStringLiteral("bench-port"));
        // Taking the tracker out and starting it again may give it another terminal, so the link
        // is made anew from its current path. The link is missing for a moment in between, as a
        // port is when nothing is plugged in.
        const auto plugBackIn = [&] {
            tracker->unplug();
            QFile::remove(port);
            QVERIFY(tracker->start().ok());
            QVERIFY(QFile::link(tracker->portPath(), port));
        };
        QVERIFY(QFile::link(tracker->portPath(), port));
        // The first time the tracker keeps one value it confirmed: a mismatch.
        QString kept;
        for (const QString& item : m_fileValues)
            if (kept.isEmpty() &&
                tracker->value(item.section(QLatin1Char('='), 0, 0)) != item.section(QLatin1Char('='), 1))
                kept = item.section(QLatin1Char('='), 0, 0);
        // For this one id the tracker confirms the write and keeps the old value. It has to be an
        // id whose value differs from the file's, or keeping it would change nothing.
        tracker->setStaleWriteIds({kept});
        QProcess process;
        start(process, {QStringLiteral("provision"), QStringLiteral("--station"), QStringLiteral("--poll"),
                        QStringLiteral("100"), QStringLiteral("--ports"), port, QStringLiteral("--config"), m_config,
                        QStringLiteral("--report"), path(QStringLiteral("report.csv"))});
        QString out;
        QString err;
        connect(&process, &QProcess::readyReadStandardOutput, &process,
                [&] { out += QString::fromUtf8(process.readAllStandardOutput()); });
        connect(&process, &QProcess::readyReadStandardError, &process,
                [&] { err += QString::fromUtf8(process.readAllStandardError()); });
        // Reads the results from the report, which is written while the station runs, in the order
        // they came about. A comparison with the whole list catches a missing result as well as
        // one too many.
        const auto results = [&] {
            QStringList found;
            for (const QStringList& row : reportRows(path(QStringLiteral("report.csv"))).mid(1))
                found.append(row.value(4));
            return found;
        };
        // Some more looks at the port while the tracker stays plugged in.
        const auto afterLooks = [&](int looks) {
            // Each look at the port sends a getver, so the growth of this count is a measure of
            // how often the station has looked. Waiting for looks, and not for a time, keeps the
            // check valid on a slow machine: a tracker wrongly taken again would have had several
            // chances to show.
            const qsizetype seen = tracker->receivedLines().filter(QStringLiteral("getver")).size();
            QTRY_VERIFY_WITH_TIMEOUT(tracker->receivedLines().filter(QStringLiteral("getver")).size() >= seen + looks,
                                     20000);
        };

        QTRY_VERIFY2_WITH_TIMEOUT(results() == QStringList{QStringLiteral("mismatch")}, qPrintable(out + err), 60000);
        afterLooks(3);
        // The mismatch is not tried again while the tracker stays where it is. Unplugging is what
        // makes it count as having come back.
        QCOMPARE(results(), QStringList{QStringLiteral("mismatch")});

        // Cleared before the tracker returns, so that its second round can succeed. The values it
        // kept from the first round are still in it, apart from the one it held back.
        tracker->setStaleWriteIds({});
        plugBackIn();
        const QStringList again{QStringLiteral("mismatch"), QStringLiteral("ok")};
        QTRY_VERIFY2_WITH_TIMEOUT(results() == again, qPrintable(out + err), 60000);
        QCOMPARE(valuesOf(*tracker, idsOf(m_fileValues)), m_fileValues);
        afterLooks(3);
        QCOMPARE(results(), again);

        plugBackIn();
        if (imei.isEmpty()) {
            // Nothing tells it from another tracker without an IMEI: it is provisioned again.
            const QStringList third{QStringLiteral("mismatch"), QStringLiteral("ok"), QStringLiteral("ok")};
            QTRY_VERIFY2_WITH_TIMEOUT(results() == third, qPrintable(out + err), 60000);
            afterLooks(3);
            QCOMPARE(results(), third);
        } else {
            // The message goes to the error output and adds no row to the report, so the results
            // must still be the same two. It may appear once although the station goes on looking.
            QTRY_VERIFY2_WITH_TIMEOUT(err.contains(QStringLiteral("already provisioned, skipped")),
                                      qPrintable(out + err), 20000);
            afterLooks(3);
            QCOMPARE(err.count(QStringLiteral("already provisioned, skipped")), 1);
            QCOMPARE(results(), again);
        }
        process.terminate();
        QVERIFY(test::waitForExit(process, 10000));
    }

    // A station started before any tracker is plugged in waits: an empty port is no error, and
    // leaves no row.
    void stationWaitsForTheFirstTracker_data()
    {
        QTest::addColumn<QString>("bench");
        QTest::newRow("nothing at the port") << QStringLiteral("nothing");
        QTest::newRow("a port where nothing answers") << QStringLiteral("silent");
    }

    void stationWaitsForTheFirstTracker()
    {
        QFETCH(QString, bench);
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035647741"));
        QVERIFY(tracker);
        const QString port = path(QStringLiteral("bench-port"));
        if (bench == QLatin1String("silent")) {
            // The terminal exists and takes the requests, but nothing comes back, so the station
            // sees a port that opens and stays silent. In the other row the link points to a name
            // that does not exist, which a symbolic link is allowed to do.
            tracker->setRepliesLost(true);
            QVERIFY(QFile::link(tracker->portPath(), port));
        } else {
            QVERIFY(QFile::link(path(QStringLiteral("no-tracker-yet")), port));
        }
        const QString journal = path(QStringLiteral("journal.sqlite"));
        QProcess process;
        start(process,
              {QStringLiteral("provision"), QStringLiteral("--station"), QStringLiteral("--poll"),
               QStringLiteral("100"), QStringLiteral("--ports"), port, QStringLiteral("--config"), m_config,
               QStringLiteral("--journal"), journal, QStringLiteral("--report"), path(QStringLiteral("report.csv"))});
        QString out;
        QString err;
        connect(&process, &QProcess::readyReadStandardOutput, &process,
                [&] { out += QString::fromUtf8(process.readAllStandardOutput()); });
        connect(&process, &QProcess::readyReadStandardError, &process,
                [&] { err += QString::fromUtf8(process.readAllStandardError()); });
        if (bench == QLatin1String("silent")) {
            // Two looks at the port: the first round is over.
            QTRY_VERIFY_WITH_TIMEOUT(tracker->receivedLines().filter(QStringLiteral("getver")).size() >= 2, 30000);
            tracker->setRepliesLost(false);
            QTRY_VERIFY2_WITH_TIMEOUT(out.count(QStringLiteral(" ok ")) == 1, qPrintable(out + err), 60000);
        } else {
            // The worker holds the port's lock before its first look at the port, which ends before
            // it takes up a stop.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(cli::PortLock::pathOf(port)), 20000);
        }
        process.terminate();
        QVERIFY(test::waitForExit(process, 10000));
        QVERIFY2(!out.contains(QStringLiteral("port-error")), qPrintable(out + err));
        QVERIFY2(process.exitCode() == 0, qPrintable(out + err));
        const QList<QStringList> rows = reportRows(path(QStringLiteral("report.csv")));
        // Counts the header too: the silent tracker gives its one row once it answers, and the
        // port with nothing there leaves the header alone. The journal below is counted without a
        // header, hence 1 and 0.
        QCOMPARE(rows.size(), bench == QLatin1String("silent") ? 2 : 1);
        Journal kept;
        ZR_VERIFY_OK(kept.open(journal, Journal::Access::Read));
        const auto entries = kept.entries({});
        QVERIFY(entries.ok());
        QCOMPARE(entries->size(), bench == QLatin1String("silent") ? 1 : 0);
    }

    // Each unit gets the file with its own row over it; a unit without a row is not written.
    void provisionWithUnitValues()
    {
        const QString withRow = QStringLiteral("356938035646001");
        const QString emptyRow = QStringLiteral("356938035646002");
        const QString withoutRow = QStringLiteral("356938035646003");
        QStringList ports;
        // The order fixes the places in m_trackers: 0 has a row with a value, 1 has a row with an
        // empty cell, 2 has no row at all. The checks further down use these indexes.
        for (const QString& imei : {withRow, emptyRow, withoutRow}) {
            VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), imei);
            QVERIFY(tracker);
            ports.append(tracker->privatePortPath());
        }
        const auto [id, value] = unitValue();
        QVERIFY(!id.isEmpty());
        const QString units = path(QStringLiteral("units.csv"));
        // With id 5 and value 3 the file reads "imei,5", then the first IMEI with "3" in quotes,
        // then the second IMEI with nothing after the comma. It covers a quoted cell and an empty
        // one; the third unit is left out.
        writeText(units, QStringLiteral("imei,%1\n%2,\"%3\"\n%4,\n").arg(id, withRow, value, emptyRow));
        const QString before = m_trackers[2]->value(id);
        const QString journal = path(QStringLiteral("journal.sqlite"));
        const QString report = path(QStringLiteral("report.csv"));
        const CliRun result = run({QStringLiteral("provision"), QStringLiteral("--ports"), ports.join(QLatin1Char(',')),
                                   QStringLiteral("--config"), m_config, QStringLiteral("--unit-values"), units,
                                   QStringLiteral("--backup-dir"), path(QStringLiteral("backups")),
                                   QStringLiteral("--report"), report, QStringLiteral("--journal"), journal});
        // Two units are written and one is refused, and the round as a whole returns 3. Trackers
        // with a row are not held back by the one without.
        QVERIFY2(result.exitCode == 3, qPrintable(result.out + result.err));
        QVERIFY2(result.err.contains(QStringLiteral("no-unit-values")), qPrintable(result.err));

        QHash<QString, QString> resultOf;
        for (const QStringList& row : reportRows(report).mid(1))
            resultOf.insert(row.value(1), row.value(4));
        QCOMPARE(resultOf.value(withRow), QStringLiteral("ok"));
        QCOMPARE(resultOf.value(emptyRow), QStringLiteral("ok"));
        QCOMPARE(resultOf.value(withoutRow), QStringLiteral("no-unit-values"));
        QCOMPARE(m_trackers[0]->value(id), value);
        // An empty cell means that the file's own value is used, not that the parameter is made
        // empty.
        QCOMPARE(m_trackers[1]->value(id), fileValue(id));
        QCOMPARE(m_trackers[2]->value(id), before);
        QVERIFY(m_trackers[2]->receivedLines().filter(QStringLiteral("setparam")).isEmpty());

        // The journal keeps the checksum of each unit's own configuration.
        Journal kept;
        ZR_VERIFY_OK(kept.open(journal, Journal::Access::Read));
        const auto entries = kept.entries({});
        QVERIFY(entries.ok());
        QCOMPARE(entries->size(), 3);
        const QString fileSha = sha256OfFile(m_config);
        for (const JournalEntry& e : *entries) {
            if (e.imei == withRow) {
                // The expected checksum is worked out again from the same two files. It must
                // differ from the file's own, since the unit's value replaced one in it; for the
                // unit with an empty cell nothing was replaced, and the two are equal.
                QCOMPARE(e.configSha256, ownSha(units, withRow));
                QVERIFY(e.configSha256 != fileSha);
            } else if (e.imei == emptyRow) {
                QCOMPARE(e.configSha256, fileSha);
            } else {
                QCOMPARE(e.result, QStringLiteral("no-unit-values"));
            }
        }
    }

    void writeWithUnitValues_data()
    {
        QTest::addColumn<bool>("hasRow");
        QTest::newRow("the unit's row") << true;
        QTest::newRow("no row for the unit") << false;
    }

    void writeWithUnitValues()
    {
        QFETCH(bool, hasRow);
        const QString imei = QStringLiteral("356938035647001");
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), imei);
        QVERIFY(tracker);
        const auto [id, value] = unitValue();
        QVERIFY(!id.isEmpty());
        const QString units = path(QStringLiteral("units.csv"));
        // Without a row for this unit the file still has one, for another IMEI. The command
        // therefore finds usable contents and has to refuse because of the missing row, not
        // because of an empty file.
        writeText(units,
                  QStringLiteral("imei,%1\n%2,%3\n").arg(id, hasRow ? imei : QStringLiteral("356938035647999"), value));
        const QString before = tracker->value(id);
        const QString journal = path(QStringLiteral("journal.sqlite"));
        const CliRun result = run({QStringLiteral("write"), QStringLiteral("--port"), tracker->privatePortPath(),
                                   QStringLiteral("--unit-values"), units, QStringLiteral("--verify"),
                                   QStringLiteral("--journal"), journal, m_config});
        // Both outcomes leave exactly one journal row, so it is read before the branch. A refused
        // unit is recorded with its IMEI, which shows that the tracker had been identified by
        // then.
        const JournalEntry row = onlyJournalRow(journal);
        if (hasRow) {
            QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
            QCOMPARE(tracker->value(id), value);
            QCOMPARE(row.result, QStringLiteral("ok"));
            QCOMPARE(row.configSha256, ownSha(units, imei));
        } else {
            QVERIFY2(result.exitCode == 3, qPrintable(result.out + result.err));
            QVERIFY2(result.err.contains(QStringLiteral("no-unit-values")), qPrintable(result.err));
            QCOMPARE(tracker->value(id), before);
            QVERIFY(tracker->receivedLines().filter(QStringLiteral("setparam")).isEmpty());
            QCOMPARE(row.result, QStringLiteral("no-unit-values"));
            QCOMPARE(row.imei, imei);
        }
    }

private:
    // A whole-number parameter of the file and a value of its range other than the file's (and
    // other than the trackers' own, which vary).
    std::pair<QString, QString> unitValue() const
    {
        ConfigDocument document;
        if (!ConfigFileReader::readFile(m_config, document).ok())
            return {};
        std::pair<QString, QString> found;
        // The walk stops when the function returns false. It passes over elements without an id,
        // text parameters, those that already have the value 3 and those whose rule does not allow
        // it, so the first one left is changed by a unit row and still valid.
        visitInDocumentOrder(document.rootElement(), [&](const ConfigElement* e) {
            const QString value = QStringLiteral("3");
            if (!e->hasAttribute(QStringLiteral("param_num")) ||
                e->attribute(QStringLiteral("param_type")) == QLatin1String("string") ||
                e->attribute(QStringLiteral("param_value")) == value || !validateParamValue(e, value))
                return true;
            found = {e->attribute(QStringLiteral("param_num")), value};
            return false;
        });
        // Stays a pair of empty strings if no parameter fits. The callers test the id for being
        // empty before they build a units file from it.
        return found;
    }

    QString fileValue(const QString& id) const
    {
        for (const QString& item : m_fileValues)
            if (item.section(QLatin1Char('='), 0, 0) == id)
                return item.section(QLatin1Char('='), 1);
        // The empty result stands both for an id that is not in the file and for one whose value
        // is empty, so callers pass ids they have taken from the file.
        return {};
    }

    // Replaces what the file held before. The file is closed when the function returns, so the
    // text is complete on disk before a child process is started to read it.
    static void writeText(const QString& file, const QString& text)
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
    }

    // The checksum of the unit's own configuration: the file with its row over it, as written.
    QString ownSha(const QString& units, const QString& imei) const
    {
        ConfigDocument document;
        if (!ConfigFileReader::readFile(m_config, document).ok())
            return {};
        // The document is passed in because the ids in the header are matched against it. It must
        // be the unchanged file at this point; the unit's row is put over it only afterwards.
        const Result<session::UnitValues> values = session::UnitValues::load(units, document);
        if (!values)
            return {};
        // Changes the document in place, so the checksum has to be taken after it. When either
        // file cannot be loaded the function returns an empty string, which no checksum equals.
        values->applyTo(imei, document);
        return session::UnitRound::sha256Of(document);
    }
};

// Supplies main with a QCoreApplication: the trackers, timers and child processes need an event
// loop, but no display. The include after it is needed because a class with Q_OBJECT is defined in
// this source file, so its generated code has to be compiled along with it.
QTEST_GUILESS_MAIN(TestProvision)
#include "tst_provision.moc"
