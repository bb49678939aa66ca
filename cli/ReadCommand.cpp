#include "cli/BulkCommands.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/DeviceSession.h"
#include "cli/DocumentFiles.h"
#include "cli/ExitCode.h"
#include "cli/RunSettings.h"

#include <QCoreApplication>

namespace zr::cli {

namespace {

class ReadCommand final : public Command
{
    Q_DECLARE_TR_FUNCTIONS(zr::cli::ReadCommand)
public:
    QString name() const override { return QStringLiteral("read"); }
    QString summary() const override { return tr("Read a whole configuration from the device and save it to a file."); }

    void configure(QCommandLineParser& parser) override
    {
        DeviceSession::addOptions(parser);
        parser.addOption(
            {QStringLiteral("model"),
             tr("Read the parameters of this model's built-in template (%1).").arg(DocumentFiles::modelNames()),
             QStringLiteral("M")});
        parser.addOption(
            {QStringLiteral("config"), tr("Read the parameters of this configuration file."), QStringLiteral("FILE")});
        parser.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                          tr("File to save the configuration to."),
                          QStringLiteral("OUT")});
        parser.setApplicationDescription(
            tr("Parameters the device does not answer get a substitute value and are listed; the file is saved "
               "all the same and the exit code is 3."));
    }

    int run(const QCommandLineParser& parser, Console& console) override
    {
        const bool byModel = parser.isSet(QStringLiteral("model"));
        const bool byConfig = parser.isSet(QStringLiteral("config"));
        if (!parser.positionalArguments().isEmpty() || byModel == byConfig || !parser.isSet(QStringLiteral("output"))) {
            console.error(tr("read needs --port, either --model M or --config FILE, and -o OUT; see \"read --help\"."));
            return ExitUsage;
        }
        RunSettings settings;
        if (const int code = settings.load(parser, console))
            return code;
        DeviceSession session(console, parser.isSet(QStringLiteral("verbose")));
        ConfigDocument& document = session.context.document();
        if (const int code = byModel
                                 ? DocumentFiles::loadTemplate(parser.value(QStringLiteral("model")), document, console)
                                 : DocumentFiles::load(parser.value(QStringLiteral("config")), document, console))
            return code;
        if (const int code = session.open(parser, settings))
            return code;
        const int code = runBulk(session, BulkTransfer::Operation::Read, console);
        session.close();
        if (const int saved = DocumentFiles::save(document, parser.value(QStringLiteral("output")), console))
            return saved;
        return code;
    }
};

} // namespace

std::unique_ptr<Command> makeReadCommand()
{
    return std::make_unique<ReadCommand>();
}

} // namespace zr::cli
