#pragma once

#include "base/Outcome.h"
#include "document/ConfigDocument.h"
#include "document/DeviceCatalogue.h"
#include "sim/VirtualTracker.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

namespace zr::test {

struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
    QByteArray outBytes;
};

// The environment of a run of the command line in a test: the settings and the stored password
// live in `home`, the key ring is not used, and no password comes from the test runner's own
// environment.
inline QProcessEnvironment cliEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZRCONFIG_HOME"), home);
    env.insert(QStringLiteral("ZRCONFIG_NO_KEYRING"), QStringLiteral("1"));
    env.remove(QStringLiteral("ZRCONFIG_PASSWORD"));
    return env;
}

// The test process's own settings folder for one case, as its child processes get through
// cliEnvironment(), so that what the test reads or writes itself is the command line's.
inline void useSettingsHome(const QString& home)
{
    qputenv("ZRCONFIG_HOME", QFile::encodeName(home));
    qputenv("ZRCONFIG_NO_KEYRING", "1");
}

// A tracker in this process that plays `name`, any tracker the catalogue knows ("ZR740", or
// "ZR950", which serves a ZR720's parameters), holding the parameters of its model's template;
// `templateDocument` receives that template.
inline Outcome startTracker(const QString& name, std::unique_ptr<VirtualTracker>& tracker,
                            ConfigDocument& templateDocument)
{
    const std::optional<TrackerIdentity> identity = DeviceCatalogue::trackerIdentity(name);
    if (!identity)
        return Failure{QStringLiteral("no tracker plays %1").arg(name)};
    const LoadResult loaded = DeviceCatalogue::loadTemplate(identity->position, templateDocument);
    if (!loaded.ok())
        return Failure{loaded.error.message};
    tracker = std::make_unique<VirtualTracker>();
    if (!tracker->setModel(identity->name))
        return Failure{QStringLiteral("the tracker cannot play %1").arg(identity->name)};
    tracker->loadParameters(templateDocument.rootElement());
    return tracker->start();
}

// Waits for the process while the event loop runs, so a tracker living in this process answers.
inline bool waitForExit(QProcess& process, int timeoutMs)
{
    if (process.state() == QProcess::NotRunning)
        return true;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return process.state() == QProcess::NotRunning;
}

// Runs zrconfig-cli to its end with the given environment and working folder.
inline CliRun runCli(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                     const QString& workingFolder = QString(), int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, args);
    CliRun result;
    if (!process.waitForStarted(10000) || !waitForExit(process, timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        result.err = QStringLiteral("<did not finish>");
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.outBytes = process.readAllStandardOutput();
    result.out = QString::fromUtf8(result.outBytes);
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace zr::test
