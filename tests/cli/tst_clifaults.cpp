// The command line under bad input: odd output targets, reads that do not complete, files with
// broken ids or values, devices that keep other values or do not answer at all.

#include "CliProcess.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileReader.h"
#include "document/ConfigFileWriter.h"
#include "document/DeviceCatalogue.h"
#include "document/ValueValidation.h"
#include "sim/VirtualTracker.h"
#include "support/VerifyOutcome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace zr;
using test::CliRun;

namespace {

// The tests damage or compare these two attributes. Having kNum is what makes an element a
// parameter for params().
const QString kValue = QStringLiteral("param_value");
const QString kNum = QStringLiteral("param_num");

// Collects the elements that carry an id attribute, in the order visitInDocumentOrder() reaches
// them. The tests rely on this order: at(2) and at(5) pick the same two parameters in two
// documents loaded from the same template. The list holds plain pointers into the document, so it
// may be used only while that document lives and is not cleared or loaded again.
QList<ConfigElement*> params(const ConfigDocument& document)
{
    QList<ConfigElement*> found;
    visitInDocumentOrder(document.rootElement(), [&found](ConfigElement* e) {
        if (e->hasAttribute(kNum))
            found.append(e);
    });
    return found;
}

// The first whole-number parameter with numeric limits.
ConfigElement* firstBoundedInt(const ConfigDocument& document)
{
    // toLongLong() clears its flag for empty text and for anything that is not a decimal number,
    // so a parameter missing either limit is passed over. Both limits are needed because callers
    // derive values from them, such as the maximum plus one.
    for (ConfigElement* e : params(document)) {
        bool minOk = false;
        bool maxOk = false;
        e->attribute(QStringLiteral("param_min")).toLongLong(&minOk);
        e->attribute(QStringLiteral("param_max")).toLongLong(&maxOk);
        if (minOk && maxOk && e->attribute(QStringLiteral("param_type")) != QLatin1String("string"))
            return e;
    }
    return nullptr;
}

// Returns null when the document has no parameter of type "string". The tests use such a parameter
// for values that are plain text, so that the type of the value does not stand in the way of what
// they check.
ConfigElement* firstString(const ConfigDocument& document)
{
    for (ConfigElement* e : params(document))
        if (e->attribute(QStringLiteral("param_type")) == QLatin1String("string"))
            return e;
    return nullptr;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives a marker instead of an empty array, so a failed
    // comparison shows a missing file apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The three numbers of a bulk summary: answered (or confirmed), asked without an answer, never asked.
struct Counts
{
    // -1 stands for "no summary was found". No real count can be negative, so comparing total with
    // the number of parameters also catches output without a summary.
    int done = -1;
    int total = -1;
    int unanswered = -1;
    int neverAsked = -1;
};

// Reads the first summary in the output. For example "5 of 120 parameters answered, 1 asked
// without an answer, 114 never asked" gives done 5, total 120, unanswered 1 and neverAsked 114.
// Both "answered" and "confirmed" match, so it serves read and write alike. Text without such a
// sentence gives the -1 defaults.
Counts countsIn(const QString& out)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"((\d+) of (\d+) parameters (?:answered|confirmed), (\d+) asked without an answer, (\d+) never asked)"));
    const QRegularExpressionMatch m = pattern.match(out);
    if (!m.hasMatch())
        return {};
    return Counts{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()};
}

} // namespace

// Runs the built command line as a separate process against a tracker simulated inside this one. A
// test usually starts the tracker, gives it a fault, saves a file, runs the program, and then
// checks three things: the exit code, the words printed, and the lines the tracker received. The
// last is the proof that nothing was asked or written. State lives in the members and is renewed
// for each data row by init() and cleanup(), so rows do not depend on each other.
class TestCliFaults final : public QObject
{
    Q_OBJECT

private:
    // Parent of the folders made by init(). It is declared before m_dir because members are
    // destroyed in reverse order: the inner folder is removed first, then this one.
    QTemporaryDir m_root;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Created by startTracker() and dropped by cleanup(). It is null in tests that need no device,
    // so port() and linesStartingWith() may be called only after startTracker().
    std::unique_ptr<VirtualTracker> m_tracker;
    // Filled by startTracker(). Tests save it, as it is or edited, as the file to write, and look
    // up ids and expected values in it.
    ConfigDocument m_template;

    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Built from the folder of the current row. run() and start() both use it, so a `journal`
    // command later in a test works with the same settings as the run whose row it looks for.
    QProcessEnvironment environment() const { return test::cliEnvironment(m_dir->path()); }

    // Runs the program to its end and returns what it printed. A working folder is needed only
    // where a relative name is under test, as in portNames(). To interrupt a run or to feed it
    // while it works, use start() and Running::finish() instead.
    CliRun run(const QStringList& args, const QString& workingFolder = QString())
    {
        return test::runCli(QStringLiteral(ZR_CLI_PATH), args, environment(), workingFolder);
    }

    // A tracker in this process, holding the parameters of its model's template.
    void startTracker(const QString& name) { ZR_VERIFY_OK(test::startTracker(name, m_tracker, m_template)); }

    QString port() const { return m_tracker->portPath(); }

    // QVERIFY2 returns from this helper alone. A failed save is recorded, but the calling test
    // goes on with its next line.
    void save(const ConfigDocument& document, const QString& file)
    {
        const SaveResult saved = ConfigFileWriter::writeFile(document, file);
        QVERIFY2(saved.ok(), qPrintable(saved.error()));
    }

    // Gives the lines the tracker has received so far that begin with the keyword, in order of
    // arrival. An empty result for "setparam" is how tests prove that nothing was written. The
    // result counts request lines, not parameters.
    QStringList linesStartingWith(const QString& keyword) const
    {
        QStringList found;
        for (const QString& line : m_tracker->receivedLines())
            if (line.startsWith(keyword))
                found.append(line);
        return found;
    }

    // A process of the command line that this test interrupts or cuts off while it runs.
    struct Running
    {
        // The destructor of QProcess kills a process that still runs, so a check that fails before
        // finish() leaves no program behind to hold the port or the folder.
        QProcess process;
        // Waits for the end and collects the output. Only output not yet read is returned: a test
        // that has already taken part of a stream keeps that part itself. The raw outBytes are not
        // filled here, so exact byte comparisons need run().
        CliRun finish()
        {
            CliRun result;
            // After a minute the process is killed and a result with its default values is
            // returned, so a program that hangs fails the test instead of blocking the whole run.
            if (!test::waitForExit(process, 60000)) {
                process.kill();
                process.waitForFinished(5000);
                return result;
            }
            // A process ended by a signal has no exit code of its own. -1 keeps it apart from the
            // codes 0 to 3 the tests expect, so a stop by Ctrl+C counts only if the program
            // handled the signal and exited by itself.
            result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
            result.out = QString::fromUtf8(process.readAllStandardOutput());
            result.err = QString::fromUtf8(process.readAllStandardError());
            return result;
        }
    };

    void start(Running& running, const QStringList& args)
    {
        // The environment must be set before start(), because the child receives it when it is
        // launched.
        running.process.setProcessEnvironment(environment());
        running.process.start(QStringLiteral(ZR_CLI_PATH), args);
        QVERIFY(running.process.waitForStarted(10000));
    }

    // A field of the last row `journal --csv` lists, by the name of its column.
    QString lastJournalField(const QString& column)
    {
        const CliRun journal = run({QStringLiteral("journal"), QStringLiteral("--csv")});
        const QStringList lines = journal.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The first line is the header with the column names, so fewer than two lines means the
        // journal has no row. The marker cannot be taken for a list of ids.
        if (lines.size() < 2)
            return QStringLiteral("<no row>");
        // The position of the name in the header is used to pick the field in the last row. Rows
        // are split at each comma, quoted or not, so this holds only while no field up to the
        // wanted one contains a comma. An unknown column gives -1, for which value() returns an
        // empty string.
        const qsizetype at = lines.first().split(QLatin1Char(',')).indexOf(column);
        return lines.last().split(QLatin1Char(',')).value(at);
    }

private Q_SLOTS:
    // Qt Test skips the test functions when this one fails, so none of them runs without a usable
    // folder.
    void initTestCase() { QVERIFY(m_root.isValid()); }

    // Qt Test calls this before each data row, not just once per test function, so files and
    // journal rows of one row are not seen by the next.
    void init()
    {
        // QTemporaryDir replaces the X characters with random ones. Assigning the new folder
        // destroys the previous object, which removes its folder and contents.
        m_dir = std::make_unique<QTemporaryDir>(m_root.filePath(QStringLiteral("case-XXXXXX")));
        QVERIFY(m_dir->isValid());
        m_template.clear();
    }

    // This runs after a failed check too. Connections and timers that use the tracker as their
    // context object end with it, which is why the tests below can capture its plain pointer.
    void cleanup() { m_tracker.reset(); }

    // --- Files ---

    // A FIFO, a character device or standard output is written into, never replaced.
    void specialTargets_data()
    {
        // "fifo" and "device" are words that the test turns into a node it creates. The other two
        // go to the program unchanged.
        QTest::addColumn<QString>("target");
        QTest::newRow("fifo") << QStringLiteral("fifo");
        QTest::newRow("character device") << QStringLiteral("device");
        QTest::newRow("dash for standard output") << QStringLiteral("-");
        QTest::newRow("/dev/stdout") << QStringLiteral("/dev/stdout");
    }

    void specialTargets()
    {
        QFETCH(QString, target);
        ConfigDocument document;
        QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kZR330, document).ok());
        // The expected bytes come from the same writer and the same template, so the comparison is
        // exact, line ends and encoding included.
        const QByteArray expected = ConfigFileWriter::toBytes(document).value();
        QString output = target;
        int reader = -1;
        if (target == QLatin1String("fifo")) {
            output = path(QStringLiteral("out.fifo"));
            QVERIFY(::mkfifo(QFile::encodeName(output).constData(), 0600) == 0);
            // A reader first, so that the writer's open does not wait; the file fits the pipe.
            reader = ::open(QFile::encodeName(output).constData(), O_RDONLY | O_NONBLOCK);
            QVERIFY(reader >= 0);
            // Nobody reads the pipe until run() has returned, so the file must fit into it whole.
            // A Linux pipe holds 65536 bytes by default; a larger file would leave the program
            // waiting in its write and the test waiting for the program.
            QVERIFY(expected.size() < 60000);
        } else if (target == QLatin1String("device")) {
            // The name must not contain "out": the listing at the end looks for that text and
            // expects to find nothing in this row.
            output = path(QStringLiteral("null"));
            // The same device as /dev/null, made here so that a failure cannot harm the system's own.
            if (::mknod(QFile::encodeName(output).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("no device node can be made here");
        }
        const CliRun result = run({QStringLiteral("template"), QStringLiteral("ZR330"), QStringLiteral("-o"), output});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        // The word struct is needed here, because stat is also the name of a function and the
        // function would be meant without it.
        struct stat info
        {
        };
        if (target == QLatin1String("fifo")) {
            // lstat() looks at the name itself and does not follow a link, so a link put in the
            // place of the FIFO would be noticed as well as a regular file.
            QVERIFY(::lstat(QFile::encodeName(output).constData(), &info) == 0);
            QVERIFY2(S_ISFIFO(info.st_mode), "the FIFO was replaced");
            // The buffer has 16 bytes to spare, so output that continues after the file shows up
            // as a difference instead of being cut off. One read is enough because the program has
            // ended and its bytes are already in the pipe.
            QByteArray received(int(expected.size()) + 16, '\0');
            const ssize_t n = ::read(reader, received.data(), received.size());
            ::close(reader);
            QCOMPARE(received.left(int(n)), expected);
        } else if (target == QLatin1String("device")) {
            QVERIFY(::lstat(QFile::encodeName(output).constData(), &info) == 0);
            QVERIFY2(S_ISCHR(info.st_mode), "the device node was replaced");
        } else {
            // outBytes is compared, not the decoded text, since decoding could hide a difference
            // in the bytes.
            QCOMPARE(result.outBytes, expected);
        }
        // Looks for leftovers beside the target, such as a temporary file named after it.
        // QDir::System is needed for FIFOs to be listed at all, and QDir::Hidden for names that
        // begin with a dot.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QStringLiteral("out")),
                 target == QLatin1String("fifo") ? QStringList{QStringLiteral("out.fifo")} : QStringList{});
    }

    // Standard output that carries the file carries nothing else, however it is named.
    void readToStandardOutput_data()
    {
        QTest::addColumn<QString>("output");
        QTest::newRow("-") << QStringLiteral("-");
        QTest::newRow("/dev/stdout") << QStringLiteral("/dev/stdout");
    }

    void readToStandardOutput()
    {
        QFETCH(QString, output);
        if (output != QLatin1String("-") && !QFileInfo::exists(output))
            QSKIP("no such device file here");
        startTracker(QStringLiteral("ZR330"));
        const CliRun result = run({QStringLiteral("read"), QStringLiteral("--port"), port(), QStringLiteral("--model"),
                                   QStringLiteral("ZR330"), QStringLiteral("-o"), output});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        // The file has to begin at the first byte: a single progress line before it would make the
        // redirected output unusable. Parsing it below shows that nothing is mixed in further on.
        QVERIFY2(result.outBytes.startsWith("<?xml"), result.outBytes.left(200).constData());
        ConfigDocument read;
        QVERIFY(ConfigFileReader::readBytes(result.outBytes, read).ok());
        QCOMPARE(params(read).size(), params(m_template).size());
        // The dialogue with the device is moved to standard error, not dropped. TPASS belongs to
        // the line that opens it, as the password test further down shows.
        QVERIFY2(result.err.contains(QLatin1String("TPASS")), qPrintable(result.err));
    }

    // A read that did not complete leaves an existing output as it was and saves beside it.
    void incompleteReadKeepsTheExistingFile_data()
    {
        QTest::addColumn<QString>("cut");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("exitCode");
        // The exit code tells who ended the run: 3 for the operator's stop, 2 for a port that was
        // lost. --force changes where the result is saved, not the code.
        QTest::newRow("Ctrl+C") << QStringLiteral("interrupt") << false << 3;
        QTest::newRow("lost port") << QStringLiteral("unplug") << false << 2;
        QTest::newRow("Ctrl+C with --force") << QStringLiteral("interrupt") << true << 3;
    }

    void incompleteReadKeepsTheExistingFile()
    {
        QFETCH(QString, cut);
        QFETCH(bool, force);
        QFETCH(int, exitCode);
        startTracker(QStringLiteral("Lumo"));
        // The delay stretches the read, so the signal or the unplugging arrives while values are
        // still missing. With immediate replies the read could be over before the test acts.
        m_tracker->setReplyLatencyMs(40);
        const QString output = path(QStringLiteral("k.cflumo"));
        const QByteArray previous("<?xml version=\"1.0\"?>\r\n<lumo/>\r\n");
        {
            // The block closes the file, and so flushes it, before the program starts. Otherwise
            // the program could find it still empty.
            QFile file(output);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(previous);
        }
        QStringList args{QStringLiteral("read"), QStringLiteral("--port"), port(), QStringLiteral("--model"),
                         QStringLiteral("Lumo"), QStringLiteral("-o"),     output};
        if (force)
            args << QStringLiteral("--force");
        Running running;
        start(running, args);
        // More than five lines means some values have probably come back and there is something to
        // save. The macro keeps the event loop running while it waits, which the tracker in this
        // process needs to answer.
        QTRY_VERIFY_WITH_TIMEOUT(m_tracker->receivedLines().size() > 5, 20000);
        if (cut == QLatin1String("interrupt"))
            ::kill(static_cast<pid_t>(running.process.processId()), SIGINT);
        else
            m_tracker->unplug();
        const CliRun result = running.finish();
        QCOMPARE(result.exitCode, exitCode);
        // The suffix goes after the whole name: k.cflumo becomes k.cflumo.partial, so the
        // extension does not pass it off as a complete file.
        const QString partial = output + QLatin1String(".partial");
        // --force permits replacing the existing file even with an incomplete read. Nothing is
        // then saved beside it, and the summary must name the file that was really written.
        if (force) {
            QVERIFY(readAll(output) != previous);
            QVERIFY(!QFile::exists(partial));
            QVERIFY2(result.out.contains(output), qPrintable(result.out.right(600)));
        } else {
            QCOMPARE(readAll(output), previous);
            QVERIFY(QFile::exists(partial));
            QVERIFY2(result.out.contains(partial), qPrintable(result.out.right(600)));
        }
        // The output says what the saved file holds: values read and values never read.
        QVERIFY2(result.out.contains(QLatin1String("never read")), qPrintable(result.out.right(600)));
    }

    // A FIFO nobody reads holds the save; SIGTERM (or Ctrl+C) must still end the program there.
    void stopWhileTheOutputWaitsForItsReader()
    {
        startTracker(QStringLiteral("ZR330"));
        const QString output = path(QStringLiteral("out.fifo"));
        QVERIFY(::mkfifo(QFile::encodeName(output).constData(), 0600) == 0);
        Running running;
        start(running, {QStringLiteral("read"), QStringLiteral("--port"), port(), QStringLiteral("--model"),
                        QStringLiteral("ZR330"), QStringLiteral("-o"), output});
        QByteArray out;
        // Each call returns only what has arrived since the last one, and the words may come in
        // pieces, so the output is gathered in one array and searched as a whole. These words mean
        // the reading is over and the save comes next.
        QTRY_VERIFY_WITH_TIMEOUT((out += running.process.readAllStandardOutput()).contains("parameters answered"),
                                 20000);
        // Taken once, while the process runs. After its end processId() returns 0, and kill(0,
        // ...) would send the signal to the process group of this test.
        const auto pid = static_cast<pid_t>(running.process.processId());
        // Again until it ends: the first may come before the save has begun.
        QTRY_VERIFY_WITH_TIMEOUT((::kill(pid, SIGTERM), running.process.state() == QProcess::NotRunning), 5000);
        struct stat info
        {
        };
        QVERIFY(::lstat(QFile::encodeName(output).constData(), &info) == 0);
        QVERIFY2(S_ISFIFO(info.st_mode), "the FIFO was replaced");
    }

    // An output that cannot be written is found before the device is asked anything.
    void outputCheckedBeforeTheDevice_data()
    {
        // The data function runs before init() has made the folder of a row, so paths carry @DIR
        // and the test puts the real folder in.
        QTest::addColumn<QString>("output");
        QTest::newRow("missing folder") << QStringLiteral("@DIR/no/such/dir/x.cf330");
        QTest::newRow("folder is a file") << QStringLiteral("@DIR/plain/x.cf330");
        QTest::newRow("output is a folder") << QStringLiteral("@DIR");
    }

    void outputCheckedBeforeTheDevice()
    {
        QFETCH(QString, output);
        output.replace(QLatin1String("@DIR"), m_dir->path());
        startTracker(QStringLiteral("ZR330"));
        {
            // This regular file serves the "folder is a file" row: a path that goes through it can
            // be neither opened nor created. The block closes it before the program runs.
            QFile plain(path(QStringLiteral("plain")));
            QVERIFY(plain.open(QIODevice::WriteOnly));
        }
        const CliRun result = run({QStringLiteral("read"), QStringLiteral("--port"), port(), QStringLiteral("--model"),
                                   QStringLiteral("ZR330"), QStringLiteral("-o"), output});
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains(output), qPrintable(result.err));
        // No line at all is allowed, not even the password. A long read whose result could not be
        // saved would be time lost.
        QVERIFY2(m_tracker->receivedLines().isEmpty(), qPrintable(m_tracker->receivedLines().join('\n')));
    }

    void junkIsNotAConfigurationFile()
    {
        const QString junk = path(QStringLiteral("junk.cf330"));
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The literal is split because a hexadecimal escape takes in every hexadecimal digit that
        // follows: joined together, the E of ELF would become part of the escape.
        file.write("\x7f"
                   "ELF\x02\x01\x01 binary junk, no XML at all");
        file.close();
        const CliRun result = run({QStringLiteral("validate"), junk});
        QCOMPARE(result.exitCode, 2);
        const QString expected = QStringLiteral("%1 is not a configuration file (").arg(junk);
        QVERIFY2(result.err.contains(expected), qPrintable(result.err));
    }

    // What a command prints to standard output is its result: when it cannot be written (a listing
    // redirected to a full disk), the run is no success.
    void standardOutputThatCannotBeWritten_data()
    {
        QTest::addColumn<QStringList>("args");
        // @FILE becomes a saved template in the test. The same file is given twice to diff, so
        // there is no difference and the normal exit code is 0.
        QTest::newRow("validate") << QStringList{QStringLiteral("validate"), QStringLiteral("@FILE")};
        QTest::newRow("diff") << QStringList{QStringLiteral("diff"), QStringLiteral("@FILE"), QStringLiteral("@FILE")};
        QTest::newRow("journal --csv") << QStringList{QStringLiteral("journal"), QStringLiteral("--csv")};
    }

    void standardOutputThatCannotBeWritten()
    {
        QFETCH(QStringList, args);
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        ConfigDocument document;
        QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kZR330, document).ok());
        const QString file = path(QStringLiteral("t.cf330"));
        save(document, file);
        args.replaceInStrings(QStringLiteral("@FILE"), file);
        // The same command must first succeed with a usable output. Only then does the later exit
        // code 2 show that the failed write was noticed, and not some other problem.
        QVERIFY2(run(args).exitCode == 0, "the command does not succeed with a usable standard output");

        QProcess process;
        process.setProcessEnvironment(environment());
        // On Linux each write to /dev/full fails as if the disk were full. Buffered output may
        // meet that error only at the last flush, so the program has to check there as well.
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(QStringLiteral(ZR_CLI_PATH), args);
        QVERIFY(process.waitForStarted(10000));
        QVERIFY(test::waitForExit(process, 60000));
        // The failure has to be reported through the exit code; a crash on the failed write would
        // not count.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 2);
        QVERIFY2(err.contains(QLatin1String("standard output")), qPrintable(err));
    }

    // --- Ids and values: validate, write, read --config and diff agree ---

    void fileProblems_data()
    {
        // A fault is "duplicate", "id:" followed by the new id, or "value:" followed by the new
        // value. "id:long" stands for 5000 digits, too long to write out here. @ID in the other
        // column becomes the id the damaged parameter had at first.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("named"); // what validate and write must name
        QTest::newRow("duplicated id") << QStringLiteral("duplicate") << QStringLiteral("@ID");
        QTest::newRow("id with a blank") << QStringLiteral("id:02 46") << QStringLiteral("\"02 46\"");
        QTest::newRow("id not hexadecimal") << QStringLiteral("id:ZZZZ") << QStringLiteral("\"ZZZZ\"");
        QTest::newRow("empty id") << QStringLiteral("id:") << QStringLiteral("\"\"");
        QTest::newRow("id of 5000 characters") << QStringLiteral("id:long") << QStringLiteral("5000 characters");
        QTest::newRow("value with a semicolon") << QStringLiteral("value:a;b") << QStringLiteral("@ID");
        QTest::newRow("value with CR") << QStringLiteral("value:a\rb") << QStringLiteral("@ID");
        QTest::newRow("value with LF") << QStringLiteral("value:a\nb") << QStringLiteral("@ID");
    }

    void fileProblems()
    {
        QFETCH(QString, fault);
        QFETCH(QString, named);
        startTracker(QStringLiteral("ZR330"));
        ConfigDocument document;
        QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kZR330, document).ok());
        const QList<ConfigElement*> all = params(document);
        // Faulty values go into a string parameter, where the characters themselves are the only
        // thing wrong. Ids are damaged on the third parameter, which the duplicate row then copies
        // to the sixth.
        ConfigElement* target = fault.startsWith(QLatin1String("value:")) ? firstString(document) : all.at(2);
        QVERIFY(target);
        // Taken before the damage: in the id rows the attribute is about to be overwritten.
        const QString targetId = target->attribute(kNum);
        if (fault == QLatin1String("duplicate")) {
            all.at(5)->setAttribute(kNum, targetId);
        } else if (fault.startsWith(QLatin1String("id:"))) {
            // mid(3) drops "id:", so "id:02 46" gives "02 46" and "id:" gives an empty id. In the
            // same way mid(6) below drops "value:".
            const QString id = fault.mid(3) == QLatin1String("long") ? QString(5000, QLatin1Char('7')) : fault.mid(3);
            target->setAttribute(kNum, id);
        } else {
            target->setAttribute(kValue, fault.mid(6));
        }
        named.replace(QLatin1String("@ID"), targetId);
        const QString file = path(QStringLiteral("f.cf330"));
        save(document, file);

        const CliRun validate = run({QStringLiteral("validate"), file});
        QCOMPARE(validate.exitCode, 3);
        QVERIFY2(validate.out.contains(named), qPrintable(validate.out));
        // A run of 100 sevens is far longer than an ordinary id, so finding one would mean the
        // 5000 characters were printed instead of their count.
        QVERIFY(!validate.out.contains(QString(100, QLatin1Char('7')))); // a long id is not printed whole

        const CliRun write = run({QStringLiteral("write"), QStringLiteral("--port"), port(), file});
        QCOMPARE(write.exitCode, 3);
        QVERIFY2((write.out + write.err).contains(named), qPrintable(write.out + write.err));
        // The refusal has to come before the first parameter is sent. Checking along the way would
        // leave the device with half of the new configuration.
        QVERIFY2(linesStartingWith(QStringLiteral("setparam")).isEmpty(),
                 qPrintable(m_tracker->receivedLines().join('\n')));
    }

    // With --force a file holding one id twice is written; the first value goes out for both.
    void forcedWriteOfDuplicates()
    {
        startTracker(QStringLiteral("ZR330"));
        ConfigDocument document;
        QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kZR330, document).ok());
        const QList<ConfigElement*> all = params(document);
        all.at(5)->setAttribute(kNum, all.at(2)->attribute(kNum));
        const QString file = path(QStringLiteral("d.cf330"));
        save(document, file);
        const CliRun write =
            run({QStringLiteral("write"), QStringLiteral("--port"), port(), QStringLiteral("--force"), file});
        QVERIFY2(write.exitCode == 0, qPrintable(write.out.right(800) + write.err));
        QVERIFY(!linesStartingWith(QStringLiteral("setparam")).isEmpty());
    }

    // With --config the file says which parameters to read. An id held twice would leave open
    // which element receives the answer, so the read is refused with the id named, no output is
    // created and the device is not contacted.
    void readConfigRefusesDuplicates()
    {
        startTracker(QStringLiteral("ZR330"));
        ConfigDocument document;
        QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kZR330, document).ok());
        const QList<ConfigElement*> all = params(document);
        const QString id = all.at(2)->attribute(kNum);
        all.at(5)->setAttribute(kNum, id);
        const QString file = path(QStringLiteral("d.cf330"));
        save(document, file);
        const CliRun read = run({QStringLiteral("read"), QStringLiteral("--port"), port(), QStringLiteral("--config"),
                                 file, QStringLiteral("-o"), path(QStringLiteral("out.cf330"))});
        QCOMPARE(read.exitCode, 3);
        QVERIFY2((read.out + read.err).contains(id), qPrintable(read.out + read.err));
        QVERIFY(!QFile::exists(path(QStringLiteral("out.cf330"))));
        QVERIFY(m_tracker->receivedLines().isEmpty());
    }

    // Compares two copies of one template: in the first the sixth parameter takes the id of the
    // third, in the second one text holds control characters. Both must show in the result, each
    // as a readable line.
    void diffNamesDuplicatesAndEscapes()
    {
        ConfigDocument a;
        ConfigDocument b;
        QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kZR330, a).ok());
        QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kZR330, b).ok());
        const QList<ConfigElement*> inA = params(a);
        const QString twice = inA.at(2)->attribute(kNum);
        inA.at(5)->setAttribute(kNum, twice);
        const QString fiveId = params(b).at(5)->attribute(kNum);
        params(b).at(5)->setAttribute(kNum, QStringLiteral("FFFE")); // so that b holds the same ids but one
        ConfigElement* text = firstString(b);
        const QString textId = text->attribute(kNum);
        const QString old = text->attribute(kValue);
        // CR, LF and tab would each spoil a line-based listing: CR returns to the start of the
        // line, LF breaks the entry in two, and a tab shifts it.
        text->setAttribute(kValue, QStringLiteral("one\r\ntwo\tend"));
        save(a, path(QStringLiteral("a.cf330")));
        save(b, path(QStringLiteral("b.cf330")));
        const CliRun diff =
            run({QStringLiteral("diff"), path(QStringLiteral("a.cf330")), path(QStringLiteral("b.cf330"))});
        QCOMPARE(diff.exitCode, 3);
        QVERIFY2(
            diff.out.contains(QStringLiteral("%1: held 2 times in %2").arg(twice, path(QStringLiteral("a.cf330")))),
            qPrintable(diff.out));
        // The doubled backslashes stand for single ones, so the expected entry ends in
        // "one\r\ntwo\tend" written out as visible characters. The newline right after the closing
        // quote makes sure nothing follows. The old value is expected unchanged, which holds while
        // the template's text needs no escaping.
        QVERIFY2(diff.out.contains(QStringLiteral("%1: \"%2\" -> \"one\\r\\ntwo\\tend\"\n").arg(textId, old)),
                 qPrintable(diff.out));
        // LF cannot be checked this way because it ends each line of the output; the exact entry
        // above covers it.
        QVERIFY(!diff.out.contains(QLatin1Char('\r')));
        QVERIFY(!diff.out.contains(QLatin1Char('\t')));
        Q_UNUSED(fiveId);
    }

    // --- Writing ---

    void writeValidatesFirst()
    {
        startTracker(QStringLiteral("ZR330"));
        ConfigDocument document;
        QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kZR330, document).ok());
        ConfigElement* target = firstBoundedInt(document);
        // One more than the maximum, so a maximum of 255 gives 256: still a whole number, and
        // wrong only because of the limit.
        const QString bad = QString::number(target->attribute(QStringLiteral("param_max")).toLongLong() + 1);
        target->setAttribute(kValue, bad);
        const QString file = path(QStringLiteral("v.cf330"));
        save(document, file);
        const CliRun refused = run({QStringLiteral("write"), QStringLiteral("--port"), port(), file});
        QCOMPARE(refused.exitCode, 3);
        QVERIFY2(refused.out.contains(target->attribute(kNum)) && refused.out.contains(bad), qPrintable(refused.out));
        QVERIFY(linesStartingWith(QStringLiteral("setparam")).isEmpty());

        const CliRun forced =
            run({QStringLiteral("write"), QStringLiteral("--port"), port(), QStringLiteral("--force"), file});
        QVERIFY2(forced.exitCode == 0, qPrintable(forced.out.right(800) + forced.err));
        // The tracker holds the value exactly as it stood in the file, so --force did not clip it
        // to the limit.
        QCOMPARE(m_tracker->value(target->attribute(kNum)), bad);
    }

    void writeChecksTheModel_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("ZR740 file to a Lumo")
            << QStringLiteral("Lumo") << QStringLiteral("ZR740") << false << 2 << QStringLiteral("ZR740");
        // A forced write goes through, but the output still has to mention --force, so the
        // mismatch is not passed over in silence.
        QTest::newRow("forced") << QStringLiteral("Lumo") << QStringLiteral("ZR740") << true << 0
                                << QStringLiteral("--force");
        // The reply of this device does not say which model it is. That is not a mismatch: the
        // write goes on, and the output says that the model could not be checked.
        QTest::newRow("ZR330 names no model")
            << QStringLiteral("ZR330") << QStringLiteral("ZR330") << false << 0 << QStringLiteral("names no model");
    }

    void writeChecksTheModel()
    {
        QFETCH(QString, device);
        QFETCH(QString, file);
        QFETCH(bool, force);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        startTracker(device);
        ConfigDocument document;
        QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::positionOf(file), document).ok());
        // Values that pass their checks, so that only the model stands in the way.
        for (ConfigElement* e : params(document))
            if (!validateParamValue(e, e->attribute(kValue)))
                e->setAttribute(kValue, e->attribute(QStringLiteral("param_min")));
        const QString target = path(QStringLiteral("m.cf"));
        save(document, target);
        QStringList args{QStringLiteral("write"), QStringLiteral("--port"), port(), target};
        if (force)
            args << QStringLiteral("--force");
        const CliRun write = run(args);
        QVERIFY2(write.exitCode == exitCode, qPrintable(write.out.right(800) + write.err));
        QVERIFY2((write.out + write.err).contains(said), qPrintable(write.out.right(800) + write.err));
        // A model that does not match has to be found before the first setparam, since ids of one
        // model may mean something else on another.
        if (exitCode == 2)
            QVERIFY(linesStartingWith(QStringLiteral("setparam")).isEmpty());
    }

    // The tracker is told to keep the minimum whatever it is sent, while the file holds the
    // maximum. The device does answer, so this is not silence: the write ends with 3 and reports
    // both values for the parameter.
    void confirmationWithAnotherValue()
    {
        startTracker(QStringLiteral("ZR330"));
        ConfigElement* target = firstBoundedInt(m_template);
        // The id is used in upper case both as the key for the tracker and in the expected line,
        // whatever its case in the template.
        const QString id = target->attribute(kNum).toUpper();
        const QString sent = target->attribute(QStringLiteral("param_max"));
        target->setAttribute(kValue, sent);
        const QString kept = target->attribute(QStringLiteral("param_min"));
        // With equal limits the sent and the kept value would be the same, and the test would show
        // nothing.
        QVERIFY(kept != sent);
        m_tracker->setStoredValues({{id, kept}});
        const QString file = path(QStringLiteral("c.cf330"));
        save(m_template, file);
        const CliRun write = run({QStringLiteral("write"), QStringLiteral("--port"), port(), file});
        QCOMPARE(write.exitCode, 3);
        // All five values are filled in by one call, so a % sign inside a name or description is
        // not taken for another placeholder.
        const QString expected = QStringLiteral("%1 %2 - %3: sent \"%4\", confirmed \"%5\"")
                                     .arg(id, target->attribute(QStringLiteral("param_name")),
                                          target->attribute(QStringLiteral("param_desc")), sent, kept);
        QVERIFY2(write.out.contains(expected), qPrintable(write.out.right(800)));
    }

    // --- Devices that do not answer ---

    void silentDevice_data()
    {
        // "password": the tracker wants another password than the one it gets. "silent": the ids
        // get no reply. "deaf": requests are carried out but the replies are lost. To the program
        // these look alike, so it has to name several possible causes.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("fault");
        QTest::newRow("read, wrong password") << QStringLiteral("read") << QStringLiteral("password");
        QTest::newRow("write, wrong password") << QStringLiteral("write") << QStringLiteral("password");
        QTest::newRow("read, nothing answers") << QStringLiteral("read") << QStringLiteral("silent");
        // It obeys, but nothing it says comes back: what went out may well be written.
        QTest::newRow("write, the device's replies lost") << QStringLiteral("write") << QStringLiteral("deaf");
        QTest::newRow("diff with the device, wrong password") << QStringLiteral("diff") << QStringLiteral("password");
    }

    void silentDevice()
    {
        QFETCH(QString, command);
        QFETCH(QString, fault);
        startTracker(QStringLiteral("Lumo"));
        if (fault == QLatin1String("password")) {
            m_tracker->setPassword(QStringLiteral("11111"));
        } else if (fault == QLatin1String("deaf")) {
            // The device's values have to differ from the file's beforehand; otherwise finding the
            // file's values in it later would not prove that the lines were carried out.
            m_tracker->varyValues();
            m_tracker->setRepliesLost(true);
        } else {
            m_tracker->setSilentIds(m_tracker->ids());
        }
        const QString file = path(QStringLiteral("s.cflumo"));
        QStringList args{command, QStringLiteral("--port"), port()};
        if (command == QLatin1String("read")) {
            args << QStringLiteral("--model") << QStringLiteral("Lumo") << QStringLiteral("-o") << file;
        } else {
            save(m_template, file);
            args << file;
        }
        const CliRun result = run(args);
        QCOMPARE(result.exitCode, 2);
        const QString said = result.out + result.err;
        // The message must offer the usual causes to look into, since silence alone does not tell
        // which of them applies.
        for (const char* word : {"does not answer", "password", "speed", "cable", "port"})
            QVERIFY2(said.contains(QLatin1String(word)), word);
        // Ids never asked are not compared: no list of differences that leaves them out as if equal.
        QVERIFY2(!said.contains(QLatin1String("no answer from")), qPrintable(said));
        const QString keyword =
            command == QLatin1String("write") ? QStringLiteral("setparam") : QStringLiteral("getparam");
        // The program gives up after three request lines without an answer instead of going
        // through the whole list, which would cost a timeout for each one. diff reads the device
        // with getparam, just as read does.
        QCOMPARE(linesStartingWith(keyword).size(), 3);
        if (command == QLatin1String("write")) {
            // The first lines went out: the run cannot say that nothing was written.
            QVERIFY2(!said.contains(QLatin1String("nothing was")), qPrintable(said));
            QVERIFY2(said.contains(QLatin1String("sent without a confirmation")), qPrintable(said));
        }
        if (fault == QLatin1String("deaf")) {
            // In a request such as "setparam 0246 ..." the second word is the id. Each parameter
            // that went out has reached the device although no reply came back, so the message has
            // to leave open that it was written.
            for (const QString& line : linesStartingWith(keyword)) {
                const QStringList words = line.split(QLatin1Char(' '));
                QVERIFY(words.size() >= 2);
                const ConfigElement* element = ConfigDocument::findParamElement(m_template.rootElement(), words[1]);
                QVERIFY(element);
                QCOMPARE(m_tracker->value(words[1]), element->attribute(QStringLiteral("param_value")));
            }
        }
        if (command == QLatin1String("write")) {
            // Every parameter not written is named, on the terminal and in the journal.
            const QStringList failed = lastJournalField(QStringLiteral("failed_ids")).split(QLatin1Char(' '));
            for (const QString& id : m_tracker->ids()) {
                // The line break and two blanks before the id, and the blank after it, tie the
                // match to an entry of the list. The id appearing inside other text would not
                // count.
                QVERIFY2(result.out.contains(QStringLiteral("\n  ") + id + QLatin1Char(' ')),
                         qPrintable(id + QStringLiteral(" not named: ") + result.out.right(600)));
                QVERIFY2(failed.contains(id), qPrintable(id + QStringLiteral(" not in the journal row")));
            }
        }
        // No value arrived, so there is nothing worth keeping: neither the output nor a .partial
        // file may be left behind.
        if (command == QLatin1String("read"))
            QVERIFY(!QFile::exists(file) && !QFile::exists(file + QLatin1String(".partial")));
        if (fault == QLatin1String("password")) // the device's own words, without --verbose
            QVERIFY2(result.out.contains(QLatin1String("ERROR: password required")), qPrintable(result.out));
    }

    // What a device sends is shown, never obeyed by the operator's terminal: its escape sequences
    // could clear the screen, rewrite earlier lines (a warning among them) or retitle the window.
    void deviceTextCannotControlTheTerminal_data()
    {
        // The placeholders are filled in by the test, once the port, the folder and a parameter id
        // are known. The last row names only the `journal` command; the test runs `provision`
        // before it to fill that journal.
        QTest::addColumn<QStringList>("args");
        const QString port = QStringLiteral("--port");
        const QString atPort = QStringLiteral("@PORT");
        QTest::newRow("read") << QStringList{QStringLiteral("read"),
                                             port,
                                             atPort,
                                             QStringLiteral("--model"),
                                             QStringLiteral("ZR720"),
                                             QStringLiteral("-o"),
                                             QStringLiteral("@DIR/r.cf720")};
        QTest::newRow("send") << QStringList{
            QStringLiteral("send"), port, atPort, QStringLiteral("getparam @ID"), QStringLiteral("--wait"),
            QStringLiteral("400")};
        QTest::newRow("send, a reply it does not know") << QStringList{
            QStringLiteral("send"), port, atPort, QStringLiteral("\x1b[2Jwhat"), QStringLiteral("--wait"),
            QStringLiteral("400")};
        QTest::newRow("identify") << QStringList{QStringLiteral("identify"), port, atPort};
        QTest::newRow("provision, then journal")
            << QStringList{QStringLiteral("journal"), QStringLiteral("--journal"), QStringLiteral("@DIR/j.db")};
    }

    void deviceTextCannotControlTheTerminal()
    {
        QFETCH(QStringList, args);
        startTracker(QStringLiteral("ZR720"));
        // The sequences clear the screen, move the cursor up a line and turn the text red. The
        // last one begins with U+009B, a single character that some terminals treat like ESC and [
        // together, so filtering ESC alone is not enough.
        const QString escape = QStringLiteral("\x1b[2J\x1b[1A\x1b[31m\u009b2J");
        const ConfigElement* target = firstString(m_template);
        QVERIFY(target);
        // The text goes into both places a device can send it from: a parameter value, seen by
        // read and send, and the firmware version, seen by identify and provision.
        m_tracker->setValue(target->attribute(kNum), QStringLiteral("a") + escape + QStringLiteral("b"));
        m_tracker->setFirmware(QStringLiteral("9.9") + escape);
        save(m_template, path(QStringLiteral("p.cf720")));
        // Takes the list by value, because replaceInStrings() changes the list it is called on.
        const auto placed = [&](QStringList list) {
            list.replaceInStrings(QStringLiteral("@ID"), target->attribute(kNum));
            list.replaceInStrings(QStringLiteral("@DIR"), m_dir->path());
            list.replaceInStrings(QStringLiteral("@PORT"), port());
            return list;
        };
        // Accepts each exit code except -1, as this test is about what is shown and not about the
        // outcome. Its checks return from the lambda only, so the test goes on after a failure
        // here.
        const auto shownSafely = [](const CliRun& result) {
            QVERIFY2(result.exitCode != -1, qPrintable(result.err));
            const QString shown = result.out + result.err;
            // The sequence must appear as visible characters, a backslash followed by x1b[2J. This
            // shows that the text was made harmless and not just dropped, and that the device's
            // text reached the output at all.
            QVERIFY2(shown.contains(QLatin1String("\\x1b[2J")), qPrintable(shown));
            QVERIFY2(!shown.contains(QChar(0x1b)) && !shown.contains(QChar(0x9b)), qPrintable(shown));
        };
        // Both commands are given the same journal file. The text is checked twice: when it comes
        // from the device, and again when it is read back from the journal.
        if (args.first() == QLatin1String("journal")) {
            const CliRun provision =
                run(placed({QStringLiteral("provision"), QStringLiteral("--ports"), QStringLiteral("@PORT"),
                            QStringLiteral("--config"), QStringLiteral("@DIR/p.cf720"), QStringLiteral("--journal"),
                            QStringLiteral("@DIR/j.db")}));
            QVERIFY2(provision.exitCode == 0, qPrintable(provision.out + provision.err));
            shownSafely(provision);
        }
        shownSafely(run(placed(args)));
    }

    // A refusal is a reply, but not a success. The device's own words are shown and the exit code
    // is still 2, so a script does not take it for an answer to getver.
    void sendShowsTheDevicesRefusal()
    {
        startTracker(QStringLiteral("Lumo"));
        m_tracker->setPassword(QStringLiteral("11111"));
        const CliRun result = run({QStringLiteral("send"), QStringLiteral("--port"), port(), QStringLiteral("getver"),
                                   QStringLiteral("--wait"), QStringLiteral("400")});
        QVERIFY2(result.out.contains(QLatin1String("ERROR: password required")), qPrintable(result.out));
        QCOMPARE(result.exitCode, 2);
    }

    void countsAfterAStop_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("cut");
        QTest::newRow("read stopped") << QStringLiteral("read") << QStringLiteral("interrupt");
        QTest::newRow("write cut off") << QStringLiteral("write") << QStringLiteral("unplug");
    }

    void countsAfterAStop()
    {
        QFETCH(QString, command);
        QFETCH(QString, cut);
        startTracker(QStringLiteral("Lumo"));
        // With replies 40 ms apart from their requests, the fifth line is sent long before the
        // list is done, so the stop falls in the middle.
        m_tracker->setReplyLatencyMs(40);
        const QString file = path(QStringLiteral("n.cflumo"));
        QStringList args{command, QStringLiteral("--port"), port()};
        if (command == QLatin1String("read")) {
            args << QStringLiteral("--model") << QStringLiteral("Lumo") << QStringLiteral("-o") << file;
        } else {
            save(m_template, file);
            args << file;
        }
        Running running;
        start(running, args);
        const QString keyword =
            command == QLatin1String("read") ? QStringLiteral("getparam") : QStringLiteral("setparam");
        QTRY_VERIFY_WITH_TIMEOUT(linesStartingWith(keyword).size() >= 5, 20000);
        if (cut == QLatin1String("interrupt"))
            ::kill(static_cast<pid_t>(running.process.processId()), SIGINT);
        else
            m_tracker->unplug();
        const CliRun result = running.finish();
        const Counts counts = countsIn(result.out);
        // This also fails when the output has no summary, because total is then -1.
        QVERIFY2(counts.total == m_tracker->parameterCount(), qPrintable(result.out.right(800)));
        // Each parameter belongs to exactly one group. With 120 parameters, 5 answered and 1
        // without an answer, 114 must be reported as never asked.
        QCOMPARE(counts.done + counts.unanswered + counts.neverAsked, counts.total);
        // The stop comes after about five lines, so most parameters have to be left. A program
        // that counted them as unanswered would blame the device for lines it was never sent.
        QVERIFY(counts.neverAsked > counts.total / 2);
        QVERIFY(counts.unanswered <= 8); // at most the lines in flight when it stopped
    }

    // Ctrl+C before the write's first line went out: while write still asks the device who it is,
    // and while its backup reads the device's values. That is the operator's stop, not a failure
    // of the device: nothing is written, and the run (and the backup's journal row) says so.
    void interruptBeforeTheWriteWritesNothing_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("stopAfter"); // the request the device has been sent when stopped
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("latencyMs");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("journaled"); // empty: no row looked for
        // A delay of one second keeps the first getver unanswered until the signal has arrived.
        // The backup row waits for five getparam lines at 40 ms each, so the stop falls among
        // them.
        QTest::newRow("identifying") << QStringList() << QStringLiteral("getver") << 1 << 1000
                                     << QStringLiteral("nothing was written") << QString();
        QTest::newRow("backing up") << QStringList{QStringLiteral("--backup-dir"), QStringLiteral("@DIR/backups")}
                                    << QStringLiteral("getparam") << 5 << 40
                                    << QStringLiteral("Stopped during the backup: nothing was written")
                                    << QStringLiteral(",unconfirmed,");
    }

    void interruptBeforeTheWriteWritesNothing()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, stopAfter);
        QFETCH(int, requests);
        QFETCH(int, latencyMs);
        QFETCH(QString, said);
        QFETCH(QString, journaled);
        startTracker(QStringLiteral("Lumo"));
        m_tracker->setReplyLatencyMs(latencyMs);
        const QString file = path(QStringLiteral("w.cflumo"));
        save(m_template, file);
        Running running;
        start(running, QStringList{QStringLiteral("write"), QStringLiteral("--port"), port()} +
                           options.replaceInStrings(QStringLiteral("@DIR"), m_dir->path()) + QStringList{file});
        // Waiting for the tracker to receive the request, not for a fixed time, puts the signal
        // into the intended step on slow and fast machines alike.
        QTRY_VERIFY_WITH_TIMEOUT(linesStartingWith(stopAfter).size() >= requests, 20000);
        ::kill(static_cast<pid_t>(running.process.processId()), SIGINT);
        // From here on replies come without delay. A program that ignored the signal would get its
        // answers and go on to setparam, which the next check would find.
        m_tracker->setReplyLatencyMs(0);
        const CliRun result = running.finish();
        QVERIFY2(linesStartingWith(QStringLiteral("setparam")).isEmpty(),
                 qPrintable(m_tracker->receivedLines().join(QLatin1Char('\n'))));
        // 3 is the code for a stop by the operator; 2 would report the unanswered request as a
        // fault of the device.
        QVERIFY2(result.exitCode == 3, qPrintable(result.out + result.err));
        QVERIFY2(result.out.contains(said), qPrintable(result.out + result.err));
        // The commas around the word make it match a whole field of the row and not part of a
        // longer text.
        if (!journaled.isEmpty()) {
            const CliRun journal = run({QStringLiteral("journal"), QStringLiteral("--csv")});
            QVERIFY2(journal.out.contains(journaled), qPrintable(journal.out + journal.err));
        }
    }

    // --- Settings and names ---

    void emptyPasswordFileIsRefused()
    {
        startTracker(QStringLiteral("ZR330"));
        const QString empty = path(QStringLiteral("empty-pass"));
        QFile file(empty);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is not empty but its first line is, so checking the size alone would let it
        // pass. Without the refusal an empty password would be sent to the device.
        file.write("\n");
        file.close();
        const CliRun result = run({QStringLiteral("send"), QStringLiteral("--port"), port(), QStringLiteral("getver"),
                                   QStringLiteral("--password-file"), empty});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(empty) && result.err.contains(QLatin1String("empty")), qPrintable(result.err));
        QVERIFY(m_tracker->receivedLines().isEmpty());
    }

    // The password is one short line: a source that is no file, or whose first line has no end, is
    // refused with its reason instead of being read without end.
    void passwordFileThatCannotHoldAPassword_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        // The codes differ by cause: 2 when the source cannot serve as a file, 1 when it can be
        // read but its content is no password. The message for the long line has to contain 256.
        QTest::newRow("endless device") << QStringLiteral("/dev/zero") << 2 << QStringLiteral("device");
        QTest::newRow("folder") << QStringLiteral("@DIR") << 2 << QStringLiteral("folder");
        QTest::newRow("first line longer than a password") << QStringLiteral("@DIR/long") << 1 << QStringLiteral("256");
    }

    void passwordFileThatCannotHoldAPassword()
    {
        QFETCH(QString, file);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        // Only a path outside the test's folder can be missing here. Paths with @DIR do not exist
        // yet, because the placeholder is still in them.
        if (!QFileInfo::exists(file) && !file.startsWith(QLatin1String("@DIR")))
            QSKIP("no such device file here");
        file.replace(QLatin1String("@DIR"), m_dir->path());
        {
            QFile longLine(path(QStringLiteral("long")));
            QVERIFY(longLine.open(QIODevice::WriteOnly));
            // There is no line end in these 100000 bytes, so a reader that looks for one without a
            // limit would take in the whole file.
            longLine.write(QByteArray(100000, 'a'));
        }
        startTracker(QStringLiteral("ZR330"));
        const CliRun result = test::runCli(QStringLiteral(ZR_CLI_PATH),
                                           {QStringLiteral("send"), QStringLiteral("--port"), port(),
                                            QStringLiteral("getver"), QStringLiteral("--password-file"), file},
                                           environment(), QString(), 20000);
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.out + result.err));
        QVERIFY2(result.err.contains(file) && result.err.contains(said), qPrintable(result.err));
        QVERIFY(m_tracker->receivedLines().isEmpty());
    }

    // A FIFO is read once something writes into it; until then the wait is said, not silent.
    void passwordFromAFifoWaitsForItsWriter()
    {
        startTracker(QStringLiteral("ZR330"));
        // The tracker accepts just the password that will come through the FIFO, so exit code 0
        // shows that it was read and used.
        m_tracker->setPassword(QStringLiteral("fifo-pw"));
        const QString fifo = path(QStringLiteral("pass.fifo"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        Running running;
        start(running, {QStringLiteral("send"), QStringLiteral("--port"), port(), QStringLiteral("getver"),
                        QStringLiteral("--wait"), QStringLiteral("200"), QStringLiteral("--password-file"), fifo});
        QByteArray err;
        // Standard error is gathered piece by piece, because each call empties what has arrived.
        // The text taken here is therefore absent from the result of finish().
        QTRY_VERIFY2_WITH_TIMEOUT((err += running.process.readAllStandardError()).contains("waits for"),
                                  err.constData(), 20000);
        QVERIFY(err.contains(QFile::encodeName(fifo)));
        // Opening a FIFO for writing waits until something has it open for reading, so this line
        // returns once the program is there to receive the password.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        QVERIFY(writer >= 0);
        // Eight bytes are the seven of the password and the line end, which must not become part
        // of it.
        QCOMPARE(::write(writer, "fifo-pw\n", 8), ssize_t(8));
        ::close(writer);
        const CliRun result = running.finish();
        QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
        // The password is the first thing the device receives, and the line end from the FIFO is
        // gone.
        QCOMPARE(m_tracker->receivedLines().value(0), QStringLiteral("TPASS: fifo-pw;"));
    }

    // The help has to describe the option by what it counts, the parameters after the first. The
    // wording looked for last would be off by one.
    void paramsCountHelpSaysWhatItDoes()
    {
        const CliRun help = run({QStringLiteral("read"), QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.contains(QLatin1String("after the first")), qPrintable(help.out));
        QVERIFY(!help.out.contains(QLatin1String("Parameters per request line")));
    }

    void portNames_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        // Relative names are meant, so the test runs the program in the row's folder, where it
        // creates a link, a regular file and a folder with these names.
        QTest::newRow("link in the current folder") << QStringLiteral("tracker") << 0 << QString();
        QTest::newRow("regular file") << QStringLiteral("plain") << 2 << QStringLiteral("not a serial port");
        QTest::newRow("folder") << QStringLiteral("folder") << 2 << QStringLiteral("not a serial port");
    }

    void portNames()
    {
        QFETCH(QString, port);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        startTracker(QStringLiteral("Lumo"));
        QVERIFY(QFile::link(m_tracker->portPath(), path(QStringLiteral("tracker"))));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
        QFile plain(path(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const CliRun result = run({QStringLiteral("identify"), QStringLiteral("--port"), port}, m_dir->path());
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.out + result.err));
        // An empty text is contained in any string, so this check has no effect in the row that
        // succeeds.
        QVERIFY2(result.err.contains(said), qPrintable(result.err));
        // dialout is the group that may open serial ports on many Linux systems. Advice about
        // permissions would mislead here, because the name is wrong or the port works.
        QVERIFY(!result.err.contains(QLatin1String("dialout")));
    }

    // diff with a device asks it who it is first: a file of another model is not compared with it
    // unless --force.
    void diffWithTheDeviceChecksTheModel_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("ZR740 file, Lumo device") << QStringLiteral("ZR740") << false << 2;
        // Forced, the comparison takes place and finds differences, hence 3. The Lumo row gives 0
        // because the tracker holds the values of the same template as the file.
        QTest::newRow("ZR740 file, Lumo device, forced") << QStringLiteral("ZR740") << true << 3;
        QTest::newRow("Lumo file, Lumo device") << QStringLiteral("Lumo") << false << 0;
    }

    void diffWithTheDeviceChecksTheModel()
    {
        QFETCH(QString, file);
        QFETCH(bool, force);
        QFETCH(int, exitCode);
        startTracker(QStringLiteral("Lumo"));
        ConfigDocument document;
        QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::positionOf(file), document).ok());
        const QString target = path(QStringLiteral("d.cf"));
        save(document, target);
        QStringList args{QStringLiteral("diff"), QStringLiteral("--port"), port(), target};
        if (force)
            args << QStringLiteral("--force");
        const CliRun diff = run(args);
        QVERIFY2(diff.exitCode == exitCode, qPrintable(diff.out.right(800) + diff.err));
        // The device is asked exactly once who it is, with and without --force.
        QCOMPARE(linesStartingWith(QStringLiteral("getver")).size(), 1);
        if (exitCode == 2) {
            QVERIFY2(diff.err.contains(QLatin1String("ZR740")) && diff.err.contains(QLatin1String("Lumo")),
                     qPrintable(diff.err));
            // A comparison that is refused must not read the device, and it must not list the
            // file's ids as unanswered.
            QVERIFY(linesStartingWith(QStringLiteral("getparam")).isEmpty());
            QVERIFY2(!diff.out.contains(QLatin1String("no answer")), qPrintable(diff.out.right(800)));
        }
    }

    // A whole number confirmed and read back in another notation than the one sent is the same
    // number; a string is compared as text.
    void confirmationOfTheSameNumberInAnotherNotation_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<int>("exitCode");
        // All three notations mean ten, the value the tracker keeps: $0A is hexadecimal, and %1010
        // is 8 + 2 in binary. For a string "+10" and "10" are different texts, so the last row
        // expects 3.
        QTest::newRow("hexadecimal") << QStringLiteral("integer") << QStringLiteral("$0A") << 0;
        QTest::newRow("binary") << QStringLiteral("integer") << QStringLiteral("%1010") << 0;
        QTest::newRow("with a sign") << QStringLiteral("integer") << QStringLiteral("+10") << 0;
        QTest::newRow("a string stays text") << QStringLiteral("string") << QStringLiteral("+10") << 3;
    }

    void confirmationOfTheSameNumberInAnotherNotation()
    {
        QFETCH(QString, type);
        QFETCH(QString, sent);
        QFETCH(int, exitCode);
        startTracker(QStringLiteral("ZR330"));
        ConfigElement* target = nullptr;
        if (type == QLatin1String("string")) {
            target = firstString(m_template);
        } else {
            // Takes the first parameter that is not a string and whose limits admit 10; !target
            // keeps later matches from replacing it. An empty minimum counts as 0 here, since
            // toLongLong() returns 0 for text it cannot read.
            for (ConfigElement* e : params(m_template))
                if (!target && e->attribute(QStringLiteral("param_type")) != QLatin1String("string") &&
                    e->attribute(QStringLiteral("param_min")).toLongLong() <= 10 &&
                    e->attribute(QStringLiteral("param_max")).toLongLong() >= 10 &&
                    !e->attribute(QStringLiteral("param_max")).isEmpty())
                    target = e;
        }
        QVERIFY(target);
        target->setAttribute(kValue, sent);
        const QString id = target->attribute(kNum).toUpper();
        // The tracker keeps "10" whatever it is sent, so the confirmation and the read-back both
        // come in plain decimal.
        m_tracker->setStoredValues({{id, QStringLiteral("10")}});
        const QString file = path(QStringLiteral("n.cf330"));
        save(m_template, file);
        const CliRun write =
            run({QStringLiteral("write"), QStringLiteral("--port"), port(), QStringLiteral("--verify"), file});
        QVERIFY2(write.exitCode == exitCode, qPrintable(write.out.right(800) + write.err));
        // The reply to the write and the read-back of --verify are two comparisons, and both have
        // to follow the same rule. Checking one alone would miss a mistake in the other.
        QCOMPARE(write.out.contains(QLatin1String("confirmed with another value")), exitCode != 0);
        QCOMPARE(write.out.contains(QLatin1String("differ when read back")), exitCode != 0);
        QCOMPARE(m_tracker->value(id), QStringLiteral("10"));
    }

    // A port that goes away is said once, as such, with the system's own words in brackets,
    // whatever the step and whatever the system said.
    void lostPortSaidOnce_data()
    {
        QTest::addColumn<QString>("step"); // the request the tracker has been sent when pulled out
        QTest::newRow("identifying") << QStringLiteral("getver");
        QTest::newRow("backing up") << QStringLiteral("getparam");
        QTest::newRow("writing") << QStringLiteral("setparam");
    }

    void lostPortSaidOnce()
    {
        QFETCH(QString, step);
        startTracker(QStringLiteral("Lumo"));
        VirtualTracker* tracker = m_tracker.get();
        // The timer of 0 ms puts the unplugging off until the event loop runs again, so the port
        // is not taken away while the tracker is still inside the handling of the line. Both the
        // connection and the timer have the tracker as context and end with it.
        connect(tracker, &VirtualTracker::lineReceived, tracker, [tracker, step](const QString& line) {
            if (line.startsWith(step))
                QTimer::singleShot(0, tracker, [tracker] { tracker->unplug(); });
        });
        const QString file = path(QStringLiteral("l.cflumo"));
        save(m_template, file);
        // With --backup-dir the write passes through all three steps in turn, getver, getparam and
        // setparam, so each row finds its request. Without it the backup row would have no
        // getparam to wait for.
        const CliRun write = run({QStringLiteral("write"), QStringLiteral("--port"), port(),
                                  QStringLiteral("--backup-dir"), path(QStringLiteral("backups")), file});
        QVERIFY2(write.exitCode == 2, qPrintable(write.out.right(800) + write.err));
        const QString said = write.out + write.err;
        // The loss can be noticed in several places, by the request under way and by the steps
        // around it, but the operator should read it once.
        QVERIFY2(said.count(QLatin1String("the port went away (")) == 1, qPrintable(said.right(1200)));
        QString rest = said;
        // The pattern runs to the last closing bracket on the line, so brackets inside the
        // system's own words are removed with the rest. What remains is text of the program
        // itself.
        static const QRegularExpression wentAway(QStringLiteral(R"(the port went away \([^\n]*\))"));
        rest.remove(wentAway);
        // The system's words differ with the moment of the loss. They are allowed within the
        // brackets removed above and nowhere else.
        for (const char* systemText : {"File exists", "Invalid argument", "Inappropriate ioctl", " failed:"})
            QVERIFY2(!rest.contains(QLatin1String(systemText)), qPrintable(said.right(1200)));
    }

    // The read-back says what became of a parameter it could not read: not read back because the
    // device did not answer, or because it does not know the parameter ("Invalid param ID"),
    // which is an answer, not silence. Nothing reads as if a value had been set.
    void readBackWordsWhatHappened()
    {
        startTracker(QStringLiteral("Lumo"));
        const QStringList ids = m_tracker->ids();
        // The two parameters come from the end of a list long enough for the others to be read
        // back normally.
        QVERIFY(ids.size() > 10);
        const QString silent = ids.at(ids.size() - 1);
        const QString unknown = ids.at(ids.size() - 2);
        VirtualTracker* tracker = m_tracker.get();
        // The write goes through; the read-back meets the two parameters.
        connect(tracker, &VirtualTracker::lineReceived, tracker, [tracker, silent, unknown](const QString& line) {
            // The faults are set only once a setparam has been received. Set from the start, they
            // would spoil the write itself and there would be nothing to read back. Setting them
            // again with each later getparam changes nothing.
            if (line.startsWith(QLatin1String("getparam")) &&
                !tracker->receivedLines().filter(QStringLiteral("setparam")).isEmpty()) {
                tracker->setSilentIds({silent});
                tracker->setInvalidIds({unknown});
            }
        });
        const QString file = path(QStringLiteral("v.cflumo"));
        save(m_template, file);
        const CliRun write =
            run({QStringLiteral("write"), QStringLiteral("--port"), port(), QStringLiteral("--verify"), file});
        QVERIFY2(write.exitCode == 3, qPrintable(write.out.right(800) + write.err));
        QVERIFY2(!write.out.contains(QLatin1String("value set to")), qPrintable(write.out.right(1200)));
        // Tells whether an id stands in the list below a heading. It starts at the first place the
        // heading occurs, skips that line and goes through the lines indented by two blanks; the
        // first line without the indent ends the list. The blank after the id keeps 024 from
        // matching an entry for 0246.
        const auto listedUnder = [&](const QString& heading, const QString& id) {
            const qsizetype at = write.out.indexOf(heading);
            if (at < 0)
                return false;
            const QStringList lines = write.out.mid(at).split(QLatin1Char('\n'));
            for (qsizetype i = 1; i < lines.size() && lines[i].startsWith(QLatin1String("  ")); ++i)
                if (lines[i].startsWith(QStringLiteral("  ") + id + QLatin1Char(' ')))
                    return true;
            return false;
        };
        QVERIFY2(listedUnder(QStringLiteral("not read back: no answer"), silent), qPrintable(write.out.right(1200)));
        QVERIFY2(listedUnder(QStringLiteral("not read back: the device does not know"), unknown),
                 qPrintable(write.out.right(1200)));
        // An id listed under both headings would pass the two checks above, so its absence from
        // the first list is checked separately.
        QVERIFY2(!listedUnder(QStringLiteral("not read back: no answer"), unknown), qPrintable(write.out.right(1200)));
    }
};

// Starts the tests with a QCoreApplication, so no display is needed, while timers and signals
// still work. The include below is required because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestCliFaults)
#include "tst_clifaults.moc"
