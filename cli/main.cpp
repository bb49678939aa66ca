#include "ZrVersion.h"
#include "cli/CliApp.h"
#include "cli/Console.h"

#include <QCoreApplication>
#include <csignal>

int main(int argc, char* argv[])
{
    // Output to a reader that has ended (Ctrl+C through "| tee", a "| head") fails as any write
    // does, and the command goes on to what it owes beyond its output, a provisioning's journal
    // rows and report, then ends with exit code 2. SIGPIPE would end it at once. The provisioning
    // workers inherit this; they stop when their coordinating process is gone.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zrconfig-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZR_VERSION_STRING));
    zr::cli::Console console;
    return zr::cli::CliApp(console).run(QCoreApplication::arguments());
}
