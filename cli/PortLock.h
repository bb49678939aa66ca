#pragma once

#include <QString>

namespace zr::cli {

// An exclusive lock on a name (a port), held by this process until it is released or the process
// ends, however it ends. It is an operating-system lock on an open file in the temporary folder:
// the kernel drops it with the process, so a lock never outlives its holder and is never taken
// for one held by whatever program has since been given the holder's process number.
class PortLock final
{
public:
    explicit PortLock(const QString& key);
    ~PortLock();
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;

    // Takes the lock without waiting. False when another process holds it (holderPid() then names
    // that process, 0 when it has not written its number yet) or the file cannot be used (errorString()).
    bool tryLock();
    qint64 holderPid() const { return m_holderPid; }
    QString errorString() const { return m_error; }

    static QString pathOf(const QString& key);

private:
    QString m_path;
    int m_fd = -1;
    qint64 m_holderPid = 0;
    QString m_error;
};

} // namespace zr::cli
