#include "cli/PortLock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zr::cli {

PortLock::PortLock(const QString& key) : m_path(pathOf(key)) {}

PortLock::~PortLock()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so whoever opened the file meanwhile sees, once it gets the lock,
    // that the name no longer leads to it and starts again on a new file.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

QString PortLock::pathOf(const QString& key)
{
    return QDir::temp().filePath(
        QStringLiteral("zrconfig-provision-%1.lock")
            .arg(QString::fromLatin1(
                QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16))));
}

bool PortLock::tryLock()
{
    if (m_fd >= 0)
        return true;
    m_holderPid = 0;
    m_error.clear();
    const QByteArray path = QFile::encodeName(m_path);
    // A few rounds at most: each one that fails found a file its holder removed as it let go.
    for (int round = 0; round < 16; ++round) {
        // Never through a link: the temporary folder is shared with other users.
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        bool writable = true;
        if (fd < 0 && errno == EACCES) {
            // Another user's lock file: it can still be locked, and held, through a read-only descriptor.
            fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            writable = false;
        }
        if (fd < 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EINTR) {
                ::close(fd);
                continue;
            }
            if (error == EWOULDBLOCK) {
                char text[32] = {};
                const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
                if (n > 0)
                    m_holderPid = QByteArray(text, int(n)).trimmed().toLongLong();
            } else {
                m_error = QString::fromLocal8Bit(std::strerror(error));
            }
            ::close(fd);
            return false;
        }
        struct stat held = {};
        struct stat named = {};
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            if (writable) {
                // Only for the message of a process that finds the port taken.
                const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
                if (::ftruncate(fd, 0) == 0) {
                    const ssize_t written = ::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
                    Q_UNUSED(written)
                }
            }
            m_fd = fd;
            return true;
        }
        ::close(fd);
    }
    m_error = QStringLiteral("the lock file keeps being replaced");
    return false;
}

} // namespace zr::cli
