/*
 * Wraps a Linux timerfd so that its expiry arrives through the Qt event loop as the timeout
 * signal. armAt takes an absolute time on the clock that nowNs reads, so a deadline is nowNs plus
 * a delay. Without a descriptor, arming does nothing and timeout never comes.
 */
#include "sim/PreciseTimer.h"

#include <QSocketNotifier>
#include <cstdint>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

namespace zr {

PreciseTimer::PreciseTimer(QObject* parent) : QObject(parent)
{
    m_fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &PreciseTimer::expired);
    }
}

PreciseTimer::~PreciseTimer()
{
    // The notifier watches the descriptor, so it goes before the close.
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

qint64 PreciseTimer::nowNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void PreciseTimer::armAt(qint64 deadlineNs)
{
    if (m_fd < 0)
        return;
    // A zero it_value would disarm the timer, so a deadline already passed becomes 1 ns.
    if (deadlineNs <= 0)
        deadlineNs = 1;
    itimerspec setting{};
    setting.it_value.tv_sec = static_cast<time_t>(deadlineNs / 1000000000);
    setting.it_value.tv_nsec = static_cast<long>(deadlineNs % 1000000000);
    ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &setting, nullptr);
}

void PreciseTimer::disarm()
{
    if (m_fd < 0)
        return;
    itimerspec setting{};
    ::timerfd_settime(m_fd, 0, &setting, nullptr);
}

void PreciseTimer::expired()
{
    std::uint64_t count = 0;
    // The read clears the expiry; it fails when the timer was re-armed or disarmed after the
    // notifier woke, and that stale wake-up emits nothing.
    if (::read(m_fd, &count, sizeof count) != sizeof count)
        return;
    Q_EMIT timeout();
}

} // namespace zr
