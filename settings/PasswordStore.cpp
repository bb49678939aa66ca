#include "settings/PasswordStore.h"

#include "settings/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>
#include <atomic>
#include <qt6keychain/keychain.h>

namespace zr {

namespace {

constexpr QLatin1String KeyringKey("DevPass");

// Runs one keyring job and waits for it in a local event loop, at most `timeoutMs`. A job
// that overruns is left to finish on its own (it deletes itself); its late answer is ignored.
// The text of a read job; empty for a write.
Result<QString> runJob(QKeychain::Job* job, int timeoutMs)
{
    bool finished = false;
    bool ok = false;
    QString error;
    QString text;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        finished = true;
        ok = done->error() == QKeychain::NoError;
        if (!ok)
            error = done->errorString();
        else if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            text = read->textData();
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec();
    if (!finished)
        return Failure{QStringLiteral("keyring did not answer within %1 ms").arg(timeoutMs)};
    if (!ok)
        return Failure{error};
    return text;
}

} // namespace

PasswordStore::Options PasswordStore::defaultOptions()
{
    Options options;
    options.filePath = AppPaths::passwordFilePath();
    options.useKeyring = qEnvironmentVariableIsEmpty(NoKeyringVariable);
    options.service = QStringLiteral("ZRxxxConfigurator");
    return options;
}

PasswordStore::PasswordStore(Options options) : m_options(std::move(options)) {}

bool PasswordStore::isMarker(const QString& storedValue)
{
    return storedValue == QLatin1String(KeyringMarker) || storedValue == QLatin1String(FileMarker);
}

Result<QString> PasswordStore::protect(const QString& password)
{
    const Outcome inKeyring = writeKeyring(password);
    if (inKeyring) {
        // One place only: a password left behind in the fallback file would outlive a change.
        QFile::remove(m_options.filePath);
        return QString::fromLatin1(KeyringMarker);
    }
    const Outcome inFile = writeFile(password);
    if (inFile)
        return QString::fromLatin1(FileMarker);
    if (!inKeyring.error().isEmpty())
        return Failure{inKeyring.error() + QLatin1String("; ") + inFile.error()};
    return Failure{inFile.error()};
}

namespace {
std::atomic<int> s_recoveries{0};
} // namespace

int PasswordStore::recoveries()
{
    return s_recoveries.load();
}

Result<QString> PasswordStore::unprotect(const QString& marker)
{
    ++s_recoveries;
    if (marker == QLatin1String(KeyringMarker))
        return readKeyring();
    if (marker == QLatin1String(FileMarker))
        return readFile();
    return Failure{QStringLiteral("not a protected password marker")};
}

Outcome PasswordStore::writeKeyring(const QString& password)
{
    if (!m_options.useKeyring || !QCoreApplication::instance())
        return Failure{};
    auto* job = new QKeychain::WritePasswordJob(m_options.service);
    job->setKey(KeyringKey);
    job->setTextData(password);
    return runJob(job, m_options.keyringTimeoutMs).outcome();
}

Result<QString> PasswordStore::readKeyring()
{
    if (!m_options.useKeyring || !QCoreApplication::instance())
        return Failure{QStringLiteral("the keyring is switched off (%1)").arg(QLatin1String(NoKeyringVariable))};
    auto* job = new QKeychain::ReadPasswordJob(m_options.service);
    job->setKey(KeyringKey);
    return runJob(job, m_options.keyringTimeoutMs);
}

Outcome PasswordStore::writeFile(const QString& password)
{
    const QFileInfo info(m_options.filePath);
    if (!QDir().mkpath(info.absolutePath()))
        return Failure{QStringLiteral("cannot create the folder %1").arg(info.absolutePath())};
    QSaveFile file(m_options.filePath);
    const auto cannotWrite = [&] {
        return Failure{QStringLiteral("cannot write %1: %2").arg(m_options.filePath, file.errorString())};
    };
    // Owner-only before the first byte goes in, so the secret is never readable by others.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const Failure failure = cannotWrite();
        file.cancelWriting();
        return failure;
    }
    const QByteArray bytes = password.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return cannotWrite();
    return Outcome();
}

Result<QString> PasswordStore::readFile()
{
    QFile file(m_options.filePath);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{QStringLiteral("cannot read %1: %2").arg(m_options.filePath, file.errorString())};
    return QString::fromUtf8(file.readAll());
}

} // namespace zr
