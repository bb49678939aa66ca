#pragma once

#include "ui/mainwindow/MainWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace zr::test {

// Waits, bounded, until the window runs no exchange with the device. The window starts one and
// returns; a test that clicked Read waits here for the read to end, as the operator does.
inline bool waitUntilIdle(const MainWindow& form, int timeoutMs = 120000)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer tick; // so that the wait below always ends
    tick.start(20);
    while (form.deviceBusy()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Does what starts an exchange (a click, a trigger), then waits until it is over. Called from a
// handler inside a running exchange (Stop at the third line), it does not wait.
template <typename Act> void actAndSettle(const MainWindow& form, Act act)
{
    const bool busy = form.deviceBusy();
    act();
    if (!busy)
        waitUntilIdle(form);
}

} // namespace zr::test
