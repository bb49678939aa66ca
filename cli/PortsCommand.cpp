/*
 * Lists the serial ports the system knows, then the extra ones from AppPaths that exist, one per
 * line with a tab before any remark. The path comes first on each line, so a script can cut at the
 * tab.
 */
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "settings/AppPaths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace zr::cli {

namespace {

class PortsCommand final : public Command
{
    Q_DECLARE_TR_FUNCTIONS(zr::cli::PortsCommand)
public:
    QString name() const override { return QStringLiteral("ports"); }
    QString summary() const override { return tr("List the serial ports, one path per line."); }
    void configure(QCommandLineParser&) override {}

    int run(const QCommandLineParser& parser, Console& console) override
    {
        if (!parser.positionalArguments().isEmpty()) {
            console.error(tr("ports takes no arguments; see \"ports --help\"."));
            return ExitUsage;
        }
        QString text;
        for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
            text += port.systemLocation();
            // The manufacturer stands in for a missing description; when both are empty the line
            // is the path alone, without a tab.
            const QString about = port.description().isEmpty() ? port.manufacturer() : port.description();
            if (!about.isEmpty())
                text += QLatin1Char('\t') + about;
            text += QLatin1Char('\n');
        }
        // Pseudo-terminals of virtual trackers are not in the system's list.
        for (const QString& path : AppPaths::extraPorts())
            if (QFileInfo::exists(path))
                text += path + QLatin1Char('\t') + tr("(%1)").arg(QLatin1String(AppPaths::ExtraPortsVariable)) +
                        QLatin1Char('\n');
        // With no port at all the text is empty, and the exit code is still 0.
        console.out(text);
        return ExitOk;
    }
};

} // namespace

std::unique_ptr<Command> makePortsCommand()
{
    return std::make_unique<PortsCommand>();
}

} // namespace zr::cli
