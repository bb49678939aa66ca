#pragma once

#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>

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
