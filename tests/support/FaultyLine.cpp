/*
 * Relays bytes on the Qt event loop between a pseudo-terminal that the host opens and the device's
 * own terminal. Read notifiers drain a descriptor into a queue, m_toDevice or m_toHost, and the
 * flush methods write what the other descriptor takes, keeping a write notifier on while bytes
 * remain. Scrambling, inserted garbage and the counted hang-up are applied in readDevice().
 * Closing goes through closeAll(), which sets the descriptors to -1, so that isUp() turns later
 * sends and flushes into no-ops.
 */
#include "support/FaultyLine.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace zr::test {

namespace {

// Raw mode switches off echo, line buffering and CR/LF translation, which would otherwise alter
// the bytes passing through.
void makeRaw(int fd)
{
    termios attributes{};
    if (::tcgetattr(fd, &attributes) == 0) {
        ::cfmakeraw(&attributes);
        ::tcsetattr(fd, TCSANOW, &attributes);
    }
}

// The read loops below run until a read finds nothing, so a blocking descriptor would stall the
// event loop there.
void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Writes what the descriptor takes now; returns false when the other side is gone.
bool writeSome(int fd, QByteArray& pending)
{
    while (!pending.isEmpty()) {
        const ssize_t n = ::write(fd, pending.constData(), static_cast<size_t>(pending.size()));
        if (n > 0) {
            // A write may be partial: with 10 bytes pending and 4 taken, 6 stay for the next
            // round.
            pending.remove(0, n);
            continue;
        }
        // A full terminal is no failure: the rest stays in pending and the caller's write notifier
        // resumes it.
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return true;
        return false;
    }
    return true;
}

} // namespace

FaultyLine::FaultyLine(QObject* parent) : QObject(parent) {}

FaultyLine::~FaultyLine()
{
    closeAll();
}

Outcome FaultyLine::start(const QString& devicePath)
{
    char name[256] = {};
    // The slave end stays open here too, so the master does not report an error whenever the host
    // closes its port, and its input queue can be measured before a hang-up.
    if (::openpty(&m_master, &m_hostSlave, name, nullptr, nullptr) != 0)
        return Failure{QString::fromLocal8Bit(::strerror(errno))};
    makeRaw(m_master);
    makeRaw(m_hostSlave);
    setNonBlocking(m_master);
    ::fcntl(m_hostSlave, F_SETFD, FD_CLOEXEC);
    m_hostPath = m_linkDir.filePath(QStringLiteral("port"));
    if (!QFile::link(QString::fromLocal8Bit(name), m_hostPath)) {
        closeAll();
        return Failure{QStringLiteral("cannot link %1 to %2").arg(QString::fromLocal8Bit(name), m_hostPath)};
    }

    m_device = ::open(devicePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_device < 0) {
        // The reason is read before closeAll(), whose system calls can change errno.
        const QString reason = QString::fromLocal8Bit(::strerror(errno));
        closeAll();
        return Failure{reason};
    }
    makeRaw(m_device);

    m_hostRead = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_hostRead.get(), &QSocketNotifier::activated, this, &FaultyLine::readHost);
    m_hostWrite = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Write);
    // A terminal with room counts as writable, so an enabled write notifier would fire without
    // pause; the flush methods enable it only while bytes are left over.
    m_hostWrite->setEnabled(false);
    connect(m_hostWrite.get(), &QSocketNotifier::activated, this, &FaultyLine::flushToHost);
    m_deviceRead = std::make_unique<QSocketNotifier>(m_device, QSocketNotifier::Read);
    connect(m_deviceRead.get(), &QSocketNotifier::activated, this, &FaultyLine::readDevice);
    m_deviceWrite = std::make_unique<QSocketNotifier>(m_device, QSocketNotifier::Write);
    m_deviceWrite->setEnabled(false);
    connect(m_deviceWrite.get(), &QSocketNotifier::activated, this, &FaultyLine::flushToDevice);
    return Outcome();
}

QByteArray FaultyLine::randomBytes(qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // The generator has a fixed seed, so the same sequence of calls yields the same bytes in every
    // run.
    for (char& c : bytes)
        c = static_cast<char>(m_random.bounded(256));
    return bytes;
}

// These bytes do not count towards m_deviceBytesToHost, so they do not bring a counted hang-up
// nearer.
void FaultyLine::sendToHost(const QByteArray& bytes)
{
    if (!isUp())
        return;
    m_toHost += bytes;
    flushToHost();
}

void FaultyLine::setHostReadingPaused(bool paused)
{
    m_hostPaused = paused;
    if (m_hostRead)
        m_hostRead->setEnabled(!paused);
}

void FaultyLine::hangUp()
{
    // A line already down returns here, so hungUp() is emitted once per hang-up even when several
    // paths ask for it.
    if (!isUp())
        return;
    closeAll();
    Q_EMIT hungUp();
}

void FaultyLine::hangUpWhenDelivered()
{
    // A hang-up discards what the host has not read yet, so it waits until the host side's
    // input queue is empty.
    auto* check = new QTimer(this);
    check->setInterval(1);
    connect(check, &QTimer::timeout, this, [this, check] {
        int waiting = 0;
        // Keeps waiting while the line is up and bytes are queued here or unread by the host; a
        // failed ioctl counts as not yet empty. If the line went down meanwhile, the timer just
        // ends.
        if (isUp() && (!m_toHost.isEmpty() || ::ioctl(m_hostSlave, FIONREAD, &waiting) != 0 || waiting > 0))
            return;
        check->deleteLater();
        hangUp();
    });
    check->start();
}

void FaultyLine::closeAll()
{
    // A notifier may be closing from inside its own signal: it goes later.
    for (auto* notifier : {&m_hostRead, &m_hostWrite, &m_deviceRead, &m_deviceWrite}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            // release() leaves the pointer null, so a repeated closeAll() skips it.
            notifier->release()->deleteLater();
        }
    }
    for (int* fd : {&m_master, &m_hostSlave, &m_device}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    m_toHost.clear();
    m_toDevice.clear();
    // The terminal's number is handed out again at once; the link must not lead to its next owner.
    if (!m_hostPath.isEmpty())
        QFile::remove(m_hostPath);
}

void FaultyLine::readHost()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        m_toDevice.append(buffer, n);
    }
    flushToDevice();
}

void FaultyLine::readDevice()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_device, buffer, sizeof buffer);
        // EAGAIN only means that the device has nothing more for now; the next branch handles an
        // end or a real error, where the notifier would otherwise keep firing.
        if (n < 0 && errno == EAGAIN)
            break;
        if (n <= 0) {
            // The device went away: what it had sent still reaches the host.
            m_deviceRead->setEnabled(false);
            break;
        }
        for (ssize_t i = 0; i < n; ++i) {
            const char c = m_wrongSpeed ? static_cast<char>(m_random.bounded(256)) : buffer[i];
            m_toHost.append(c);
            ++m_deviceBytesToHost;
            // Garbage is added after the device's own line feed and is not counted as device
            // bytes. With a setting of 5, each line end is followed by 7 extra bytes.
            if (!m_wrongSpeed && c == '\n' && m_garbageBetweenLines > 0)
                m_toHost += randomBytes(m_garbageBetweenLines) + "\r\n";
            // The limit is an absolute count: asking for 10 more after 100 stores 110, and the
            // 110th device byte is the last one queued. The rest of the buffer is dropped, and -1
            // disarms the fault.
            if (m_hangUpAfter >= 0 && m_deviceBytesToHost >= m_hangUpAfter) {
                m_hangUpAfter = -1;
                // Nothing more passes; the bytes so far reach the host before the cable goes.
                m_deviceRead->setEnabled(false);
                flushToHost();
                hangUpWhenDelivered();
                return;
            }
        }
    }
    flushToHost();
}

void FaultyLine::flushToHost()
{
    if (!isUp())
        return;
    if (!writeSome(m_master, m_toHost)) {
        hangUp();
        // hangUp() has released the notifiers, so m_hostWrite is null from here on.
        return;
    }
    m_hostWrite->setEnabled(!m_toHost.isEmpty());
}

void FaultyLine::flushToDevice()
{
    if (!isUp())
        return;
    writeSome(m_device, m_toDevice);
    m_deviceWrite->setEnabled(!m_toDevice.isEmpty());
}

} // namespace zr::test
