#pragma once

#include <QPixmap>
#include <QProxyStyle>

namespace zr {

// The desktop's style, less two pictures it would load as the window is first shown. Loading a
// picture from a file loads every image format plugin of the system first (the picture's format
// is asked of each), which cost the window's start as much as a tenth of all its work:
// - a menu bar's extension button asks for its icon as the bar is made; it is drawn instead;
// - the Fusion style frames a group box with a picture of its own; it is read here as the PNG
//   it is, without asking the plugins, and laid out as that style lays it out.
// Everything else is the desktop's style unchanged.
class WindowStyle final : public QProxyStyle
{
public:
    // Over the given style, or over the desktop's when none is given; takes the given style.
    explicit WindowStyle(QStyle* base = nullptr);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    mutable QPixmap m_groupBoxFrame;
    mutable bool m_groupBoxFrameRead = false;
};

} // namespace zr
