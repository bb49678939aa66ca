/*
 * Watches the whole application for dialogs being shown, and shrinks and moves each one into the
 * free area of its screen, allowing for the window frame.
 */
#include "ui/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace zr {

namespace {

void fitToScreen(QWidget& dialog)
{
    const QScreen* screen = dialog.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = dialog.windowHandle() ? dialog.windowHandle()->frameMargins() : QMargins();
    const QSize room = area.marginsRemoved(frame).size();
    QRect bounds = dialog.geometry();
    if (bounds.width() > room.width() || bounds.height() > room.height()) {
        // The minimum size is applied last and wins, so a dialog may stay larger than the room.
        bounds.setSize(bounds.size().boundedTo(room).expandedTo(dialog.minimumSize()));
        dialog.resize(bounds.size());
    }
    const QRect inner = area.marginsRemoved(frame);
    // right() is left + width - 1, hence the + 1: on columns 0 to 1919 a dialog 800 wide may start
    // at 1120 at most. At 2000 wide that limit would be -80; max() raises it to 0, as clamp()
    // needs ordered bounds.
    bounds.moveLeft(
        std::clamp(bounds.left(), inner.left(), std::max(inner.left(), inner.right() - bounds.width() + 1)));
    bounds.moveTop(std::clamp(bounds.top(), inner.top(), std::max(inner.top(), inner.bottom() - bounds.height() + 1)));
    if (bounds.topLeft() != dialog.geometry().topLeft())
        dialog.move(bounds.topLeft() - QPoint(frame.left(), frame.top()));
}

} // namespace

void ScreenFit::install()
{
    static ScreenFit* installed = nullptr;
    if (installed || !qApp)
        return;
    // Owned by the application object.
    installed = new ScreenFit(qApp);
    qApp->installEventFilter(installed);
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && (widget->windowType() == Qt::Dialog || widget->windowType() == Qt::Sheet))
            fitToScreen(*widget);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zr
