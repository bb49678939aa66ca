/*
 * Draws a progress line on a terminal and removes it again. The meter registers itself with the
 * console while it is active, and finish() wipes the line and ends that registration.
 */
#include "cli/ProgressMeter.h"

#include "cli/Console.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace zr::cli {

ProgressMeter::ProgressMeter(Console& console, QString label, int total)
    : m_console(console), m_label(std::move(label)), m_total(total), m_enabled(console.stderrIsTerminal())
{
    m_clock.start();
    if (m_enabled)
        m_console.setProgressMeter(this);
}

ProgressMeter::~ProgressMeter()
{
    finish();
}

QString ProgressMeter::render(const QString& label, int percent, int done, int total, double perSecond, int width)
{
    percent = std::clamp(percent, 0, 100);
    // Rounded down: with a width of 30, 50% fills 15 places and 99% fills 29, so only 100% fills
    // the bar.
    const int filled = width * percent / 100;
    return QStringLiteral("%1 [%2%3] %4% %5/%6 %7")
        .arg(label, QString(filled, QLatin1Char('#')), QString(width - filled, QLatin1Char('.')))
        .arg(percent, 3)
        .arg(done)
        .arg(total)
        .arg(QCoreApplication::translate("zr::cli::ProgressMeter", "%1 param/s").arg(perSecond, 0, 'f', 1));
}

void ProgressMeter::update(int percent)
{
    // The operation resets its progress to 0 when it ends; the meter keeps the last value.
    if (percent < m_percent)
        return;
    m_percent = percent;
    if (m_enabled)
        redraw();
}

void ProgressMeter::redraw()
{
    if (!m_enabled)
        return;
    const int done = static_cast<int>(std::lround(double(m_total) * std::clamp(m_percent, 0, 100) / 100.0));
    // At least 1 ms, so the rate never divides by zero. Half of 200 parameters after 4 seconds
    // shows as 100/200 and 25.0 param/s.
    const double seconds = std::max<qint64>(m_clock.elapsed(), 1) / 1000.0;
    m_console.drawStatus(QLatin1String("\r\x1b[K") + render(m_label, m_percent, done, m_total, done / seconds, 30));
    m_shown = true;
}

void ProgressMeter::wipe()
{
    // m_shown stays set, so isShown() still tells that a bar is in use.
    if (m_shown)
        m_console.drawStatus(QStringLiteral("\r\x1b[K"));
}

void ProgressMeter::finish()
{
    // Lets the destructor repeat an earlier finish() without effect.
    if (!m_enabled)
        return;
    wipe();
    m_shown = false;
    m_enabled = false;
    m_console.setProgressMeter(nullptr);
}

} // namespace zr::cli
