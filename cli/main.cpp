#include "ZrVersion.h"
#include "cli/CliApp.h"
#include "cli/Console.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zrconfig-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZR_VERSION_STRING));
    zr::cli::Console console;
    return zr::cli::CliApp(console).run(QCoreApplication::arguments());
}
