/*
 * Carries a window's bounds and its normal, minimised or maximised state from one session to the
 * next through AppSettings. restore() has to come first: it places the window by its normal bounds
 * and notes the state, which applyAtFirstShow() later turns into a window flag. save() writes the
 * current bounds as well as the normal ones, so that a window closed maximised still has a size to
 * go back to.
 */
#include "ui/mainwindow/WindowState.h"

#include "settings/AppSettings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace zr {

void WindowState::restore(QWidget& window, const AppSettings& s)
{
    m_savedState = s.value(Setting::WindowState);
    QRect bounds(s.value(Setting::Left), s.value(Setting::Top), s.value(Setting::Width), s.value(Setting::Height));
    // For a window closed in another state the plain values describe that state, so the Restored
    // ones are taken, with the plain ones passed as fallbacks.
    if (m_savedState != 0) {
        bounds =
            QRect(s.value(Setting::RestoredLeft, bounds.left()), s.value(Setting::RestoredTop, bounds.top()),
                  s.value(Setting::RestoredWidth, bounds.width()), s.value(Setting::RestoredHeight, bounds.height()));
        // Only a maximised window comes back as it was; a minimised one opens normal.
        if (m_savedState != 2)
            m_savedState = 0;
    }
    window.setGeometry(fitToScreen(bounds));
}

QRect WindowState::fitToScreen(const QRect& bounds)
{
    // A stored position may belong to a monitor that is gone, and the designed size outgrows a
    // small or scaled screen: keep the whole window, and so every button, within reach.
    const QScreen* screen = QGuiApplication::screenAt(bounds.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return bounds;
    const QRect area = screen->availableGeometry();
    QRect fitted(bounds.topLeft(), bounds.size().boundedTo(area.size()));
    // QRect::right() is left + width - 1, hence the + 1: in an area from 0 to 1919 a window 800
    // wide may start at 0 to 1120, so a left of 1500 becomes 1120. The size was bounded first
    // because std::clamp needs its lower limit not to exceed the upper.
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() - fitted.height() + 1));
    return fitted;
}

void WindowState::applyAtFirstShow(QWidget& window) const
{
    if (m_savedState == 2)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    else if (m_savedState == 1)
        window.setWindowState(window.windowState() | Qt::WindowMinimized);
}

void WindowState::save(const QWidget& window, AppSettings& s) const
{
    const QRect current = window.geometry();
    s.setValue(Setting::Width, current.width());
    s.setValue(Setting::Height, current.height());
    s.setValue(Setting::Top, current.top());
    s.setValue(Setting::Left, current.left());
    int state = 0;
    // Minimised is tested first, so a window with both flags is stored as 1 and opens normal.
    if (window.windowState() & Qt::WindowMinimized)
        state = 1;
    else if (window.windowState() & Qt::WindowMaximized)
        state = 2;
    s.setValue(Setting::WindowState, state);
    const QRect restored = state != 0 ? window.normalGeometry() : current;
    s.setValue(Setting::RestoredWidth, restored.width());
    s.setValue(Setting::RestoredHeight, restored.height());
    s.setValue(Setting::RestoredTop, restored.top());
    s.setValue(Setting::RestoredLeft, restored.left());
}

} // namespace zr
