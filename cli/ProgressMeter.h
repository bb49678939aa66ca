#pragma once

#include <QElapsedTimer>
#include <QString>

namespace zr::cli {

class Console;

// A one-line progress bar on stderr for long reads and writes: bar, percent, parameters done
// of the total and the rate. Drawn only when stderr is a terminal; otherwise silent, so logs
// and pipes get no carriage-return clutter.
class ProgressMeter final
{
public:
    ProgressMeter(Console& console, QString label, int total);
    ~ProgressMeter();

    bool isShown() const { return m_shown; }
    void update(int percent);
    void wipe();
    void redraw();
    void finish();

    // The text of the line, without control characters; public for the tests.
    static QString render(const QString& label, int percent, int done, int total, double perSecond, int width);

private:
    Console& m_console;
    QString m_label;
    int m_total;
    int m_percent = 0;
    bool m_enabled;
    bool m_shown = false;
    QElapsedTimer m_clock;
};

} // namespace zr::cli
