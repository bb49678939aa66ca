/*
 * Works out where the program's files go from environment variables, the program's own folder and
 * the platform's per-user locations. Settings and log try up to three folders in turn, and an
 * empty string from one step sends the search on to the next. The journal and the backups take
 * their folder from the log path, so they move with it. No result is kept: each call looks at the
 * environment again.
 */
#include "settings/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zr {

QString AppPaths::homeOverride()
{
    const QString home = qEnvironmentVariable(HomeVariable);
    // An empty value has to stop here: QDir of an empty path is the current folder, which would
    // then pass for a chosen one.
    return home.isEmpty() ? QString() : QDir::cleanPath(QDir(home).absolutePath());
}

QStringList AppPaths::systemPrefixes()
{
    // No entry ends in a slash, because isSystemFolder() adds it.
    return {QStringLiteral("/usr"),   QStringLiteral("/bin"), QStringLiteral("/sbin"), QStringLiteral("/lib"),
            QStringLiteral("/lib64"), QStringLiteral("/opt"), QStringLiteral("/snap"), QStringLiteral("/app")};
}

bool AppPaths::isSystemFolder(const QString& folder, const QStringList& prefixes)
{
    const QString clean = QDir::cleanPath(folder);
    for (const QString& prefix : prefixes) {
        // The added slash makes the match end at a whole folder name: /usr/bin lies in /usr,
        // /usrlocal does not.
        if (clean == prefix || clean.startsWith(prefix + QLatin1Char('/')))
            return true;
    }
    return false;
}

QString AppPaths::portableFolder(const QString& programFolder, const QStringList& prefixes)
{
    const QFileInfo info(programFolder);
    if (!info.isDir() || !info.isWritable())
        return QString();
    const bool marked = QFileInfo(QDir(programFolder).filePath(QLatin1String(PortableMarker))).isFile();
    // The folder as the system resolves it: a link from a home folder into /usr is still /usr.
    const QString canonical = info.canonicalFilePath();
    // The marker outweighs the prefixes but not the write check above. Without it both spellings
    // must lie outside: /home/u/zr linking to /usr/bin passes the first test and fails the second.
    if (marked || (!isSystemFolder(programFolder, prefixes) && !isSystemFolder(canonical, prefixes)))
        return programFolder;
    return QString();
}

QString AppPaths::portableProgramFolder()
{
    // applicationDirPath() needs the application object; before it exists the callers go on to the
    // per-user folder.
    if (!QCoreApplication::instance())
        return QString();
    return portableFolder(QCoreApplication::applicationDirPath(), systemPrefixes());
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
        folder = portableProgramFolder();
    if (folder.isEmpty())
        folder = perUserFolder(false);
    return folder + QLatin1Char('/') + QLatin1String(BaseName) + QLatin1String(".ini");
}

QString AppPaths::logFilePath()
{
    QString folder = homeOverride();
    if (folder.isEmpty())
        folder = portableProgramFolder();
    if (folder.isEmpty())
        folder = perUserFolder(true);
    return folder + QLatin1Char('/') + QLatin1String(BaseName) + QLatin1String(".log");
}

QString AppPaths::journalFilePath()
{
    const QString log = logFilePath();
    // The + 1 keeps the slash: /a/zrconfig.log gives /a/, then /a/zrconfig-journal.sqlite.
    return log.left(log.lastIndexOf(QLatin1Char('/')) + 1) + QLatin1String(BaseName) + QLatin1String("-journal.sqlite");
}

QString AppPaths::backupFolder()
{
    const QString log = logFilePath();
    return log.left(log.lastIndexOf(QLatin1Char('/')) + 1) + QLatin1String("backups");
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
    // An unset variable reads as empty text, which without SkipEmptyParts would give one empty
    // port.
    return qEnvironmentVariable(ExtraPortsVariable).split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QString AppPaths::demoPort()
{
    return qEnvironmentVariable(DemoPortVariable);
}

} // namespace zr
