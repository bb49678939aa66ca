#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace zr {

// Start-up measurement (bench/bench_startup). With ZR_STARTUP_PROBE set in the environment the
// program prints "first-paint <ms>" on its standard output as soon as its main window has been
// painted for the first time, <ms> being the processor time it has used so far (all threads),
// and leaves. Without the variable nothing is installed.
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
                std::printf("%s %.2f\n", Marker, 1000.0 * double(std::clock()) / CLOCKS_PER_SEC);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit FirstPaintProbe(QObject* parent) : QObject(parent) {}
    bool m_seen = false;
};

} // namespace zr
