// zrconfig-cli with the tests' fixture model added to the catalogue before anything runs: how
// the command line serves a model that was added as data only.
#include "ZrVersion.h"
#include "cli/CliApp.h"
#include "cli/Console.h"
#include "support/FixtureModel.h"

#include <QCoreApplication>
#include <csignal>

int main(int argc, char* argv[])
{
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zrconfig-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZR_VERSION_STRING));
    addFixtureModel();
    zr::cli::Console console;
    return zr::cli::CliApp(console).run(QCoreApplication::arguments());
}
