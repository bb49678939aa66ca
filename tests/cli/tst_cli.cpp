/*
 * Runs the command-line program as a child process and checks what a user or script would see:
 * exit code, stdout, stderr and the files it leaves. For most device commands a VirtualTracker in
 * this process plays the device on a pseudo-terminal, so the event loop must keep turning while
 * the child runs; a blocking wait would leave its requests unanswered. init() gives each data row
 * a fresh folder that serves as both working space and settings home, and cleanup() drops the
 * tracker. The simulate cases turn this around and run the tracker inside the child, while the
 * last two cases call rendering functions directly without a process.
 */
#include "CliProcess.h"
#include "ZrVersion.h"
#include "cli/ProgressMeter.h"
#include "cli/TerminalLogSink.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileReader.h"
#include "document/ConfigFileWriter.h"
#include "document/DeviceCatalogue.h"
#include "settings/AppSettings.h"
#include "sim/VirtualTracker.h"
#include "support/VerifyOutcome.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace zr;

namespace {

using test::CliRun;
using test::waitForExit;

// The lines of the closing summary that name parameters (indented by two blanks).
QStringList summaryEntries(const QString& out, const QString& heading)
{
    QStringList entries;
    const QStringList lines = out.mid(out.indexOf(heading)).split(QLatin1Char('\n'));
    for (qsizetype i = 1; i < lines.size() && lines[i].startsWith(QLatin1String("  ")); ++i)
        entries.append(lines[i].mid(2));
    return entries;
}

// Elements count as parameters when they carry a param_num attribute, whatever their tag is. The
// returned pointers belong to the document, so it has to outlive the list and keep these elements
// while the list is in use. The order is document order, which the callers that pick the first,
// second or last entry rely on.
QList<const ConfigElement*> params(const ConfigDocument& document)
{
    QList<const ConfigElement*> found;
    visitInDocumentOrder(document.rootElement(), [&found](const ConfigElement* e) {
        if (e->hasAttribute(QStringLiteral("param_num")))
            found.append(e);
    });
    return found;
}

// The id is put in upper case because the tracker keeps its ids that way; without this, a file
// that spells an id "00ff" would not match the tracker's "00FF" in value lookups and output
// comparisons.
QString id(const ConfigElement* e)
{
    return e->attribute(QStringLiteral("param_num")).toUpper();
}

// Returns the attribute as text, so comparisons with the tracker are exact: "5" and "05" count as
// different values.
QString valueOf(const ConfigElement* e)
{
    return e->attribute(QStringLiteral("param_value"));
}

// The first whole-number parameter with numeric limits: a value can be pushed outside them.
ConfigElement* firstBoundedInt(ConfigDocument& document)
{
    // Both limits have to parse as whole numbers, and a missing or empty limit fails the parse and
    // rules the element out. String parameters are skipped even with numeric limits, since those
    // need not bound the value itself. The const_cast only undoes the const that params() adds:
    // the document came in as non-const. The result is null when nothing fits, so callers check it
    // before use.
    for (const ConfigElement* e : params(document)) {
        bool minOk = false;
        bool maxOk = false;
        e->attribute(QStringLiteral("param_min")).toLongLong(&minOk);
        e->attribute(QStringLiteral("param_max")).toLongLong(&maxOk);
        if (minOk && maxOk && e->attribute(QStringLiteral("param_type")) != QLatin1String("string"))
            return const_cast<ConfigElement*>(e);
    }
    return nullptr;
}

// The master side of a pseudo-terminal whose slave a child process writes to as its terminal.
// Drained while the child runs, so the child never blocks on a full terminal buffer.
class TerminalCapture final
{
public:
    // Any failed step leaves the slave path empty and creates no notifier; callers test
    // slavePath() to find out. O_NOCTTY keeps the terminal from becoming the controlling terminal
    // of the test process. Non-blocking mode is set before the first read, because drain() reads
    // until nothing is left and would otherwise hang there.
    TerminalCapture()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        // ptsname() may return a static buffer that a later call overwrites, and a test can hold
        // two captures at once, so the name is copied into a QString right away.
        m_slavePath = QString::fromLocal8Bit(::ptsname(m_master));
        m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
        // The notifier is also the context object of the connection, so the lambda holding `this`
        // goes away together with it.
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { drain(); });
    }
    ~TerminalCapture()
    {
        // The notifier goes first, so that it never watches a descriptor that is already closed
        // and whose number the system may hand out again.
        m_notifier.reset();
        if (m_master >= 0)
            ::close(m_master);
    }

    QString slavePath() const { return m_slavePath; }
    // Drains once more before returning, since the child's exit can be noticed before the notifier
    // has delivered the last output. Call it after the child has ended to get the full text; the
    // bytes accumulate and are not removed by reading them.
    QByteArray bytes()
    {
        drain();
        return m_bytes;
    }

private:
    void drain()
    {
        char buffer[4096];
        ssize_t n = 0;
        // Reads until the terminal is empty. In the ordinary case the loop ends with -1 and
        // EAGAIN, which just means there is nothing more for now, and the notifier stays on for
        // the next output.
        while ((n = ::read(m_master, buffer, sizeof buffer)) > 0)
            m_bytes.append(buffer, n);
        // On Linux the master side reports EIO once the last slave descriptor is closed. The
        // descriptor then stays readable, so an enabled notifier would fire again and again and
        // keep the event loop busy.
        if (n < 0 && errno == EIO && m_notifier) // the child closed its side
            m_notifier->setEnabled(false);
    }

    int m_master = -1;
    QString m_slavePath;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_bytes;
};

} // namespace

// Exit codes are the contract checked throughout: 0 for success, 1 for a wrong command line or a
// refused password, 2 for a port, file or link that cannot be used, and 3 when the command ran but
// its result is not clean, such as unanswered parameters, failed validation, differences or an
// interrupted read. Scripts can tell these apart without parsing text, so a change of code in any
// case here is a change of behaviour for them.
class TestCli final : public QObject
{
    Q_OBJECT

private:
    // Parent of the folders of all cases. It is declared before m_dir, so it is destroyed after it
    // and the inner folder is removed first.
    QTemporaryDir m_root;
    // Folder of the running data row. init() replaces it, which removes the folder of the row
    // before, so nothing stored in settings or files carries over.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<VirtualTracker> m_tracker;
    // Template of the model being played, filled by startTracker(). Tests take element pointers
    // from it, so they must not start another tracker while they still use those pointers.
    ConfigDocument m_template;

    // Valid once init() has run. The _data functions are called before the init() of their rows,
    // which is why they use placeholders instead of calling this.
    QString path(const QString& name) const { return m_dir->filePath(name); }

    QProcessEnvironment environment() const { return test::cliEnvironment(m_dir->path()); }

    // A child that cannot be started or exceeds the timeout is killed and comes back with exit
    // code -1 and "<did not finish>" in err. As no test expects -1, a hang shows up as a failed
    // exit code comparison.
    CliRun run(const QStringList& args, const QProcessEnvironment& env, int timeoutMs = 60000)
    {
        return test::runCli(QStringLiteral(ZR_CLI_PATH), args, env, QString(), timeoutMs);
    }

    CliRun run(const QStringList& args) { return run(args, environment()); }

    // A tracker in this process, holding the parameters of its model's template.
    void startTracker(const QString& name) { ZR_VERIFY_OK(test::startTracker(name, m_tracker, m_template)); }

    // Needs a running tracker: it dereferences m_tracker, which is null until startTracker() has
    // been called in the current row.
    QString port() const { return m_tracker->portPath(); }

    // A failed check here marks the running test as failed and returns from this helper, not from
    // the test that called it.
    void writeDocument(const ConfigDocument& document, const QString& file)
    {
        const SaveResult saved = ConfigFileWriter::writeFile(document, file);
        QVERIFY2(saved.ok(), qPrintable(saved.error()));
    }

    // Fills a document the caller owns, because tests keep pointers to its elements after this
    // returns.
    static void readDocument(const QString& file, ConfigDocument& document)
    {
        QVERIFY(ConfigFileReader::readFile(file, document).ok());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_root.isValid()); }

    // Runs before every data row. The folder has to exist before its path becomes the settings
    // home. That home is set in this process too, so an AppSettings object created by a test
    // writes to the place where the child will look.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>(m_root.filePath(QStringLiteral("case-XXXXXX")));
        QVERIFY(m_dir->isValid());
        test::useSettingsHome(m_dir->path());
        m_template.clear();
    }

    // QtTest calls this after a failed check as well, so a tracker does not outlive its row.
    void cleanup() { m_tracker.reset(); }

    // The rows cover naming the parameters by model, taking them from a configuration file, and
    // sending several requests ahead of their replies. The options go to both the read and the
    // write.
    void readThenWrite_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("fromConfig"); // read the parameters of a file instead of the built-in template
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("ZR740 by model") << QStringLiteral("ZR740") << false << QStringLiteral("read.cf740")
                                        << QStringList();
        QTest::newRow("Lumo by file") << QStringLiteral("Lumo") << true << QStringLiteral("read.cflumo")
                                      << QStringList();
        QTest::newRow("ZR720, 3 in flight") << QStringLiteral("ZR720") << false << QStringLiteral("read.cf720")
                                            << QStringList{QStringLiteral("--in-flight"), QStringLiteral("3")};
    }

    void readThenWrite()
    {
        QFETCH(QString, model);
        QFETCH(bool, fromConfig);
        QFETCH(QString, file);
        QFETCH(QStringList, options);
        startTracker(model);
        m_tracker->varyValues(); // a read that stores nothing cannot pass

        // The options that tell the read which parameters to ask for. In the file row they come
        // from a configuration that the template command has just written, so that command is
        // tested along the way.
        QStringList source{QStringLiteral("--model"), model};
        if (fromConfig) {
            const QString config = path(QStringLiteral("template.cf"));
            QCOMPARE(run({QStringLiteral("template"), model, QStringLiteral("-o"), config}).exitCode, 0);
            source = QStringList{QStringLiteral("--config"), config};
        }
        // The tracker lives in this process and answers while run() waits in its event loop. If
        // the read fails, the last 2000 characters of output go into the message, since the reason
        // tends to stand at the end.
        const CliRun read = run(
            QStringList{QStringLiteral("read"), QStringLiteral("--port"), port(), QStringLiteral("-o"), path(file)} +
            source + options);
        QVERIFY2(read.exitCode == 0, qPrintable(read.err + read.out.right(2000)));
        // Output goes to a pipe here, not to a terminal, so neither the log's colour markup nor
        // ANSI escapes may appear. terminalOutput() checks the opposite case.
        QVERIFY(!read.out.contains(QLatin1String("<color")));
        QVERIFY(!read.out.contains(QLatin1Char('\x1b')));
        QVERIFY(!read.out.contains(QLatin1String("58203"))); // the password is masked in the echo
        ConfigDocument saved;
        readDocument(path(file), saved);
        const auto savedParams = params(saved);
        // The count is compared first: the loop below walks over saved elements and would not
        // notice one that is missing from the file.
        QCOMPARE(savedParams.size(), m_tracker->parameterCount());
        for (const ConfigElement* e : savedParams)
            QCOMPARE(valueOf(e), m_tracker->value(id(e)));

        // Moves the tracker away from what was just saved. If the read saved 5, the tracker now
        // holds something else, and the check after the write passes only when the write has
        // brought 5 back. Without this step a write that sends nothing would pass.
        m_tracker->varyValues();
        const CliRun write =
            run(QStringList{QStringLiteral("write"), QStringLiteral("--port"), port(), path(file)} + options);
        QVERIFY2(write.exitCode == 0, qPrintable(write.err + write.out.right(2000)));
        for (const ConfigElement* e : savedParams)
            QCOMPARE(m_tracker->value(id(e)), valueOf(e));
    }

    void unansweredReadExitsThree()
    {
        startTracker(QStringLiteral("ZR330"));
        const auto all = params(m_template);
        QVERIFY(all.size() > 3);
        // The first and the last parameter are silenced to cover both ends of the read: the
        // command must go on after a missing reply at the start and also notice one at the very
        // end.
        const QStringList silent{id(all.first()), id(all.last())};
        m_tracker->setSilentIds(silent);
        const CliRun read = run({QStringLiteral("read"), QStringLiteral("--port"), port(), QStringLiteral("--model"),
                                 QStringLiteral("ZR330"), QStringLiteral("-o"), path(QStringLiteral("part.cf330"))});
        QCOMPARE(read.exitCode, 3);
        const QStringList entries = summaryEntries(read.out, QStringLiteral("were not answered"));
        // The size is checked before the entries are indexed. The loop then expects them in
        // document order, each id followed by a blank so that a longer id with the same beginning
        // does not match.
        QCOMPARE(entries.size(), silent.size());
        for (int i = 0; i < silent.size(); ++i)
            QVERIFY2(entries[i].startsWith(silent[i] + QLatin1Char(' ')), qPrintable(read.out));
        QVERIFY(QFile::exists(path(QStringLiteral("part.cf330")))); // saved with the substitutes
    }

    void unconfirmedWriteNamesEachParameter()
    {
        // Covers two ways a write can go wrong: one parameter gets a reply that rejects its id,
        // another gets no reply at all. Both have to end up in the same list of unconfirmed
        // parameters.
        startTracker(QStringLiteral("ZR330"));
        const auto all = params(m_template);
        const ConfigElement* refused = all.at(1);
        const ConfigElement* silent = all.at(2);
        m_tracker->setInvalidIds({id(refused)});
        m_tracker->setSilentIds({id(silent)});
        writeDocument(m_template, path(QStringLiteral("w.cf330")));
        const CliRun write =
            run({QStringLiteral("write"), QStringLiteral("--port"), port(), path(QStringLiteral("w.cf330"))});
        QCOMPARE(write.exitCode, 3);
        const QStringList entries = summaryEntries(write.out, QStringLiteral("were not confirmed"));
        // Exactly two entries, so parameters that were written properly must not be listed. Each
        // entry is then compared as a whole, in the form "ID name - description", without regard
        // to order.
        QCOMPARE(entries.size(), 2);
        for (const ConfigElement* e : {refused, silent}) {
            QVERIFY2(entries.contains(id(e) + QLatin1Char(' ') + e->attribute(QStringLiteral("param_name")) +
                                      QLatin1String(" - ") + e->attribute(QStringLiteral("param_desc"))),
                     qPrintable(write.out));
        }
    }

    void unusablePortOrFile_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("named");
        // The port and the folder do not exist yet when the rows are built, so they stand in the
        // arguments as @PORT and @DIR and are filled in by the test.
        const QString P = QStringLiteral("@PORT");
        QTest::newRow("port missing") << QStringList{QStringLiteral("identify"), QStringLiteral("--port"),
                                                     QStringLiteral("/dev/zr-no-such-port")}
                                      << QStringLiteral("/dev/zr-no-such-port");
        QTest::newRow("read into missing port")
            << QStringList{QStringLiteral("read"),    QStringLiteral("--port"), QStringLiteral("/nonexistent/tty0"),
                           QStringLiteral("--model"), QStringLiteral("Lumo"),   QStringLiteral("-o"),
                           QStringLiteral("@DIR/x")}
            << QStringLiteral("/nonexistent/tty0");
        // The port in this row works, so the failure has to come from the file alone and the
        // message has to name it.
        QTest::newRow("write of missing file")
            << QStringList{QStringLiteral("write"), QStringLiteral("--port"), P, QStringLiteral("@DIR/none.cf330")}
            << QStringLiteral("none.cf330");
        QTest::newRow("config is a folder")
            << QStringList{QStringLiteral("read"),     QStringLiteral("--port"), P,
                           QStringLiteral("--config"), QStringLiteral("@DIR"),   QStringLiteral("-o"),
                           QStringLiteral("@DIR/x")}
            << QStringLiteral("@DIR");
        QTest::newRow("malformed file") << QStringList{QStringLiteral("validate"), QStringLiteral("@DIR/broken.cf330")}
                                        << QStringLiteral("broken.cf330");
        QTest::newRow("output folder missing") << QStringList{QStringLiteral("read"),
                                                              QStringLiteral("--port"),
                                                              P,
                                                              QStringLiteral("--model"),
                                                              QStringLiteral("ZR330"),
                                                              QStringLiteral("-o"),
                                                              QStringLiteral("@DIR/no/such/dir/x.cf330")}
                                               << QStringLiteral("x.cf330");
        QTest::newRow("password file missing")
            << QStringList{QStringLiteral("send"),   QStringLiteral("--port"),          P,
                           QStringLiteral("getver"), QStringLiteral("--password-file"), QStringLiteral("@DIR/nopass")}
            << QStringLiteral("nopass");
        // Neither side can be used: the first is malformed and the second does not exist. The
        // message has to name at least the first.
        QTest::newRow("diff with missing side")
            << QStringList{QStringLiteral("diff"), QStringLiteral("@DIR/broken.cf330"), QStringLiteral("@DIR/gone")}
            << QStringLiteral("broken.cf330");
    }

    void unusablePortOrFile()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, named);
        // Started for every row, also those that use no port, because the replacement below calls
        // port() for each argument.
        startTracker(QStringLiteral("ZR330"));
        QFile broken(path(QStringLiteral("broken.cf330")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // The text breaks off inside the param tag, so it is not well-formed XML and parsing must
        // fail. Rows that do not use the file are not affected by it.
        broken.write("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<zr330><param param_num=\"0101\"");
        broken.close();
        for (QString& arg : args)
            arg.replace(QLatin1String("@PORT"), port()).replace(QLatin1String("@DIR"), m_dir->path());
        // One row expects the folder itself in the message, so the expected text needs the same
        // replacement as the arguments.
        named.replace(QLatin1String("@DIR"), m_dir->path());
        const CliRun result = run(args);
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains(named), qPrintable(result.err));
    }

    void identify_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("expected");
        // The firmware line stays empty for this model although the test sets a firmware on the
        // tracker, while the other rows show it after the device's own name.
        QTest::newRow("ZR740") << QStringLiteral("ZR740")
                               << QStringLiteral("Model: ZR740\nFirmware: \nIMEI: 861234567890123\n");
        QTest::newRow("ZR720") << QStringLiteral("ZR720")
                               << QStringLiteral("Model: ZR720\nFirmware: ZR720 VER 9.9.9\nIMEI: 861234567890123\n");
        QTest::newRow("Lumo") << QStringLiteral("Lumo")
                              << QStringLiteral("Model: Lumo\nFirmware: LuMO 9.9.9\nIMEI: 861234567890123\n");
        // Two names meet here: the model line gives ZR720, whose parameters this tracker serves,
        // while the firmware text keeps the name the device reports, ZR950.
        QTest::newRow("ZR950 as ZR720") << QStringLiteral("ZR950")
                                        << QStringLiteral(
                                               "Model: ZR720\nFirmware: ZR950 VER 9.9.9\nIMEI: 861234567890123\n");
    }

    void identify()
    {
        QFETCH(QString, model);
        QFETCH(QString, expected);
        startTracker(model);
        m_tracker->setFirmware(QStringLiteral("9.9.9"));
        m_tracker->setImei(QStringLiteral("861234567890123"));
        const CliRun result = run({QStringLiteral("identify"), QStringLiteral("--port"), port()});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        // Just the end of the output is compared, so log lines printed before the three result
        // lines do not matter, but nothing may follow them.
        QVERIFY2(result.out.endsWith(expected), qPrintable(result.out));
    }

    void identifyWithoutKnownModelExitsThree()
    {
        startTracker(QStringLiteral("ZR330")); // its version reply names no model of the list
        const CliRun result = run({QStringLiteral("identify"), QStringLiteral("--port"), port(),
                                   QStringLiteral("--wait"), QStringLiteral("300")});
        // An unknown model is a result, not a crash or a usage error: the report still goes to
        // stdout with UNKNOWN in it, and stderr explains the exit code.
        QCOMPARE(result.exitCode, 3);
        QVERIFY(result.out.contains(QLatin1String("Model: UNKNOWN\n")));
        QVERIFY(result.err.contains(QLatin1String("model")));
    }

    void sendPrintsReplies()
    {
        startTracker(QStringLiteral("Lumo"));
        const CliRun result = run({QStringLiteral("send"), QStringLiteral("--port"), port(),
                                   QStringLiteral("getstatus"), QStringLiteral("--wait"), QStringLiteral("400")});
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.out.contains(QLatin1String("Data Link: 1")), qPrintable(result.out));
        // The order matters: the password has to go out before the command, or a locked tracker
        // would not obey it. The comparison is limited to the first two lines, so anything sent
        // later is left open.
        QCOMPARE(m_tracker->receivedLines().mid(0, 2),
                 QStringList({QStringLiteral("TPASS: 58203;"), QStringLiteral("getstatus;")}));
    }

    void passwordOrder_data()
    {
        QTest::addColumn<bool>("useFile");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // Each row leaves the lower-ranking sources filled with values of their own. In this one
        // the file, the environment and the settings all hold a password, so only the right order
        // yields "file-pw"; with one source set, any order would pass.
        QTest::newRow("file first") << true << QStringLiteral("env-pw") << QStringLiteral("stored-pw")
                                    << QStringLiteral("file-pw");
        QTest::newRow("environment second")
            << false << QStringLiteral("env-pw") << QStringLiteral("stored-pw") << QStringLiteral("env-pw");
        QTest::newRow("settings third") << false << QString() << QStringLiteral("stored-pw")
                                        << QStringLiteral("stored-pw");
        QTest::newRow("factory default last") << false << QString() << QString() << QStringLiteral("58203");
    }

    void passwordOrder()
    {
        QFETCH(bool, useFile);
        QFETCH(QString, environment);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        startTracker(QStringLiteral("ZR330"));
        m_tracker->setPassword(expected);
        // Needs `this->` because the fetched column is a local variable that is also called
        // environment and hides the method.
        QProcessEnvironment env = this->environment();
        if (!environment.isEmpty())
            env.insert(QStringLiteral("ZRCONFIG_PASSWORD"), environment);
        // The settings are written by this process and read by the child, so sync() has to succeed
        // before the run starts. An empty column writes nothing, which leaves the factory default
        // to take effect.
        if (!stored.isEmpty()) {
            AppSettings settings;
            QVERIFY(settings.setDevicePassword(stored).ok());
            QVERIFY(settings.sync().ok());
        }
        QStringList args{QStringLiteral("send"),      QStringLiteral("--port"), port(),
                         QStringLiteral("getstatus"), QStringLiteral("--wait"), QStringLiteral("200")};
        if (useFile) {
            QFile file(path(QStringLiteral("pw.txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The CR LF and the second line show how the file is read: the password is the first
            // line without its line end, so "file-pw" is expected and not "file-pw\r".
            file.write("file-pw\r\nsecond line\n");
            file.close();
            args << QStringLiteral("--password-file") << file.fileName();
        }
        const CliRun result = run(args, env);
        QCOMPARE(result.exitCode, 0);
        // value(0) gives an empty string when nothing was received, so the comparison fails with a
        // readable message instead of reading past the end of the list.
        QCOMPARE(m_tracker->receivedLines().value(0), QStringLiteral("TPASS: %1;").arg(expected));
        QVERIFY(!result.out.contains(expected));
        // The echo tells nothing of the password, not even its length.
        QVERIFY2(result.out.contains(QLatin1String("TPASS: ********;")), qPrintable(result.out));
        QVERIFY(result.out.contains(QLatin1String("Data Link"))); // the tracker took the password
    }

    // The password goes out inside one command: a ";", CR or LF in it would end that command and
    // send the rest as commands of its own, wherever the password came from.
    void passwordThatWouldEndItsCommandIsRefused_data()
    {
        // `source` selects how the password reaches the program; `said` is the text by which the
        // error has to point to that source, so the user knows where to correct it.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("said");
        // Sent as it is, this would reach the tracker as "TPASS: 1234;" followed by "setparam 0246
        // 777;", and the second part would change a parameter.
        const QString injected = QStringLiteral("1234;setparam 0246 777");
        QTest::newRow("password file, ;") << QStringLiteral("file") << injected << QStringLiteral("pw.txt");
        QTest::newRow("password file, CR")
            << QStringLiteral("file") << QStringLiteral("1234\rsetparam 0246 777") << QStringLiteral("pw.txt");
        QTest::newRow("environment, ;") << QStringLiteral("environment") << injected
                                        << QStringLiteral("ZRCONFIG_PASSWORD");
        QTest::newRow("environment, LF") << QStringLiteral("environment") << QStringLiteral("1234\nsetparam 0246 777")
                                         << QStringLiteral("ZRCONFIG_PASSWORD");
        QTest::newRow("stored settings, ;") << QStringLiteral("stored") << injected << QStringLiteral("settings");
    }

    void passwordThatWouldEndItsCommandIsRefused()
    {
        QFETCH(QString, source);
        QFETCH(QString, password);
        QFETCH(QString, said);
        startTracker(QStringLiteral("ZR740"));
        // Kept to show at the end that the parameter named inside the password still has its old
        // value.
        const QString before = m_tracker->value(QStringLiteral("0246"));
        QProcessEnvironment env = environment();
        QStringList args{QStringLiteral("identify"), QStringLiteral("--port"), port(), QStringLiteral("--wait"),
                         QStringLiteral("300")};
        if (source == QLatin1String("file")) {
            QFile file(path(QStringLiteral("pw.txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The LF added here ends the password line, as in an ordinary text file. An LF inside
            // the password would do the same, which is why the file rows use ";" and CR.
            file.write(password.toUtf8() + "\n");
            file.close();
            args << QStringLiteral("--password-file") << file.fileName();
        } else if (source == QLatin1String("environment")) {
            env.insert(QStringLiteral("ZRCONFIG_PASSWORD"), password);
        } else {
            AppSettings settings;
            QVERIFY(settings.setDevicePassword(password).ok());
            QVERIFY(settings.sync().ok());
        }
        const CliRun result = run(args, env);
        QVERIFY2(result.exitCode == 1, qPrintable(result.out + result.err));
        QVERIFY2(result.err.contains(said), qPrintable(result.err));
        QVERIFY2(result.err.contains(QLatin1String("\";\", CR or LF")), qPrintable(result.err));
        // The message may describe the problem but not quote the password; "setparam" is a part of
        // it that would show up if it did.
        QVERIFY2(!result.err.contains(QLatin1String("setparam")), qPrintable(result.err));
        // Nothing at all may have been received: the check has to come before the first byte goes
        // out, not after the harmless first part of the password.
        QVERIFY2(m_tracker->receivedLines().isEmpty(), qPrintable(m_tracker->receivedLines().join('\n')));
        QCOMPARE(m_tracker->value(QStringLiteral("0246")), before);
    }

    void validate_data()
    {
        QTest::addColumn<QString>("newValue"); // empty: leave the template as it is
        QTest::addColumn<int>("exitCode");
        QTest::newRow("template as shipped") << QString() << 0;
        // A placeholder, as the limit is known only once the test has loaded the template. With a
        // maximum of 100 it becomes 101, the smallest whole number outside the range.
        QTest::newRow("above the maximum") << QStringLiteral("@MAX+1") << 3;
        QTest::newRow("not a number") << QStringLiteral("abc") << 3;
    }

    void validate()
    {
        QFETCH(QString, newValue);
        QFETCH(int, exitCode);
        ConfigDocument document;
        QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kZR330, document).ok());
        // Searched in the untouched template, so the other parameters keep valid values and
        // exactly one failure can be expected.
        ConfigElement* target = firstBoundedInt(document);
        QVERIFY(target);
        if (!newValue.isEmpty()) {
            if (newValue == QLatin1String("@MAX+1"))
                newValue = QString::number(target->attribute(QStringLiteral("param_max")).toLongLong() + 1);
            target->setAttribute(QStringLiteral("param_value"), newValue);
        }
        writeDocument(document, path(QStringLiteral("v.cf330")));
        const CliRun result = run({QStringLiteral("validate"), path(QStringLiteral("v.cf330"))});
        QCOMPARE(result.exitCode, exitCode);
        if (exitCode == 3) {
            // The failure line has to lead with the id and quote the offending value, so that the
            // user can find it in the file.
            QVERIFY2(result.out.startsWith(id(target) + QLatin1String(" (")), qPrintable(result.out));
            QVERIFY(result.out.contains(QLatin1Char('"') + newValue + QLatin1Char('"')));
            QCOMPARE(result.out.count(QLatin1Char('\n')), 2); // one failure and the total
        }
    }

    void diff_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("same") << QString() << 0 << QString();
        // @ID, @OLD and @A depend on the template and the folder of the row, so the test fills
        // them in.
        QTest::newRow("value differs") << QStringLiteral("value") << 3 << QStringLiteral("@ID: \"@OLD\" -> \"777\"\n");
        QTest::newRow("only in the first") << QStringLiteral("remove") << 3 << QStringLiteral("@ID: only in @A\n");
    }

    void diff()
    {
        QFETCH(QString, change);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        // Two separate copies of the same template. Only b is changed, so every reported
        // difference comes from that one change.
        ConfigDocument a;
        ConfigDocument b;
        QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kZR330, a).ok());
        QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kZR330, b).ok());
        ConfigElement* target = firstBoundedInt(b);
        QVERIFY(target);
        const QString targetId = id(target);
        // Taken before the change below, which may overwrite the value or the id.
        const QString old = valueOf(target);
        if (change == QLatin1String("value"))
            target->setAttribute(QStringLiteral("param_value"), QStringLiteral("777"));
        else if (change == QLatin1String("remove"))
            target->setAttribute(QStringLiteral("param_num"), QStringLiteral("FFFE")); // also only in B
        writeDocument(a, path(QStringLiteral("a.cf330")));
        writeDocument(b, path(QStringLiteral("b.cf330")));
        const CliRun result =
            run({QStringLiteral("diff"), path(QStringLiteral("a.cf330")), path(QStringLiteral("b.cf330"))});
        QCOMPARE(result.exitCode, exitCode);
        // Builds the expected text from the saved id and value. If the target were 0101 with the
        // value 5, the value row would become `0101: "5" -> "777"`.
        expected.replace(QLatin1String("@ID"), targetId)
            .replace(QLatin1String("@OLD"), old)
            .replace(QLatin1String("@A"), path(QStringLiteral("a.cf330")));
        // Renaming the id in b gives two differences: the old id is missing there and FFFE is
        // missing in a. The expected order puts the id found only in the first file before the one
        // found only in the second.
        if (change == QLatin1String("remove"))
            expected += QStringLiteral("FFFE: only in %1\n").arg(path(QStringLiteral("b.cf330")));
        if (exitCode == 3)
            QCOMPARE(result.out, expected);
    }

    void usageErrors_data()
    {
        // The port /dev/x stands for one that is never opened: a missing port gives exit code 2
        // elsewhere, while these rows expect 1, so the command line has to be checked before any
        // device is touched.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("hint");
        QTest::newRow("no command") << QStringList{} << QStringLiteral("Usage:");
        QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")} << QStringLiteral("frobnicate");
        QTest::newRow("password on the command line")
            << QStringList{QStringLiteral("send"),       QStringLiteral("--port"), QStringLiteral("/dev/x"),
                           QStringLiteral("--password"), QStringLiteral("1234"),   QStringLiteral("getver")}
            << QStringLiteral("--password-file");
        QTest::newRow("read without output")
            << QStringList{QStringLiteral("read"), QStringLiteral("--port"), QStringLiteral("/dev/x"),
                           QStringLiteral("--model"), QStringLiteral("Lumo")}
            << QStringLiteral("-o OUT");
        QTest::newRow("model and config")
            << QStringList{QStringLiteral("read"),    QStringLiteral("--port"), QStringLiteral("/dev/x"),
                           QStringLiteral("--model"), QStringLiteral("Lumo"),   QStringLiteral("--config"),
                           QStringLiteral("f"),       QStringLiteral("-o"),     QStringLiteral("o")}
            << QStringLiteral("either --model");
        // The range rows use a value just outside a limit: 0 below 1 here, 1025 above 1024, 9
        // below 10 and 5 above 4. An off-by-one in a limit would let such a value through.
        QTest::newRow("params count out of range")
            << QStringList{QStringLiteral("identify"), QStringLiteral("--port"), QStringLiteral("/dev/x"),
                           QStringLiteral("--params-count"), QStringLiteral("0")}
            << QStringLiteral("--params-count takes a whole number from 1 to 10, not \"0\"");
        QTest::newRow("request line length out of range")
            << QStringList{QStringLiteral("identify"), QStringLiteral("--port"), QStringLiteral("/dev/x"),
                           QStringLiteral("--params-len"), QStringLiteral("1025")}
            << QStringLiteral("--params-len takes a whole number from 1 to 1024, not \"1025\"");
        QTest::newRow("wait time out of range")
            << QStringList{QStringLiteral("identify"), QStringLiteral("--port"), QStringLiteral("/dev/x"),
                           QStringLiteral("--wait-time"), QStringLiteral("9")}
            << QStringLiteral("--wait-time takes a whole number from 10 to 100000, not \"9\"");
        QTest::newRow("requests in flight out of range")
            << QStringList{QStringLiteral("identify"), QStringLiteral("--port"), QStringLiteral("/dev/x"),
                           QStringLiteral("--in-flight"), QStringLiteral("5")}
            << QStringLiteral("--in-flight takes a whole number from 1 to 4");
        QTest::newRow("requests in flight neither a number nor auto")
            << QStringList{QStringLiteral("identify"), QStringLiteral("--port"), QStringLiteral("/dev/x"),
                           QStringLiteral("--in-flight"), QStringLiteral("automatic")}
            << QStringLiteral("from 1 to 4 or auto, not \"automatic\"");
        QTest::newRow("receive buffer not a size")
            << QStringList{QStringLiteral("simulate"), QStringLiteral("--model"), QStringLiteral("Lumo"),
                           QStringLiteral("--rx-buffer"), QStringLiteral("-1")}
            << QStringLiteral("--rx-buffer takes a whole number of bytes");
        QTest::newRow("speed not offered")
            << QStringList{QStringLiteral("identify"), QStringLiteral("--port"), QStringLiteral("/dev/x"),
                           QStringLiteral("--baud"), QStringLiteral("9600")}
            << QStringLiteral("--baud takes one of 115200, 230400, 256000, 460800, 921600, not \"9600\"");
        QTest::newRow("unknown model") << QStringList{QStringLiteral("template"), QStringLiteral("ZR999"),
                                                      QStringLiteral("-o"), QStringLiteral("x")}
                                       << QStringLiteral("ZR999");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("ports"), QStringLiteral("--colour")}
                                        << QStringLiteral("colour");
        QTest::newRow("diff of one file")
            << QStringList{QStringLiteral("diff"), QStringLiteral("a")} << QStringLiteral("two files");
        QTest::newRow("simulate without model") << QStringList{QStringLiteral("simulate")} << QStringLiteral("--model");
        QTest::newRow("device command without port")
            << QStringList{QStringLiteral("identify")} << QStringLiteral("--port");
        QTest::newRow("language not offered")
            << QStringList{QStringLiteral("--lang"), QStringLiteral("de"), QStringLiteral("ports")}
            << QStringLiteral("--lang takes ru, en or system");
        // The valid language comes first and the bad one after the command, so each occurrence has
        // to be checked and not just the first.
        QTest::newRow("language not offered, after one that is")
            << QStringList{QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("ports"),
                           QStringLiteral("--lang=de")}
            << QStringLiteral("--lang takes ru, en or system");
        QTest::newRow("ports with an argument") << QStringList{QStringLiteral("ports"), QStringLiteral("/dev/ttyS0")}
                                                << QStringLiteral("ports takes no arguments");
    }

    // The engine's messages follow --lang, else the language stored by the window; Russian by default.
    void engineMessagesFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("stored"); // empty: the settings file names no language
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("expected");
        // The start of the message for malformed XML in each language. The text after it, such as
        // the line number, is left out of the comparison.
        const QString russian = QStringLiteral("Ошибка XML в строке");
        const QString english = QStringLiteral("XML error on line");
        QTest::newRow("default") << QString() << QStringList{} << russian;
        QTest::newRow("--lang en before the command")
            << QString() << QStringList{QStringLiteral("--lang"), QStringLiteral("en")} << english;
        // The prefix @AFTER is for the test alone: it marks an option that goes behind the command
        // name and is cut off before the run.
        QTest::newRow("--lang=en after it") << QString() << QStringList{QStringLiteral("@AFTER--lang=en")} << english;
        QTest::newRow("stored en") << QStringLiteral("en") << QStringList{} << english;
        QTest::newRow("stored en, --lang ru")
            << QStringLiteral("en") << QStringList{QStringLiteral("--lang"), QStringLiteral("ru")} << russian;
        // As with any option given twice, the last one holds.
        QTest::newRow("--lang ru, then --lang=en")
            << QString()
            << QStringList{QStringLiteral("--lang"), QStringLiteral("ru"), QStringLiteral("@AFTER--lang=en")}
            << english;
    }

    void engineMessagesFollowTheLanguage()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, options);
        QFETCH(QString, expected);
        // With an empty column no settings file is written, so the program falls back to its
        // default language.
        if (!stored.isEmpty()) {
            AppSettings settings;
            settings.setValue(Setting::Language, stored);
            QVERIFY(settings.sync().ok());
        }
        QFile broken(path(QStringLiteral("broken.cf330")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // A file cut off inside a tag makes the XML reader fail, which is an easy way to get a
        // message from the engine and not from the command-line layer.
        broken.write("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<zr330><param param_num=\"0101\"");
        broken.close();
        QStringList args;
        QStringList after;
        for (const QString& option : options) {
            if (option.startsWith(QLatin1String("@AFTER")))
                after.append(option.mid(6));
            else
                args.append(option);
        }
        // Options are split around the command. The row that gives the language twice becomes
        // "--lang ru validate --lang=en FILE", and English is expected because the later one
        // holds.
        args << QStringLiteral("validate") << after << broken.fileName();
        const CliRun result = run(args);
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains(expected), qPrintable(result.err));
    }

    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, hint);
        const CliRun result = run(args);
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(hint), qPrintable(result.err));
        // Errors belong on stderr alone, so a script that captures stdout does not take a usage
        // message for a result.
        QVERIFY(result.out.isEmpty());
    }

    void helpAndVersion()
    {
        const CliRun version = run({QStringLiteral("--version")});
        QCOMPARE(version.exitCode, 0);
        // The literals are joined at compile time, so ZR_VERSION_STRING has to be a string literal
        // macro.
        QCOMPARE(version.out, QStringLiteral("zrconfig-cli " ZR_VERSION_STRING "\n"));
        const CliRun help = run({QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        // The commands are listed by hand, so a new command is covered here only after its name
        // has been added.
        for (const char* command :
             {"ports", "identify", "read", "write", "send", "template", "validate", "diff", "simulate"}) {
            const QString name = QLatin1String(command);
            // Two blanks before the name and one after it match an entry of the command list, and
            // not the same word in running text such as "read" inside a description.
            QVERIFY2(help.out.contains(QLatin1String("  ") + name + QLatin1Char(' ')), command);
            const CliRun commandHelp = run({name, QStringLiteral("--help")});
            QCOMPARE(commandHelp.exitCode, 0);
            QVERIFY2(commandHelp.out.startsWith(QStringLiteral("Usage: zrconfig-cli %1 [options]").arg(name)),
                     qPrintable(commandHelp.out));
        }
    }

    // The virtual tracker as its own process, the way the demo runs it.
    void simulateServesUntilTerminated()
    {
        const QString link = path(QStringLiteral("tracker"));
        QProcess simulator;
        simulator.setProcessEnvironment(environment());
        simulator.start(QStringLiteral(ZR_CLI_PATH), {QStringLiteral("simulate"), QStringLiteral("--model"),
                                                      QStringLiteral("ZR720"), QStringLiteral("--link"), link});
        QVERIFY(simulator.waitForStarted(10000));
        // The first line on stdout is the terminal's path, and it also serves as the sign that the
        // simulator is ready. Events are processed while waiting for it.
        QTRY_VERIFY_WITH_TIMEOUT(simulator.canReadLine(), 10000);
        const QString ptyPath = QString::fromUtf8(simulator.readLine()).trimmed();
        QVERIFY(ptyPath.startsWith(QLatin1String("/dev/")));
        // Checked without a further wait, so the link has to be in place by the time the path is
        // printed. Anyone who waits for that line can open the link at once.
        QCOMPARE(QFileInfo(link).symLinkTarget(), ptyPath);

        // Goes through the link and not the printed path, which shows that a client can use the
        // stable name. The tracker runs in another process here, so it does not depend on this
        // event loop.
        const CliRun identify = run({QStringLiteral("identify"), QStringLiteral("--port"), link});
        QCOMPARE(identify.exitCode, 0);
        QVERIFY(identify.out.contains(QLatin1String("Model: ZR720\n")));

        simulator.terminate(); // SIGTERM
        QVERIFY(waitForExit(simulator, 10000));
        // A process killed by SIGTERM would be reported as a crash. A normal exit with code 0
        // shows that the signal was caught and the simulator shut down by itself.
        QCOMPARE(simulator.exitStatus(), QProcess::NormalExit);
        QCOMPARE(simulator.exitCode(), 0);
        // isSymLink() looks at the link itself. exists() would follow it, and as the terminal is
        // gone by now, it would report false even for a link that was left behind.
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    // Only a link to a pseudo-terminal, or to nothing, is taken for one left by a killed run:
    // a link to anything else (an adapter's /dev/serial/by-id link, a file) is someone's.
    void simulateKeepsALinkToSomethingElse()
    {
        const QString file = path(QStringLiteral("notes.txt"));
        QFile notes(file);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("kept");
        notes.close();
        const QString link = path(QStringLiteral("current"));
        QVERIFY(QFile::link(file, link));
        // The limit is short because a simulator that accepted the link would serve until it is
        // terminated; the run is then killed and the exit code check below fails.
        const CliRun result = run({QStringLiteral("simulate"), QStringLiteral("--model"), QStringLiteral("ZR720"),
                                   QStringLiteral("--link"), link},
                                  environment(), 10000);
        QVERIFY2(result.exitCode == 2, qPrintable(result.out + result.err));
        QVERIFY2(result.err.contains(link), qPrintable(result.err));
        // The refusal must also leave the link as it was, still pointing to the user's file.
        QCOMPARE(QFileInfo(link).symLinkTarget(), file);
    }

    // On a terminal the replies come in ANSI colours and stderr carries the progress bar.
    void terminalOutput()
    {
        startTracker(QStringLiteral("ZR330"));
        // Two terminals, one for each stream, so the test can tell what went to stdout from what
        // went to stderr.
        TerminalCapture out;
        TerminalCapture err;
        QVERIFY(!out.slavePath().isEmpty() && !err.slavePath().isEmpty());
        QProcess process;
        process.setProcessEnvironment(environment());
        // The child gets the slave side opened as its output. To the child it is a real terminal,
        // which is what switches on the colours and the progress bar.
        process.setStandardOutputFile(out.slavePath());
        process.setStandardErrorFile(err.slavePath());
        process.start(QStringLiteral(ZR_CLI_PATH),
                      {QStringLiteral("read"), QStringLiteral("--port"), port(), QStringLiteral("--model"),
                       QStringLiteral("ZR330"), QStringLiteral("-o"), path(QStringLiteral("t.cf330"))});
        QVERIFY(process.waitForStarted(10000));
        // The event loop serves three parties during this wait: the tracker that answers the read
        // and the two captures that empty the terminals.
        QVERIFY(waitForExit(process, 60000));
        QCOMPARE(process.exitCode(), 0);
        const QByteArray shown = out.bytes();
        QVERIFY2(shown.contains("\x1b[34m"), shown.left(300).constData()); // blue operation messages
        QVERIFY(shown.contains("\x1b[32mTPASS: ********;"));               // green echo, password masked
        QVERIFY(!shown.contains("<color"));
        const QByteArray progress = err.bytes();
        // The carriage return and the "erase to end of line" sequence let each update overwrite
        // the one before, so the bar stays on one line.
        QVERIFY2(progress.contains("\r\x1b[KReading ["), progress.left(300).constData());
        // Done and total counts at the end of the read. The number is tied to the ZR330 template,
        // so adding or removing a parameter there changes this text.
        QVERIFY(progress.contains("] 100% 30/30 "));
    }

    // Ctrl+C ends a long read cleanly: the report and what was read still come out, beside the output.
    void interruptedReadStillReportsAndSaves()
    {
        startTracker(QStringLiteral("Lumo"));
        // Slows every reply down so that the read is still under way when the signal arrives;
        // without the delay it could finish first.
        m_tracker->setReplyLatencyMs(40);
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(ZR_CLI_PATH),
                      {QStringLiteral("read"), QStringLiteral("--port"), port(), QStringLiteral("--model"),
                       QStringLiteral("Lumo"), QStringLiteral("-o"), path(QStringLiteral("i.cflumo"))});
        QVERIFY(process.waitForStarted(10000));
        // Waits until at least six lines have arrived, so the password is behind and some
        // parameters have been asked for when the read is interrupted.
        QTRY_VERIFY_WITH_TIMEOUT(m_tracker->receivedLines().size() > 5, 20000);
        ::kill(static_cast<pid_t>(process.processId()), SIGINT);
        QVERIFY(waitForExit(process, 30000));
        // A normal exit with code 3 means that the signal was handled: the program ended by itself
        // and reported an incomplete result, where an unhandled SIGINT would count as a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 3);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(out.contains(QLatin1String("The read was stopped before its end")), qPrintable(out.right(500)));
        // The incomplete result gets a name of its own and the requested file is not created, so a
        // partial read cannot be mistaken for a full one or replace an earlier one.
        QVERIFY(QFile::exists(path(QStringLiteral("i.cflumo.partial"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("i.cflumo"))));
    }

    void portsIncludeExtraPorts()
    {
        const QString link = path(QStringLiteral("extra-port"));
        // /dev/null is a device that exists on every system, so the case needs no serial hardware.
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), link));
        QProcessEnvironment env = environment();
        // Entries are separated by colons. The list holds a usable path, an empty entry and a path
        // that does not exist; the first has to be listed and the missing one left out.
        env.insert(QStringLiteral("ZRCONFIG_EXTRA_PORTS"), QStringLiteral("%1::/nonexistent/port").arg(link));
        const CliRun result = run({QStringLiteral("ports")}, env);
        QCOMPARE(result.exitCode, 0);
        // The tab after the path shows that it stands as a column of its own and not as part of a
        // longer path.
        QVERIFY2(result.out.contains(link + QLatin1Char('\t')), qPrintable(result.out));
        QVERIFY(!result.out.contains(QLatin1String("/nonexistent/port")));
    }

    void terminalRendering_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<bool>("colours");
        QTest::addColumn<QString>("expected");
        const QString text = QStringLiteral("Ошибка записи параметра <color clBlack>0101");
        QTest::newRow("plain") << text << false << QStringLiteral("Ошибка записи параметра 0101\n");
        // The line opens in the colour passed to render(), red (31). The tag for black turns into
        // a reset (0) instead of the code for black, so the text keeps the terminal's own colour
        // and stays readable on a dark background. A last reset before the line end keeps the
        // colour from running into the next line.
        QTest::newRow("ansi") << text << true << QStringLiteral("\x1b[31mОшибка записи параметра \x1b[0m0101\x1b[0m\n");
        QTest::newRow("line ends") << QStringLiteral("a\r\nb") << false << QStringLiteral("a\nb\n");
        // A tag without its closing ">" is not a tag, so its text is shown and nothing is lost
        // from the message.
        QTest::newRow("broken tag kept as text")
            << QStringLiteral("x <color clRed") << false << QStringLiteral("x <color clRed\n");
    }

    void terminalRendering()
    {
        QFETCH(QString, markup);
        QFETCH(bool, colours);
        QFETCH(QString, expected);
        // The rows differ in markup and in whether colours are on; the base colour is the same for
        // all, and without colours it leaves no trace in the output.
        QCOMPARE(cli::TerminalLogSink::render(markup, true, LogColours::clRed, colours), expected);
    }

    void progressLine()
    {
        // The bar is 10 cells wide, so 40 percent fills 4 of them. The percentage is padded to
        // three places, which gives "40%" a second blank in front and keeps the line from shifting
        // as the number grows.
        QCOMPARE(cli::ProgressMeter::render(QStringLiteral("Reading"), 40, 288, 720, 12.5, 10),
                 QStringLiteral("Reading [####......]  40% 288/720 12.5 param/s"));
        // A percentage above 100 is held at 100: the 130 passed in shows as 100% with all 4 cells
        // filled and does not run past the end of the bar. A rate of zero still gets its decimal.
        QCOMPARE(cli::ProgressMeter::render(QStringLiteral("Writing"), 130, 1, 1, 0, 4),
                 QStringLiteral("Writing [####] 100% 1/1 0.0 param/s"));
    }
};

// Creates a QCoreApplication without any GUI, which is enough for the event loop, processes and
// notifiers used here, so the tests also run without a display.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
