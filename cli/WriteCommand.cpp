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

class WriteCommand final : public Command
{
    Q_DECLARE_TR_FUNCTIONS(zr::cli::WriteCommand)
public:
    QString name() const override { return QStringLiteral("write"); }
    QString summary() const override { return tr("Write every parameter of a configuration file into the device."); }

    void configure(QCommandLineParser& parser) override
    {
        parser.addPositionalArgument(QStringLiteral("file"), tr("Configuration file to write."));
        DeviceSession::addOptions(parser);
        parser.setApplicationDescription(
            tr("Every parameter the device does not confirm, or refuses, is listed by id and name; the exit code "
               "is then 3."));
    }

    int run(const QCommandLineParser& parser, Console& console) override
    {
        const QStringList args = parser.positionalArguments();
        if (args.size() != 1) {
            console.error(tr("write needs --port and exactly one FILE; see \"write --help\"."));
            return ExitUsage;
        }
        RunSettings settings;
        if (const int code = settings.load(parser, console))
            return code;
        DeviceSession session(console, parser.isSet(QStringLiteral("verbose")));
        if (const int code = DocumentFiles::load(args.first(), session.context.document(), console))
            return code;
        if (const int code = session.open(parser, settings))
            return code;
        const int code = runBulk(session, BulkTransfer::Operation::Write, console);
        session.close();
        return code;
    }
};

} // namespace

std::unique_ptr<Command> makeWriteCommand()
{
    return std::make_unique<WriteCommand>();
}

} // namespace zr::cli
