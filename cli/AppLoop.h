#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

namespace zr::cli {

// The command line's commands run from main(), outside the event loop. Each step of a command
// starts an operation and then runs the application's one event loop until the operation has
// finished; the loop is never entered from inside itself.
class AppLoop final
{
public:
    // Runs the event loop until quit(), or `timeoutMs` when not negative.
    static void run(int timeoutMs = -1)
    {
        QObject context;
        QTimer timer;
        if (timeoutMs >= 0) {
            timer.setSingleShot(true);
            QObject::connect(&timer, &QTimer::timeout, &context, &AppLoop::quit);
            timer.start(timeoutMs);
        }
        QCoreApplication::exec();
    }

    static void quit() { QCoreApplication::exit(0); }

    // Calls start() with the signal watched (an operation may end within its start), then runs
    // the loop until the signal. False from start() means nothing will follow. True when the
    // signal came.
    template <typename Sender, typename Signal, typename Start>
    static bool runUntil(const Sender* sender, Signal signal, Start start, int timeoutMs = -1)
    {
        bool done = false;
        QObject context;
        QObject::connect(sender, signal, &context, [&done] {
            done = true;
            quit();
        });
        if (start() && !done)
            run(timeoutMs);
        return done;
    }
};

} // namespace zr::cli
