/*
 * Turns the program's argument list into a single command run and an exit code. run wraps
 * runCommand, which settles the language, finds the command word, picks the matching object from a
 * freshly built list, lets it declare its options on a parser and then hands it the parsed result.
 * All output goes through one shared console, which run asks at the very end whether standard
 * output failed. Whatever stops a run before the command itself starts gives ExitUsage.
 */
#include "cli/CliApp.h"

#include "ZrVersion.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "settings/AppSettings.h"
#include "settings/Language.h"

#include <QCoreApplication>

namespace zr::cli {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("zr::cli::CliApp", text);
}

bool isHelp(const QString& arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h") || arg == QLatin1String("-?");
}

bool isVersion(const QString& arg)
{
    return arg == QLatin1String("--version") || arg == QLatin1String("-v");
}

// A password on the command line would be visible to every user of the machine.
bool passesPassword(const QStringList& args)
{
    // Only these exact spellings match, so --password-file passes: it neither equals --password
    // nor starts with "--password=".
    for (const QString& arg : args)
        if (arg == QLatin1String("--password") || arg.startsWith(QLatin1String("--password=")) ||
            arg == QLatin1String("-p"))
            return true;
    return false;
}

} // namespace

QString CliApp::overallHelp() const
{
    QString text = tr("Usage: %1 <command> [options]\n\n"
                      "Configures GPS trackers over a serial port with the same engine as the window program.\n\n"
                      "Commands:\n")
                       .arg(QCoreApplication::applicationName());
    // Hidden commands are left out of this listing only; the lookup in runCommand does not ask
    // hidden(), so they still run by name.
    for (const auto& command : allCommands())
        if (!command->hidden())
            text += QStringLiteral("  %1%2\n").arg(command->name(), -10).arg(command->summary());
    text += tr("\n\"%1 <command> --help\" describes a command.\n\n"
               "Exit codes: 0 success, 1 usage error, 2 a port or file cannot be used, 3 parameters left\n"
               "unanswered, unconfirmed, invalid or different (each named in the report).\n"
               "Settings and the stored password come from the window program's settings file;\n"
               "the environment variable ZRCONFIG_HOME names another folder for it.\n"
               "--lang ru|en|system, anywhere on the line, sets the language of the device and file\n"
               "messages for this run (default: the window program's choice, Russian unless changed).\n")
                .arg(QCoreApplication::applicationName());
    return text;
}

int CliApp::run(const QStringList& arguments)
{
    const int code = runCommand(arguments);
    // A listing or report redirected to a file that could not take it is lost: the command, which
    // only printed it, could not know.
    const QString failure = m_console.stdoutFailure();
    if (failure.isEmpty())
        return code;
    m_console.error(tr("cannot write to standard output: %1").arg(failure));
    // Only a success is turned into ExitUnusable; a command that already failed, say with 3, keeps
    // its own code.
    return code == ExitOk ? ExitUnusable : code;
}

int CliApp::runCommand(const QStringList& givenArguments)
{
    // The language of the engine's messages; the command line's own texts are English either way.
    QStringList arguments = givenArguments;
    // Must come before the search for the command: everything below reads this copy of the
    // arguments, as the language step leaves it, and not the caller's list.
    const Outcome language = Language::applyForRun(arguments, AppSettings(), Language::QtTexts::Keep);
    if (!language) {
        m_console.error(language.error());
        return ExitUsage;
    }

    const QStringList args = arguments.mid(1);
    qsizetype commandIndex = -1;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // The first word without a leading dash counts as the command, even if it was meant as an
        // option's value: "--port X read" stops at X, index 1, and is refused below as options
        // before the command.
        if (!args[i].startsWith(QLatin1Char('-'))) {
            commandIndex = i;
            break;
        }
    }
    if (commandIndex < 0) {
        // Version and help are accepted without a command only when alone; "--help --version"
        // falls through to the usage error.
        if (args.size() == 1 && isVersion(args.first())) {
            m_console.out(QCoreApplication::applicationName() + QLatin1Char(' ') + QLatin1String(ZR_VERSION_STRING) +
                          QLatin1Char('\n'));
            return ExitOk;
        }
        if (args.size() == 1 && isHelp(args.first())) {
            m_console.out(overallHelp());
            return ExitOk;
        }
        m_console.err(overallHelp());
        if (!args.isEmpty())
            m_console.error(tr("unknown option %1 before the command.").arg(args.first()));
        return ExitUsage;
    }
    if (commandIndex > 0) {
        m_console.error(
            tr("options go after the command: %1 <command> [options]").arg(QCoreApplication::applicationName()));
        return ExitUsage;
    }

    const QString name = args.first();
    std::unique_ptr<Command> command;
    // The list is a temporary that ends with the loop, so the match is moved out to outlive it.
    for (auto& candidate : allCommands())
        if (candidate->name() == name)
            command = std::move(candidate);
    if (!command) {
        m_console.error(tr("unknown command \"%1\"; \"%2 --help\" lists the commands.")
                            .arg(name, QCoreApplication::applicationName()));
        return ExitUsage;
    }

    QCommandLineParser parser;
    // A word after a single dash is one long option: -abc means --abc, not -a -b -c.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(command->summary());
    const QCommandLineOption help = parser.addHelpOption();
    command->configure(parser);
    // configure may have replaced the description with a longer text; the summary is then put back
    // as its first line.
    if (parser.applicationDescription() != command->summary())
        parser.setApplicationDescription(command->summary() + QLatin1Char('\n') + parser.applicationDescription());

    // The parser skips the first element as the program name, so that stays and the command word
    // goes: {prog, read, --x} becomes {prog, --x}.
    QStringList commandArgs{arguments.first()};
    commandArgs += args.mid(1);
    if (passesPassword(commandArgs.mid(1))) {
        m_console.error(tr("the password is never taken from the command line, where other users can see it; "
                           "use --password-file FILE or the environment variable ZRCONFIG_PASSWORD."));
        return ExitUsage;
    }
    const auto helpText = [&] {
        // The parser names the program by the path it was started with; show the command instead.
        QString text = parser.helpText();
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        // Swaps all before " [options]" on the first line, so "Usage: /dir/prog [options]" becomes
        // "Usage: prog read [options]"; if the marker is absent or further down, the text stays as
        // it is.
        const qsizetype options = text.indexOf(QLatin1String(" [options]"));
        if (options > 0 && options < lineEnd)
            text.replace(0, options, tr("Usage: %1 %2").arg(QCoreApplication::applicationName(), name));
        return text;
    };
    // parse, unlike process, reports errors and help back instead of ending the program, so the
    // exit code is still decided here and run can check standard output.
    if (!parser.parse(commandArgs)) {
        m_console.error(parser.errorText() + QLatin1Char('\n') +
                        tr("\"%1 %2 --help\" lists its options.").arg(QCoreApplication::applicationName(), name));
        return ExitUsage;
    }
    if (parser.isSet(help)) {
        m_console.out(helpText());
        return ExitOk;
    }
    return command->run(parser, m_console);
}

// Builds new objects on each call, so a caller may move one out; the order here is the order of
// the help listing.
std::vector<std::unique_ptr<Command>> allCommands()
{
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(makePortsCommand());
    commands.push_back(makeIdentifyCommand());
    commands.push_back(makeReadCommand());
    commands.push_back(makeWriteCommand());
    commands.push_back(makeSendCommand());
    commands.push_back(makeTemplateCommand());
    commands.push_back(makeValidateCommand());
    commands.push_back(makeDiffCommand());
    commands.push_back(makeSimulateCommand());
    commands.push_back(makeProvisionCommand());
    commands.push_back(makeProvisionPortCommand());
    commands.push_back(makeJournalCommand());
    return commands;
}

} // namespace zr::cli
