/*
 * Sends one custom command to the device and turns what comes back into an exit code. The
 * arguments and settings are checked before the session is opened; then a CommandExchange listens
 * for the whole wait while a local event loop runs until it reports that it has finished. Its
 * outcome is copied out of that signal and judged only after the session is closed.
 */
#include "cli/AppLoop.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/DeviceSession.h"
#include "cli/ExitCode.h"
#include "cli/RunSettings.h"
#include "device/CommandExchange.h"

#include <QCoreApplication>

namespace zr::cli {

namespace {

class SendCommand final : public Command
{
    Q_DECLARE_TR_FUNCTIONS(zr::cli::SendCommand)
public:
    QString name() const override { return QStringLiteral("send"); }
    QString summary() const override
    {
        return tr("Send the password command, then TEXT as a custom command; print the replies.");
    }

    void configure(QCommandLineParser& parser) override
    {
        parser.addPositionalArgument(QStringLiteral("text"),
                                     tr("Command text; \";\" is added, so \"getver\" goes out as getver;"));
        DeviceSession::addOptions(parser);
        // The default is given to the parser itself, so run() reads the wait in the same way
        // whether or not the option was typed.
        parser.addOption({QStringLiteral("wait"), tr("Milliseconds to print replies for (default 1000)."),
                          QStringLiteral("MS"), QStringLiteral("1000")});
        parser.setApplicationDescription(tr("Exit code 2 when the device sends nothing, or only errors, in that "
                                            "time."));
    }

    int run(const QCommandLineParser& parser, Console& console) override
    {
        const QStringList args = parser.positionalArguments();
        // A command with blanks that was not quoted arrives as several arguments; it is refused
        // here rather than sent cut short.
        if (args.size() != 1 || args.first().isEmpty()) {
            console.error(tr("send needs one non-empty TEXT (quote it when it has blanks); see \"send --help\"."));
            return ExitUsage;
        }
        int wait = 0;
        if (!readMilliseconds(parser, QStringLiteral("wait"), console, wait))
            return ExitUsage;
        RunSettings settings;
        if (const int code = settings.load(parser, console))
            return code;
        DeviceSession session(console, parser.isSet(QStringLiteral("verbose")));
        if (const int code = session.open(parser, settings))
            return code;
        // Every line the device sends within the wait is printed, not only the first.
        CommandExchange exchange(session.link, session.dispatcher);
        exchange.setAllowance(wait);
        exchange.setListenWhole(true);
        // A stop cancels the exchange instead of ending the process on the spot, which leaves it
        // to the code below to close the session.
        QObject::connect(&session.signalWatcher(), &SignalWatcher::stopRequested, &exchange, &CommandExchange::cancel);
        CommandExchange::Outcome outcome;
        // Connected before runUntil() starts the exchange: if the signal came first, the outcome
        // would keep its initial values and look like a silent device.
        QObject::connect(&exchange, &CommandExchange::finished, &exchange,
                         [&outcome](const CommandExchange::Outcome& o) { outcome = o; });
        AppLoop::runUntil(&exchange, &CommandExchange::finished, [&] { return exchange.startCustom(args.first()); });
        // A lost port is dealt with ahead of the reply counts, so that the messages below do not
        // blame the password or the speed for it.
        const bool lost = session.portLost();
        session.close();
        if (lost)
            return ExitUnusable;
        const int received = static_cast<int>(outcome.replies.size());
        if (received == 0) {
            console.error(tr("the device sent nothing within %1 ms. Check the password (--password-file, "
                             "ZRCONFIG_PASSWORD or the settings), the port speed (--baud), the cable and that "
                             "--port names the port the device is on.")
                              .arg(wait));
            return ExitUnusable;
        }
        // Two replies that are both errors fail; three replies with two errors pass, since one
        // real answer came. The case of no replies has to be handled first, because 0 == 0 would
        // be reported here as errors only.
        if (received == outcome.errorReplies) {
            console.error(tr("the device answered only with errors (shown above); check the password and the "
                             "command."));
            return ExitUnusable;
        }
        return ExitOk;
    }
};

} // namespace

std::unique_ptr<Command> makeSendCommand()
{
    return std::make_unique<SendCommand>();
}

} // namespace zr::cli
