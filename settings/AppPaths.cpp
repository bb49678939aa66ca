#include "settings/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zr {

QString AppPaths::homeOverride()
{
    const QString home = qEnvironmentVariable(HomeVariable);
    return home.isEmpty() ? QString() : QDir::cleanPath(QDir(home).absolutePath());
}

QString AppPaths::writableProgramFolder()
{
    if (!QCoreApplication::instance())
        return QString();
    const QString folder = QCoreApplication::applicationDirPath();
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable() ? folder : QString();
}

QString AppPaths::perUserFolder(bool data)
{
    // The generic locations plus our own folder name, rather than AppConfigLocation: the
    // latter follows the application name, which differs between the window and the command line.
    const QString base = QStandardPaths::writableLocation(data ? QStandardPaths::GenericDataLocation
                                                               : QStandardPaths::GenericConfigLocation);
    return base + QLatin1Char('/') + QLatin1String(BaseName);
}

QString AppPaths::settingsFilePath()
{
    QString folder = homeOverride();
    if (folder.isEmpty())
        folder = writableProgramFolder();
    if (folder.isEmpty())
        folder = perUserFolder(false);
    return folder + QLatin1Char('/') + QLatin1String(BaseName) + QLatin1String(".ini");
}

QString AppPaths::logFilePath()
{
    QString folder = homeOverride();
    if (folder.isEmpty())
        folder = writableProgramFolder();
    if (folder.isEmpty())
        folder = perUserFolder(true);
    return folder + QLatin1Char('/') + QLatin1String(BaseName) + QLatin1String(".log");
}

QString AppPaths::passwordFilePath()
{
    QString folder = homeOverride();
    if (folder.isEmpty())
        folder = perUserFolder(false);
    return folder + QLatin1Char('/') + QLatin1String(BaseName) + QLatin1String(".devpass");
}

QStringList AppPaths::extraPorts()
{
    return qEnvironmentVariable(ExtraPortsVariable).split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

} // namespace zr
