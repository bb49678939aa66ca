/*
 * Serves a virtual tracker on a pseudo-terminal until a stop signal arrives or the tracker reports
 * that it was unplugged. Model, latency, buffer size and settings are checked first, then a
 * template gives the tracker its parameters, and it starts only when fully set up. The optional
 * link is made after the start because it needs the port path. That path is printed once both ways
 * to stop are connected, so a script that has read it may stop the run at once. The event loop
 * then does the serving, and the link is taken away after it ends.
 */
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/DocumentFiles.h"
#include "cli/ExitCode.h"
#include "cli/RunSettings.h"
#include "cli/SignalWatcher.h"
#include "document/ConfigDocument.h"
#include "document/DeviceCatalogue.h"
#include "session/DocumentStore.h"
#include "sim/VirtualTracker.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace zr::cli {

namespace {

// Nothing between two commas yields no id, and the rest are trimmed and put in capitals: "00a1,
// 00b2,," gives "00A1" and "00B2".
QStringList idList(const QString& text)
{
    QStringList ids = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& id : ids)
        id = id.trimmed().toUpper();
    return ids;
}

class SimulateCommand final : public Command
{
    // Translations of the texts below are looked up under this name, so renaming it cuts them off
    // from the ones already made.
    Q_DECLARE_TR_FUNCTIONS(zr::cli::SimulateCommand)
public:
    // The largest --rx-buffer accepted, 1048576 bytes, itself included; the error message quotes
    // it too.
    static constexpr int kLargestRxBuffer = 1 << 20;

    QString name() const override { return QStringLiteral("simulate"); }
    QString summary() const override
    {
        return tr("Run a virtual tracker on a pseudo-terminal and serve until stopped (Ctrl+C).");
    }

    void configure(QCommandLineParser& parser) override
    {
        parser.setApplicationDescription(
            tr("Prints the tracker's port path on the first line of stdout, then serves until SIGINT or SIGTERM. "
               "The tracker expects the same device password the other commands send."));
        parser.addOption(
            {QStringLiteral("model"), tr("Model: %1.").arg(DocumentStore::modelNames()), QStringLiteral("M")});
        parser.addOption({QStringLiteral("link"),
                          tr("Also make PATH a symbolic link to the port (replaced if it is a stale link; "
                             "removed on exit)."),
                          QStringLiteral("PATH")});
        parser.addOption(RunSettings::passwordFileOption());
        parser.addOption(
            {QStringLiteral("latency"), tr("Reply latency in milliseconds (default 0)."), QStringLiteral("MS")});
        parser.addOption({QStringLiteral("silent"), tr("Comma-separated parameter ids the tracker never answers."),
                          QStringLiteral("IDS")});
        parser.addOption({QStringLiteral("invalid"), tr("Comma-separated parameter ids the tracker refuses."),
                          QStringLiteral("IDS")});
        parser.addOption({QStringLiteral("silent-once"),
                          tr("Comma-separated parameter ids the tracker leaves unanswered the first time only."),
                          QStringLiteral("IDS")});
        parser.addOption({QStringLiteral("stale-writes"),
                          tr("Comma-separated parameter ids whose writes the tracker confirms but does not keep."),
                          QStringLiteral("IDS")});
        parser.addOption(
            {QStringLiteral("firmware"), tr("Firmware text of the version reply."), QStringLiteral("TEXT")});
        parser.addOption({QStringLiteral("imei"), tr("IMEI of the tracker."), QStringLiteral("DIGITS")});
        parser.addOption({QStringLiteral("vary"), tr("Start with values that differ from the template's.")});
        parser.addOption({QStringLiteral("baud"),
                          tr("Pace both directions of the line at N baud, 10 bits a byte (default: unpaced)."),
                          QStringLiteral("N")});
        parser.addOption({QStringLiteral("rx-buffer"),
                          tr("Give the tracker a receive buffer of BYTES: it takes the next command line only when "
                             "its replies have left, and loses the bytes that arrive while the buffer is full "
                             "(default 0: unlimited)."),
                          QStringLiteral("BYTES")});
    }

    int run(const QCommandLineParser& parser, Console& console) override
    {
        if (!parser.positionalArguments().isEmpty() || !parser.isSet(QStringLiteral("model"))) {
            console.error(tr("simulate needs --model M and takes no other arguments; see \"simulate --help\"."));
            return ExitUsage;
        }
        const QString modelName = parser.value(QStringLiteral("model"));
        const std::optional<TrackerIdentity> model = DeviceCatalogue::trackerIdentity(modelName);
        if (!model) {
            console.error(tr("unknown model \"%1\"; use one of %2.").arg(modelName, DocumentStore::modelNames()));
            return ExitUsage;
        }
        // Stays 0, no added delay, when the option is absent.
        int latency = 0;
        if (parser.isSet(QStringLiteral("latency")) &&
            !readMilliseconds(parser, QStringLiteral("latency"), console, latency))
            return ExitUsage;
        int rxBuffer = 0;
        if (parser.isSet(QStringLiteral("rx-buffer"))) {
            bool ok = false;
            // toInt() also returns 0 for text it cannot read, so only ok tells a real 0 from a
            // failure. "64k" and a number too large for an int are refused here, and the range
            // test below then takes 1048576 but not 1048577.
            rxBuffer = parser.value(QStringLiteral("rx-buffer")).toInt(&ok);
            if (!ok || rxBuffer < 0 || rxBuffer > kLargestRxBuffer) {
                console.error(tr("--rx-buffer takes a whole number of bytes from 0 to %1, not \"%2\".")
                                  .arg(kLargestRxBuffer)
                                  .arg(parser.value(QStringLiteral("rx-buffer"))));
                return ExitUsage;
            }
        }
        RunSettings settings;
        // A non-zero code is the exit code to end with; 0 means go on. The device password and the
        // baud rate used below come from these settings.
        if (const int code = settings.load(parser, console))
            return code;

        // A firmware without a model of its own answers as itself but holds the parameters of the
        // model the configurator takes it for.
        ConfigDocument document;
        // The template is looked up by the position in the identity, not by the name typed. The
        // dereference relies on the catalogue having a model at the position of each identity it
        // returns.
        if (const int code =
                DocumentFiles::loadTemplate(DeviceCatalogue::model(model->position)->modelName, document, console))
            return code;

        // The whole setup is done before start(), so the first command that arrives already meets
        // the final password, latency and id lists.
        VirtualTracker tracker;
        tracker.setModel(model->name);
        tracker.loadParameters(document.rootElement());
        tracker.setPassword(settings.values().DevPass);
        tracker.setReplyLatencyMs(latency);
        tracker.setReceiveBuffer(rxBuffer);
        // The presence of the option decides, not the rate: the settings' rate is passed on only
        // when --baud was given, and the line stays unpaced otherwise.
        if (parser.isSet(QStringLiteral("baud")))
            tracker.setBaudRate(settings.values().BaudRate);
        if (parser.isSet(QStringLiteral("silent")))
            tracker.setSilentIds(idList(parser.value(QStringLiteral("silent"))));
        if (parser.isSet(QStringLiteral("invalid")))
            tracker.setInvalidIds(idList(parser.value(QStringLiteral("invalid"))));
        if (parser.isSet(QStringLiteral("silent-once")))
            tracker.setSilentOnceIds(idList(parser.value(QStringLiteral("silent-once"))));
        if (parser.isSet(QStringLiteral("stale-writes")))
            tracker.setStaleWriteIds(idList(parser.value(QStringLiteral("stale-writes"))));
        if (parser.isSet(QStringLiteral("firmware")))
            tracker.setFirmware(parser.value(QStringLiteral("firmware")));
        if (parser.isSet(QStringLiteral("imei")))
            tracker.setImei(parser.value(QStringLiteral("imei")));
        // Comes after loadParameters() because it is the loaded template values that are to
        // differ.
        if (parser.isSet(QStringLiteral("vary")))
            tracker.varyValues();

        // A failed start returns before a link is made, so nothing is left to remove.
        if (const Outcome started = tracker.start(); !started) {
            console.error(tr("cannot open a pseudo-terminal: %1").arg(started.error()));
            return ExitUnusable;
        }
        // An option that was not given has an empty value, so one test covers both a missing and
        // an empty --link.
        const QString link = parser.value(QStringLiteral("link"));
        if (!link.isEmpty() && !makeLink(link, tracker.portPath(), console))
            return ExitUnusable;

        // Until this object exists the stop signals do not reach the event loop. A run killed
        // between makeLink() and here leaves its link behind, which the next run with the same
        // path replaces.
        SignalWatcher watcher;
        // The signal number is dropped because a stop is the normal end of this command, hence
        // ExitOk. A signal that comes before exec() waits in the watcher's pipe;
        // QCoreApplication::exit() called before the loop runs would have no effect.
        QObject::connect(&watcher, &SignalWatcher::stopRequested, qApp, [] { QCoreApplication::exit(ExitOk); });
        QObject::connect(&tracker, &VirtualTracker::unplugged, qApp, [] { QCoreApplication::exit(ExitOk); });
        // The path stands alone on stdout, and the text for people goes to stderr, so a script can
        // read the first line as it is.
        console.out(tracker.portPath() + QLatin1Char('\n'));
        // The last arg() fills %3 and %4 in one pass, so a "%1" inside the link path is not taken
        // for a place to fill.
        console.err(tr("Virtual %1 with %2 parameters on %3%4. Stop it with Ctrl+C.\n")
                        .arg(model->name)
                        .arg(tracker.parameterCount())
                        .arg(tracker.portPath(), link.isEmpty() ? QString() : tr(" (link %1)").arg(link)));
        const int code = QCoreApplication::exec();
        // Another run may have put its own link at this path meanwhile, so it is removed only
        // while it still leads to this port. symLinkTarget() gives an absolute path, which is why
        // the port path is made absolute too; it is empty for anything that is not a link, which
        // then stays.
        if (!link.isEmpty() && QFileInfo(link).symLinkTarget() == QFileInfo(tracker.portPath()).absoluteFilePath())
            QFile::remove(link);
        return code;
    }

private:
    // Returns false only after printing the reason, so the caller adds no message of its own.
    static bool makeLink(const QString& link, const QString& target, Console& console)
    {
        const QFileInfo info(link);
        // Asked before exists(), which follows the link and is false for one that leads nowhere. A
        // link to a missing file or to an existing /dev/pts/7 is replaced; one to an existing file
        // elsewhere is refused.
        if (info.isSymLink()) {
            // Left over from a run that was killed: it leads to a pseudo-terminal (whose number may
            // belong to another one by now) or to nothing. Anything else is someone's link.
            const QString target = info.symLinkTarget();
            if (info.exists() && !target.startsWith(QLatin1String("/dev/pts/"))) {
                console.error(tr("%1 is a link to %2, not one left by the virtual tracker; choose another --link "
                                 "path.")
                                  .arg(link, target));
                return false;
            }
            // QFile::link() does not overwrite, so the old link has to go first. Only the link is
            // removed, not what it leads to, and a removal that fails shows up as a failure to
            // create the new link.
            QFile::remove(link);
        } else if (info.exists()) {
            console.error(tr("%1 exists and is not a symbolic link; choose another --link path.").arg(link));
            return false;
        }
        // Here target is the parameter, the port path, again; the old link's target hid it only
        // inside the block above.
        if (!QFile::link(target, link)) {
            console.error(tr("cannot create the link %1; check that its folder exists and is writable.").arg(link));
            return false;
        }
        return true;
    }
};

} // namespace

std::unique_ptr<Command> makeSimulateCommand()
{
    return std::make_unique<SimulateCommand>();
}

} // namespace zr::cli
