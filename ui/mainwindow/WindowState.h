#pragma once

#include <QRect>

class QWidget;

namespace zr {

class AppSettings;

// Keeps the window's bounds and state across sessions: the last normal bounds, and whether
// it was maximised. A minimised window opens normal.
class WindowState final
{
public:
    // Sets the stored bounds (the registry's defaults are the designed ones).
    void restore(QWidget& window, const AppSettings& settings);
    // At the first show: a window that closed maximised opens maximised.
    void applyAtFirstShow(QWidget& window) const;
    void save(const QWidget& window, AppSettings& settings) const;

    // The bounds moved and, if need be, shrunk into the available area of the screen they are
    // on, or of the primary screen when they are on none.
    static QRect fitToScreen(const QRect& bounds);

    // 0 normal, 1 minimised, 2 maximised, as restore() will apply it.
    int savedState() const { return m_savedState; }

private:
    int m_savedState = 0;
};

} // namespace zr
