#include "settings/PasswordStore.h"

#include "settings/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <memory>
#include <qt6keychain/keychain.h>

namespace zr {

namespace {

constexpr QLatin1String KeyringKey("DevPass");

// Runs one keyring job on a thread of its own, with that thread's event loop, and waits for
// its answer at most `timeoutMs`: the caller's events wait meanwhile, none is handled out of
// turn. A job that overruns is left to finish on its thread (the job and the thread delete
// themselves then); its late answer is ignored. The text of a read job; empty for a write.
Result<QString> runJob(QKeychain::Job* job, int timeoutMs)
{
    struct Answer
    {
        QMutex mutex;
        QWaitCondition given;
        bool finished = false;
        bool ok = false;
        QString error;
        QString text;
    };
    const auto answer = std::make_shared<Answer>();
    auto* thread = new QThread;
    job->moveToThread(thread);
    QObject::connect(
        job, &QKeychain::Job::finished, job,
        [answer, thread](QKeychain::Job* done) {
            QMutexLocker lock(&answer->mutex);
            answer->finished = true;
            answer->ok = done->error() == QKeychain::NoError;
            if (!answer->ok)
                answer->error = done->errorString();
            else if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
                answer->text = read->textData();
            answer->given.wakeAll();
            thread->quit();
        },
        Qt::DirectConnection);
    QObject::connect(thread, &QThread::started, job, [job] { job->start(); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater, Qt::DirectConnection);
    thread->start();

    QMutexLocker lock(&answer->mutex);
    const QDeadlineTimer deadline(timeoutMs);
    while (!answer->finished && answer->given.wait(&answer->mutex, deadline)) {
    }
    if (!answer->finished)
        return Failure{QStringLiteral("keyring did not answer within %1 ms").arg(timeoutMs)};
    if (!answer->ok)
        return Failure{answer->error};
    return answer->text;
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
