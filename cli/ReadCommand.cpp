/*
 * Fills a document with the parameters of a built-in template or a configuration file, has the
 * device's values read into it and saves it. The checks that need no device (usage, settings, a
 * writable output, duplicated ids) run before the port is opened, and a step that fails ends the
 * run with its own exit code. The transfer works on the document inside the session; its outcome
 * then decides whether anything is saved, under which name, and what is reported.
 */
#include "cli/BulkCommands.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/DeviceSession.h"
#include "cli/DocumentFiles.h"
#include "cli/ExitCode.h"
#include "cli/RunSettings.h"
#include "document/ConfigFileWriter.h"
#include "document/DocumentCheck.h"
#include "session/DocumentStore.h"

#include <QCoreApplication>

namespace zr::cli {

namespace {

// Keeps no state between calls: settings, session and outcome are locals of run(), so they go out
// of scope on each early return.
class ReadCommand final : public Command
{
    Q_DECLARE_TR_FUNCTIONS(zr::cli::ReadCommand)
public:
    QString name() const override { return QStringLiteral("read"); }
    QString summary() const override { return tr("Read a whole configuration from the device and save it to a file."); }

    void configure(QCommandLineParser& parser) override
    {
        DeviceSession::addOptions(parser);
        parser.addOption(retriesOption());
        parser.addOption(
            {QStringLiteral("model"),
             tr("Read the parameters of this model's built-in template (%1).").arg(DocumentStore::modelNames()),
             QStringLiteral("M")});
        parser.addOption(
            {QStringLiteral("config"), tr("Read the parameters of this configuration file."), QStringLiteral("FILE")});
        parser.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                          tr("File to save the configuration to."),
                          QStringLiteral("OUT")});
        parser.addOption({QStringLiteral("force"),
                          tr("Read the parameters of a --config file with duplicated or malformed ids; save a read "
                             "that did not complete into OUT itself instead of OUT.partial.")});
        parser.setApplicationDescription(
            tr("Parameters the device does not answer get a substitute value and are listed; the file is saved "
               "all the same and the exit code is 3. A read that was stopped or cut off never replaces OUT: "
               "what was read goes to OUT.partial. When the device answers none of the first request lines, "
               "nothing is saved and the exit code is 2. OUT may be - (standard output), a FIFO or a device."));
    }

    int run(const QCommandLineParser& parser, Console& console) override
    {
        const bool byModel = parser.isSet(QStringLiteral("model"));
        const bool byConfig = parser.isSet(QStringLiteral("config"));
        // byModel == byConfig holds when both options are given and when neither is, so exactly
        // one source of parameters gets past this line.
        if (!parser.positionalArguments().isEmpty() || byModel == byConfig || !parser.isSet(QStringLiteral("output"))) {
            console.error(tr("read needs --port, either --model M or --config FILE, and -o OUT; see \"read --help\"."));
            return ExitUsage;
        }
        // Standard output by any name carries the file alone: the log would be mixed into it.
        const QString output = DocumentFiles::isStandardOutput(parser.value(QStringLiteral("output")))
                                   ? QStringLiteral("-")
                                   : parser.value(QStringLiteral("output"));
        const bool force = parser.isSet(QStringLiteral("force"));
        // Done before the settings, the session and the transfer are handed the console, so that
        // what they print is already kept apart from the file's bytes.
        if (output == QLatin1String("-"))
            console.reserveStdoutForData();
        RunSettings settings;
        // The pattern of the steps below: ExitOk converts to false, so any other code leaves run()
        // at once.
        if (const int code = settings.load(parser, console))
            return code;
        // Before the device is asked anything: a read of minutes must not end in a file that cannot be saved.
        if (const int code = DocumentFiles::checkWritable(output, console))
            return code;
        DeviceSession session(console, parser.isSet(QStringLiteral("verbose")));
        if (const int code = applyRetries(parser, session, console))
            return code;
        // A reference into the session, not a copy: runBulk() gets only the session, and the same
        // object is saved at the end. A value that was never read is therefore still the one
        // loaded from the template or file.
        ConfigDocument& document = session.context.document();
        if (const int code = byModel
                                 ? DocumentFiles::loadTemplate(parser.value(QStringLiteral("model")), document, console)
                                 : DocumentFiles::load(parser.value(QStringLiteral("config")), document, console))
            return code;
        if (byConfig) {
            // The receiver stores a value into the first holder of its id: a second holder would keep
            // a value that was never read.
            const QList<DocumentProblem> problems = DocumentCheck::idProblems(document.rootElement());
            // With --force the problems are not listed either; the read simply goes on.
            if (!problems.isEmpty() && !force) {
                console.out(DocumentFiles::describeProblems(problems));
                console.error(tr("%1 holds ids that cannot be read as they are (listed above); --force reads it "
                                 "all the same.")
                                  .arg(parser.value(QStringLiteral("config"))));
                return ExitIncomplete;
            }
        }
        if (const int code = session.open(parser, settings))
            return code;
        BulkTransfer::Outcome outcome;
        // Kept rather than returned, because a read that left some parameters unanswered is still
        // to be saved.
        const int code = runBulk(session, BulkTransfer::Operation::Read, console, &outcome);
        session.close();
        if (!outcome.started || outcome.deviceSilent)
            return code;

        // Unanswered parameters do not make a read incomplete; only a stop or a lost port does.
        const bool complete = !outcome.stopped && !session.portLost();
        // For OUT unit.cfg, a read cut off by a lost port is saved to unit.cfg.partial, or with
        // --force to unit.cfg itself. Standard output and special targets are written directly,
        // since a suffix would turn their name into that of another, ordinary file.
        const QString target =
            complete || force || output == QLatin1String("-") || ConfigFileWriter::isSpecialTarget(output)
                ? output
                : output + QLatin1String(".partial");
        // The device is closed: nothing is left that a stop must finish first. Writing into a FIFO
        // or a pipe may wait for its reader without end, outside the event loop that sees a stop.
        if (target == QLatin1String("-") || ConfigFileWriter::isSpecialTarget(target))
            session.signalWatcher().stopWatching();
        if (const int saved = DocumentFiles::save(document, target, console))
            return saved;
        if (!complete) {
            console.out(tr("Saved to %1: the %2 values read, %3 substitutes for parameters asked without an "
                           "answer, and %4 values never read (those of the %5).%6\n")
                            .arg(target == QLatin1String("-") ? tr("standard output") : target)
                            .arg(outcome.answered())
                            .arg(outcome.failedIds.size())
                            .arg(outcome.neverAsked)
                            .arg(byModel ? tr("template") : tr("file read"))
                            .arg(target == output ? QString() : tr(" %1 was not changed.").arg(output)));
        } else if (!outcome.failedIds.isEmpty()) {
            console.out(tr("Saved to %1 with substitutes for the %2 parameters not answered.\n")
                            .arg(target == QLatin1String("-") ? tr("standard output") : target)
                            .arg(outcome.failedIds.size()));
        }
        // The transfer's own code, not ExitOk: a file that was saved does not mean that every
        // parameter was answered.
        return code;
    }
};

} // namespace

// The class sits in an unnamed namespace, so other code can create the command only through here;
// the caller owns it.
std::unique_ptr<Command> makeReadCommand()
{
    return std::make_unique<ReadCommand>();
}

} // namespace zr::cli
