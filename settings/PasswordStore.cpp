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
bool runJob(QKeychain::Job* job, int timeoutMs, QString* error, QString* text)
{
    bool finished = false;
    bool ok = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        finished = true;
        ok = done->error() == QKeychain::NoError;
        if (!ok)
            *error = done->errorString();
        else if (text)
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
                *text = read->textData();
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec();
    if (!finished)
        *error = QStringLiteral("keyring did not answer within %1 ms").arg(timeoutMs);
    return ok;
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

std::optional<QString> PasswordStore::protect(const QString& password)
{
    m_error.clear();
    if (writeKeyring(password)) {
        // One place only: a password left behind in the fallback file would outlive a change.
        QFile::remove(m_options.filePath);
        return QString::fromLatin1(KeyringMarker);
    }
    const QString keyringError = m_error;
    if (writeFile(password))
        return QString::fromLatin1(FileMarker);
    if (!keyringError.isEmpty())
        m_error = keyringError + QLatin1String("; ") + m_error;
    return std::nullopt;
}

namespace {
std::atomic<int> s_recoveries{0};
} // namespace

int PasswordStore::recoveries()
{
    return s_recoveries.load();
}

std::optional<QString> PasswordStore::unprotect(const QString& marker)
{
    ++s_recoveries;
    m_error.clear();
    if (marker == QLatin1String(KeyringMarker))
        return readKeyring();
    if (marker == QLatin1String(FileMarker))
        return readFile();
    m_error = QStringLiteral("not a protected password marker");
    return std::nullopt;
}

bool PasswordStore::writeKeyring(const QString& password)
{
    if (!m_options.useKeyring || !QCoreApplication::instance())
        return false;
    auto* job = new QKeychain::WritePasswordJob(m_options.service);
    job->setKey(KeyringKey);
    job->setTextData(password);
    return runJob(job, m_options.keyringTimeoutMs, &m_error, nullptr);
}

std::optional<QString> PasswordStore::readKeyring()
{
    if (!m_options.useKeyring || !QCoreApplication::instance()) {
        m_error = QStringLiteral("the keyring is switched off (%1)").arg(QLatin1String(NoKeyringVariable));
        return std::nullopt;
    }
    auto* job = new QKeychain::ReadPasswordJob(m_options.service);
    job->setKey(KeyringKey);
    QString text;
    if (!runJob(job, m_options.keyringTimeoutMs, &m_error, &text))
        return std::nullopt;
    return text;
}

bool PasswordStore::writeFile(const QString& password)
{
    const QFileInfo info(m_options.filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        m_error = QStringLiteral("cannot create the folder %1").arg(info.absolutePath());
        return false;
    }
    QSaveFile file(m_options.filePath);
    // Owner-only before the first byte goes in, so the secret is never readable by others.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        m_error = QStringLiteral("cannot write %1: %2").arg(m_options.filePath, file.errorString());
        file.cancelWriting();
        return false;
    }
    const QByteArray bytes = password.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        m_error = QStringLiteral("cannot write %1: %2").arg(m_options.filePath, file.errorString());
        return false;
    }
    return true;
}

std::optional<QString> PasswordStore::readFile()
{
    QFile file(m_options.filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read %1: %2").arg(m_options.filePath, file.errorString());
        return std::nullopt;
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace zr
