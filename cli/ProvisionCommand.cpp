/*
 * Checks everything that can be checked without a device, starts one worker process per port and
 * gathers their results. Workers send result rows as marked lines on their standard output; each
 * row passes through addRow, which prints it, journals it and brings the report up to date. Rows
 * for workers that failed to start or ended without a result are made here and take the same path.
 * The collected rows then decide the exit code. All output handling runs in this process's event
 * loop, so the shared state needs no locking.
 */
#include "cli/AppLoop.h"
#include "cli/BulkCommands.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/DeviceSession.h"
#include "cli/DocumentFiles.h"
#include "cli/ExitCode.h"
#include "cli/JournalRecord.h"
#include "cli/ProvisionRow.h"
#include "cli/RunSettings.h"
#include "cli/SignalWatcher.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileWriter.h"
#include "session/DocumentStore.h"
#include "settings/AppPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace zr::cli {

namespace {

// Provisions many ports at once. Each port gets a child process of this program (the hidden
// command provision-port) with an engine of its own: a port whose driver hangs in a system call,
// or a worker that crashes, holds up or takes down only itself, and this process, which keeps
// the report and the journal, can always finish them. The children only wait on serial lines,
// so running them side by side costs next to nothing.
class ProvisionCommand final : public Command
{
    Q_DECLARE_TR_FUNCTIONS(zr::cli::ProvisionCommand)
public:
    QString name() const override { return QStringLiteral("provision"); }
    QString summary() const override
    {
        return tr("Identify, check the model, back up, write and verify on many ports at once; report each.");
    }

    void configure(QCommandLineParser& parser) override
    {
        parser.addOption({QStringLiteral("ports"), tr("Comma-separated serial ports."), QStringLiteral("P1,P2,...")});
        parser.addOption({QStringLiteral("config"), tr("Configuration file to write."), QStringLiteral("FILE")});
        parser.addOption({QStringLiteral("backup-dir"),
                          tr("Save each device's previous values to DIR/<IMEI>/<yyyyMMdd-HHmmss>.<extension> first."),
                          QStringLiteral("DIR")});
        parser.addOption(
            {QStringLiteral("report"),
             tr("Also write the report as CSV to this file; - (standard output, which then carries the report "
                "alone), a FIFO or a device gets it row by row."),
             QStringLiteral("OUT.csv")});
        parser.addOption(JournalRecord::option());
        parser.addOption(retriesOption());
        parser.addOption({QStringLiteral("station"),
                          tr("After the first round keep watching every port, until Ctrl+C: an empty port is "
                             "waited at; a tracker plugged in is provisioned, one that stays plugged in is left "
                             "alone, and one that comes back after ok is skipped.")});
        parser.addOption({QStringLiteral("poll"),
                          tr("Station mode: milliseconds between looks at a port (default "
                             "1000)."),
                          QStringLiteral("MS"), QStringLiteral("1000")});
        parser.addOption(skipEqualOption());
        parser.addOption(unitValuesOption());
        parser.addOptions(RunSettings::overrideOptions());
        parser.addOption(RunSettings::passwordFileOption());
        parser.addOption(
            {QStringLiteral("verbose"), tr("Also show each port's device replies, prefixed by the port.")});
        parser.setApplicationDescription(
            tr("The file is checked first as write checks it (malformed or duplicated ids, invalid values) and "
               "must be for a model of the list; a file that fails is refused before any port is opened (exit code "
               "3, or 2 for a file of no known model). Results per port: ok, mismatch, unconfirmed, wrong-model "
               "(nothing written), no-unit-values (with --unit-values, a unit whose IMEI has no row: nothing "
               "written), port-error. Exit code 0 "
               "when every port is ok, 2 when a port could not be used, 3 otherwise. Every provisioning adds a row "
               "to the journal: a journal that cannot be opened refuses the round before any port (exit code 2); "
               "one that fails during the round is reported and changes no result."));
    }

    // The order of the checks matters: options, configuration file, unit values and report path
    // come first, then the tests that open the report and the journal. Workers start only after
    // all of them, so a refusal leaves the devices untouched.
    int run(const QCommandLineParser& parser, Console& console) override
    {
        const QString config = parser.value(QStringLiteral("config"));
        // Empty parts are dropped and blanks trimmed, so "P1,, P2" gives two ports.
        QStringList ports = parser.value(QStringLiteral("ports")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (QString& port : ports)
            port = port.trimmed();
        // An empty value counts as a missing one, so --config= is refused just as no --config is.
        if (!parser.positionalArguments().isEmpty() || ports.isEmpty() || config.isEmpty()) {
            console.error(tr("provision needs --ports P1,P2,... and --config FILE; see \"provision --help\"."));
            return ExitUsage;
        }
        QHash<QString, QString> named; // device -> the first name given for it
        for (const QString& port : ports) {
            // Exact repeats are caught first; the device test below would match them too, but its
            // message would name the same port twice.
            if (ports.count(port) > 1) {
                console.error(tr("the port %1 is named twice; one port takes one provisioning at a time.").arg(port));
                return ExitUsage;
            }
            // Two different names can lead to one device. The map keeps the first name, so the
            // message can quote both.
            const QString device = DeviceSession::deviceOf(port);
            if (const auto first = named.constFind(device); first != named.cend()) {
                console.error(tr("the ports %1 and %2 are one device (%3); one port takes one provisioning at a time.")
                                  .arg(first.value(), port, device));
                return ExitUsage;
            }
            named.insert(device, port);
        }
        int poll = 0;
        int retries = 0;
        if (!readMilliseconds(parser, QStringLiteral("poll"), console, poll) ||
            !readRetries(parser, console, retries) || !checkNamed(parser, QStringLiteral("backup-dir"), console) ||
            !checkNamed(parser, QStringLiteral("report"), console))
            return ExitUsage;
        RunSettings settings;
        if (const int code = settings.load(parser, console))
            return code;
        ConfigDocument document;
        if (const int code = DocumentFiles::load(config, document, console))
            return code;
        // The model is taken from the document, not from an option; an empty name means that the
        // document fits no known model.
        m_model = modelNameOf(modelPositionOf(document));
        if (m_model.isEmpty()) {
            console.error(tr("%1 is for no known model (its root element is <%2>); use one of %3.")
                              .arg(config, document.rootElement()->name(), DocumentStore::modelNames()));
            return ExitUnusable;
        }
        if (const int code = checkFileForWrite(config, document, WriteForce::NotOffered, console))
            return code;
        // Each unit's own values are checked whole against the file before any port is opened.
        QString unitValues;
        if (parser.isSet(QStringLiteral("unit-values"))) {
            if (!checkNamed(parser, QStringLiteral("unit-values"), console))
                return ExitUsage;
            unitValues = parser.value(QStringLiteral("unit-values"));
            if (const int code = checkUnitValues(unitValues, document, console))
                return code;
        }
        // The journal gets the file's name without its folder, and a hash taken once here and used
        // for each row that brings none of its own.
        m_configName = QFileInfo(config).fileName();
        m_configSha = JournalRecord::sha256Of(config);
        m_journal = JournalRecord::location(parser);
        // Only the form of the location is tested here; whether the journal opens is tried further
        // down, after the remaining checks.
        if (const int code = JournalRecord::checkLocation(m_journal, console))
            return code;
        m_reportPath = parser.value(QStringLiteral("report"));
        // Standard output by any name carries the report alone: the table goes to stderr.
        if (!m_reportPath.isEmpty() && DocumentFiles::isStandardOutput(m_reportPath)) {
            // From here on "-" is the one spelling of standard output that the writing code
            // compares with.
            m_reportPath = QStringLiteral("-");
            console.reserveStdoutForData();
        }
        // Decides for the whole run how writeReport works: a stream is added to, an ordinary file
        // is written anew each time.
        m_reportStream = m_reportPath == QLatin1String("-") || ConfigFileWriter::isSpecialTarget(m_reportPath);
        if (!m_reportPath.isEmpty() && !m_reportStream) {
            // The report is written over as the run goes.
            const QString report = DocumentFiles::fileIdentity(m_reportPath);
            // A location with "://" is a server and has no file the report could overwrite; an
            // empty one means the default file, so that path is compared.
            const bool server = m_journal.contains(QLatin1String("://"));
            const QString journalFile = m_journal.isEmpty() ? AppPaths::journalFilePath() : m_journal;
            // Compared by identity, so a.cfg and ./a.cfg are seen as one file. The first report is
            // written before any worker starts and would replace the configuration the workers are
            // to read.
            if (report == DocumentFiles::fileIdentity(config)) {
                console.error(tr("the report %1 would replace the configuration file %2; name another report file.")
                                  .arg(m_reportPath, config));
                return ExitUsage;
            }
            if (!server && report == DocumentFiles::fileIdentity(journalFile)) {
                console.error(tr("the report %1 would replace the journal %2; name another report file.")
                                  .arg(m_reportPath, journalFile));
                return ExitUsage;
            }
        }
        m_verbose = parser.isSet(QStringLiteral("verbose"));
        const bool station = parser.isSet(QStringLiteral("station"));
        m_station = JournalRecord::station();
        // Four is the length of the heading "port". With /dev/ttyUSB10 in the list the column
        // becomes 13 wide for every line.
        m_portWidth = 4;
        for (const QString& port : ports)
            m_portWidth = std::max<int>(m_portWidth, int(port.size()));

        // The arguments all workers share, added after each one's own --port. Paths are made
        // absolute so that they do not depend on the folder a worker runs in.
        QStringList common{QStringLiteral("--config"),  QFileInfo(config).absoluteFilePath(),
                           QStringLiteral("--retries"), QString::number(retries),
                           QStringLiteral("--poll"),    QString::number(poll)};
        if (parser.isSet(QStringLiteral("backup-dir")))
            common << QStringLiteral("--backup-dir")
                   << QFileInfo(parser.value(QStringLiteral("backup-dir"))).absoluteFilePath();
        if (parser.isSet(QStringLiteral("station")))
            common << QStringLiteral("--station");
        if (!unitValues.isEmpty())
            common << QStringLiteral("--unit-values") << QFileInfo(unitValues).absoluteFilePath();
        // Passed to the workers and also to the CSV functions, for the header and the rows alike,
        // so that the two stay in step.
        m_skipEqual = parser.isSet(QStringLiteral("skip-equal"));
        if (m_skipEqual)
            common << QStringLiteral("--skip-equal");
        // Overrides are handed on only when given. The first name of each option must be its long
        // one, as two dashes are put before it.
        for (const QCommandLineOption& option : RunSettings::overrideOptions())
            if (parser.isSet(option.names().first()))
                common << QStringLiteral("--") + option.names().first() << parser.value(option.names().first());
        // The children get the password through their environment, which only this user can read.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The password as settings.load() settled it; the option for a password file is not handed
        // on, so the workers depend on this variable.
        environment.insert(QLatin1String(RunSettings::PasswordVariable), settings.values().DevPass);

        // A round whose report cannot be written, or whose rows no journal would keep, is not begun.
        if (!m_reportPath.isEmpty() && !m_reportStream)
            if (const int code = DocumentFiles::checkWritable(m_reportPath, console))
                return code;
        if (const int code = JournalRecord::check(m_journal, console))
            return code;
        // Puts out the header before any worker starts. An existing file is replaced by the header
        // alone, and a FIFO is opened here, which can wait for its reader.
        if (!writeReport(console))
            return ExitUnusable;
        console.out(tableLine({tr("port"), tr("imei"), tr("model"), tr("firmware"), tr("result"), tr("seconds"),
                               tr("backup / failed ids")}));

        SignalWatcher watcher;
        QObject round; // holds the connections of the round
        int running = 0;
        bool stopping = false;
        // Owns the processes until run() returns. It is declared after running and stopping, which
        // the handlers hold by reference, so the processes are destroyed before those two.
        std::vector<std::unique_ptr<QProcess>> workers;
        for (const QString& port : ports) {
            auto process = std::make_unique<QProcess>();
            QProcess* worker = process.get();
            worker->setProcessEnvironment(environment);
            QStringList args{QStringLiteral("provision-port"), QStringLiteral("--port"), port};
            args += common;
            // Shared pointers, as the handlers capture by copy: the output handler counts the rows
            // and the finished handler must read that same count.
            auto rowsSeen = std::make_shared<int>(0);
            auto stdoutBuffer = std::make_shared<QByteArray>();
            auto stderrBuffer = std::make_shared<QByteArray>();
            // Output comes in pieces that need not end at a line's end. Bytes gather in the buffer
            // and only whole lines are taken, so a row split over two reads is parsed once,
            // complete.
            QObject::connect(worker, &QProcess::readyReadStandardOutput, worker, [=, &console] {
                stdoutBuffer->append(worker->readAllStandardOutput());
                for (qsizetype end; (end = stdoutBuffer->indexOf('\n')) >= 0;) {
                    const QByteArray line = stdoutBuffer->left(end + 1);
                    stdoutBuffer->remove(0, end + 1);
                    // The marker "@row " is five characters long, hence mid(5). A marked line that
                    // does not parse is not counted, so a worker that sent nothing else is treated
                    // as one without a result.
                    if (line.startsWith("@row ")) {
                        if (const auto row = ProvisionRow::fromJsonLine(line.mid(5))) {
                            ++*rowsSeen;
                            addRow(*row, console);
                        }
                    } else if (m_verbose) {
                        console.err(port + QLatin1String(": ") + QString::fromUtf8(line));
                    }
                }
            });
            // Unlike ordinary output lines, these are shown without --verbose too. Writing whole
            // lines keeps the ports' messages from mixing within a line.
            QObject::connect(worker, &QProcess::readyReadStandardError, worker, [=, &console] {
                stderrBuffer->append(worker->readAllStandardError());
                for (qsizetype end; (end = stderrBuffer->indexOf('\n')) >= 0;) {
                    console.err(port + QLatin1String(": ") + QString::fromUtf8(stderrBuffer->left(end + 1)));
                    stderrBuffer->remove(0, end + 1);
                }
            });
            QObject::connect(worker, &QProcess::finished, worker,
                             [=, &console, &running, &stopping](int exitCode, QProcess::ExitStatus status) {
                                 // A worker that dies (killed, crashed) after its rows leaves its port
                                 // unwatched by a station and the round without its end: said as a row.
                                 // A station's worker stopped while it waited for a tracker has none.
                                 const bool waited = station && exitCode == ExitOk;
                                 // Stopped by this process after its row was in, a worker may take the
                                 // signal passed on to it once its own handling is over: that ends
                                 // nothing it still owed.
                                 const bool endedByStop = stopping && *rowsSeen > 0;
                                 // A worker that sent one row and then crashed gets a second,
                                 // port-error row, unless the run was being stopped. One that sent
                                 // a row and exited normally gets none, whatever its exit code.
                                 if ((*rowsSeen == 0 && !waited) || (status == QProcess::CrashExit && !endedByStop)) {
                                     ProvisionRow row;
                                     row.port = port;
                                     row.result = QStringLiteral("port-error");
                                     row.message = status == QProcess::CrashExit
                                                       ? tr("the worker of this port crashed")
                                                       : tr("the worker of this port ended (exit code %1) without "
                                                            "a result")
                                                             .arg(exitCode);
                                     addRow(row, console);
                                 }
                                 // Counts the started workers that have not finished; the last one
                                 // ends the loop run() waits in.
                                 if (--running == 0)
                                     AppLoop::quit();
                             });
            QObject::connect(worker, &QProcess::errorOccurred, worker, [=, &console](QProcess::ProcessError error) {
                // A crash is followed by finished(), which makes the row for it. A failed start
                // has no such signal, so it is told here and gets its row below.
                if (error == QProcess::FailedToStart)
                    console.error(tr("cannot start the worker for %1: %2").arg(port, worker->errorString()));
            });
            // The worker is this same program, started with the command provision-port.
            worker->start(QCoreApplication::applicationFilePath(), args);
            // Only a started worker is counted. Counting one that did not start would leave the
            // loop waiting for a finished() that never comes.
            if (worker->waitForStarted(10000)) {
                ++running;
            } else {
                ProvisionRow row;
                row.port = port;
                row.result = QStringLiteral("port-error");
                row.message = tr("cannot start its worker");
                // The port still gets its row, so it appears in the table, the journal and the
                // report, and it makes the exit code 2.
                addRow(row, console);
            }
            workers.push_back(std::move(process));
        }
        // Ctrl+C reaches the children from the terminal too; SIGTERM is passed on here.
        QObject::connect(&watcher, &SignalWatcher::stopRequested, &round, [&] {
            // Set before the signal goes out, so a worker's finished handler already sees it and
            // does not report the requested end as a crash.
            stopping = true;
            for (const auto& worker : workers)
                if (worker->state() != QProcess::NotRunning)
                    worker->terminate();
        });
        // With no worker started, nothing would call quit() and the loop would not end.
        if (running > 0)
            AppLoop::run();
        // A finished worker returns at once; one still running when the loop ended is given up to
        // 5 seconds.
        for (const auto& worker : workers)
            worker->waitForFinished(5000);

        // Sums up the warnings given during the run; missing journal rows do not change the exit
        // code.
        if (!m_journalProblems.isEmpty())
            console.out(tr("Journal rows missing: %1\n").arg(m_journalProblems.join(QLatin1String("; "))));
        bool portError = false;
        bool otherFailure = false;
        // Each row counts, not just a port's latest: in station mode a mismatch followed by an ok
        // on the same port still gives 3. A port-error outranks the rest, so ok, mismatch and
        // port-error together give 2.
        for (const ProvisionRow& row : m_rows) {
            portError = portError || row.result == QLatin1String("port-error");
            otherFailure = otherFailure || row.result != QLatin1String("ok");
        }
        // For an ordinary file this is a fresh attempt, and it alone decides, even if a write
        // during the run failed. A stream that failed once stays failed.
        if (!writeReport(console))
            return ExitUnusable;
        if (portError)
            return ExitUnusable;
        // A station that saw no tracker failed at nothing.
        return otherFailure || (m_rows.isEmpty() && !station) ? ExitIncomplete : ExitOk;
    }

private:
    QString tableLine(const QStringList& cells) const
    {
        // The first entry is only a placeholder, as the port column's width depends on the run.
        // The others fit a 15-digit IMEI and results as long as "unconfirmed" (11).
        static const int widths[] = {0, 15, 6, 10, 11, 7};
        QString line;
        for (int i = 0; i < cells.size(); ++i) {
            // Columns from the seventh on have width 0 and so get no padding. A cell longer than
            // its width is not cut; it pushes the rest of its line to the right.
            const int width = i == 0 ? m_portWidth : (i < 6 ? widths[i] : 0);
            // The cells hold what devices sent (IMEI, firmware): shown, never passed to the terminal.
            line += DocumentFiles::shown(cells[i], -1).leftJustified(width) +
                    (i + 1 < cells.size() ? QStringLiteral("  ") : QString());
        }
        return line.trimmed() + QLatin1Char('\n');
    }

    // The one way in for results, whether a worker sent them or they were made here. The row must
    // be in m_rows before writeReport() is called, since the report is written from that list.
    void addRow(const ProvisionRow& row, Console& console)
    {
        m_rows.append(row);
        QString detail = row.backup;
        // The parts are joined by single spaces, and absent ones leave no gap: a backup b.cfg, 12
        // sent and the ids 101 and 102 give "b.cfg (12 sent) 101 102". A count below 0 means that
        // none was given.
        if (row.sent >= 0)
            detail = (detail.isEmpty() ? QString() : detail + QLatin1Char(' ')) + tr("(%1 sent)").arg(row.sent);
        if (!row.failedIds.isEmpty())
            detail = (detail.isEmpty() ? QString() : detail + QLatin1Char(' ')) + row.failedIds.join(QLatin1Char(' '));
        console.out(tableLine({row.port, row.imei.isEmpty() ? QStringLiteral("-") : row.imei,
                               row.model.isEmpty() ? QStringLiteral("-") : row.model,
                               row.firmware.isEmpty() ? QStringLiteral("-") : row.firmware, row.result,
                               QString::number(row.seconds, 'f', 1), detail}));
        // The table has no column for the message, so that of a failed port goes to stderr.
        if (!row.message.isEmpty() && row.result != QLatin1String("ok"))
            console.err(tr("%1: %2: %3\n").arg(row.port, row.result, row.message));

        JournalEntry entry;
        // The moment the row arrived here, not when the work on the device began.
        entry.time = QDateTime::currentDateTimeUtc();
        entry.station = m_station;
        entry.port = row.port;
        entry.imei = row.imei;
        entry.model = row.model;
        entry.firmware = row.firmware;
        entry.configFile = m_configName;
        // A unit with its own values got a configuration of its own.
        entry.configSha256 = row.configSha256.isEmpty() ? m_configSha : row.configSha256;
        entry.result = row.result;
        entry.failedIds = row.failedIds;
        entry.backup = row.backup;
        entry.seconds = row.seconds;
        entry.sent = row.sent;
        // A failure is kept for the summary at the end and leaves the row's result as it is.
        const QString problem = JournalRecord::add(m_journal, entry, console);
        if (!problem.isEmpty())
            m_journalProblems.append(tr("%1 (%2)").arg(row.port, problem));
        // The return value is not needed here: a failure has been told by reportFailed(), and the
        // other ports go on.
        writeReport(console);
    }

    // A file is rewritten whole after every row, so a station left running always has a complete
    // file. A stream (standard output, a FIFO, a device) cannot be rewritten: it gets the header
    // once and each row as it comes, and a FIFO or device is written into, never replaced.
    bool writeReport(Console& console)
    {
        // No report asked for counts as success, so callers need no test of their own.
        if (m_reportPath.isEmpty())
            return true;
        if (m_reportStream)
            return writeReportRows(console);
        QString text = ProvisionRow::csvHeader(m_skipEqual) + QLatin1Char('\n');
        for (const ProvisionRow& row : m_rows)
            text += row.csvLine(m_skipEqual) + QLatin1Char('\n');
        // QSaveFile writes beside the target and puts the new text in place only on commit(), so a
        // reader finds either the previous report or the new one, and a failed write keeps the
        // previous one.
        QSaveFile file(m_reportPath);
        if (file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit())
            return true;
        reportFailed(file.errorString(), console);
        return false;
    }

    bool writeReportRows(Console& console)
    {
        // After one failure nothing more is sent, as a stream with a lost row in it could not be
        // mended.
        if (m_reportFailed)
            return false;
        QString text;
        // Below 0 the stream has not been started: it is opened, unless it is standard output, and
        // the header goes first. From then on the value is the index of the next row to send; with
        // 3 rows and 2 sent, only m_rows[2] is added.
        if (m_reportRowsWritten < 0) {
            if (m_reportPath != QLatin1String("-") && !openReportStream(console))
                return false;
            text = ProvisionRow::csvHeader(m_skipEqual) + QLatin1Char('\n');
            m_reportRowsWritten = 0;
        }
        for (; m_reportRowsWritten < m_rows.size(); ++m_reportRowsWritten)
            text += m_rows[m_reportRowsWritten].csvLine(m_skipEqual) + QLatin1Char('\n');
        // Nothing new since the last call, as in the final call from run(), so the stream is not
        // touched.
        if (text.isEmpty())
            return true;
        const QByteArray bytes = text.toUtf8();
        // Fewer bytes taken than offered counts as a failure, as a cut row would spoil the CSV.
        const bool written = m_reportPath == QLatin1String("-")
                                 ? console.outBytes(bytes)
                                 : m_reportFile.write(bytes) == bytes.size() && m_reportFile.flush();
        if (!written)
            reportFailed(m_reportPath == QLatin1String("-") ? tr("standard output cannot be written")
                                                            : m_reportFile.errorString(),
                         console);
        return written;
    }

    // Opened once for the whole run. A FIFO without a reader holds the open until one comes; that
    // is said, and Ctrl+C ends the wait (no device is touched before the report is open).
    bool openReportStream(Console& console)
    {
        const QByteArray name = QFile::encodeName(m_reportPath);
        // With O_NONBLOCK, opening a FIFO that has no reader fails at once with ENXIO. That leaves
        // room to print the message before the second open, which does wait.
        int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENXIO) {
            console.err(tr("The report %1 waits for a reader (Ctrl+C ends the wait).\n").arg(m_reportPath));
            fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
        }
        if (fd < 0) {
            reportFailed(QString::fromLocal8Bit(std::strerror(errno)), console);
            return false;
        }
        // Blocking again: a row waits for a slow reader rather than being lost.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // AutoCloseHandle passes the descriptor to m_reportFile, which closes it. If this open
        // fails, the descriptor still belongs to this function and is closed by hand.
        if (!m_reportFile.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            reportFailed(m_reportFile.errorString(), console);
            return false;
        }
        return true;
    }

    void reportFailed(const QString& why, Console& console)
    {
        // Told once per run: a report file that cannot be written would otherwise repeat the
        // message after every row.
        if (!m_reportFailed)
            console.error(tr("cannot write the report %1: %2").arg(m_reportPath, why));
        m_reportFailed = true;
    }

    QString m_model;
    QString m_configName;
    QString m_configSha;
    // Empty stands for the default journal file.
    QString m_journal;
    QString m_reportPath;
    QString m_station;
    bool m_verbose = false;
    bool m_skipEqual = false;
    bool m_reportFailed = false;
    bool m_reportStream = false;
    qsizetype m_reportRowsWritten = -1; // of a stream; -1 before its header
    QFile m_reportFile;
    int m_portWidth = 4;
    // Every row since the start, kept to the end: an ordinary report is rewritten from it and the
    // exit code is worked out from it.
    QList<ProvisionRow> m_rows;
    // One entry, port and reason, for each row the journal did not take.
    QStringList m_journalProblems;
};

} // namespace

std::unique_ptr<Command> makeProvisionCommand()
{
    return std::make_unique<ProvisionCommand>();
}

} // namespace zr::cli
