#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>
#include <time.h>

namespace zr {

// Start-up measurement (bench/bench_startup). With ZR_STARTUP_PROBE set in the environment the
// program prints "first-paint <process ms> <main thread ms>" on its standard output as soon as
// its main window has been painted for the first time: the processor time used so far by all
// its threads, and by the thread that builds and paints the window. Then it leaves. Without the
// variable nothing is installed.
//
// Header only and on Qt Widgets alone, so the benchmark's minimal Qt program uses the same
// signal without linking any of this program's libraries.
class FirstPaintProbe final : public QObject
{
public:
    static constexpr const char* Variable = "ZR_STARTUP_PROBE";
    static constexpr const char* Marker = "first-paint";

    static void install(QWidget& window)
    {
        if (qEnvironmentVariableIsSet(Variable))
            window.installEventFilter(new FirstPaintProbe(&window));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window's own paint event comes first in a backing store pass; the queued call
        // runs once the whole pass (children included) has been painted and flushed.
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, this, [] {
                std::printf("%s %.2f %.2f\n", Marker, 1000.0 * double(std::clock()) / CLOCKS_PER_SEC, threadMs());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static double threadMs()
    {
        timespec now{};
        if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
            return -1;
        return 1000.0 * double(now.tv_sec) + double(now.tv_nsec) / 1e6;
    }

    explicit FirstPaintProbe(QObject* parent) : QObject(parent) {}
    bool m_seen = false;
};

} // namespace zr
