#include "ui/ProductLogo.h"

#include <QPainter>
#include <QPainterPath>

namespace zr {

QPixmap ProductLogo(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal s = size;

    // A location pin, standing for a tracked vehicle: a round head drawn down to a point.
    const QRectF head(s * 0.17, s * 0.03, s * 0.66, s * 0.66);
    QPainterPath pin;
    pin.moveTo(s * 0.5, s * 0.98);
    pin.arcTo(head, 225, -270);
    pin.closeSubpath();
    QLinearGradient fill(0, 0, 0, s);
    fill.setColorAt(0, QColor(0x2E, 0x86, 0xDE));
    fill.setColorAt(1, QColor(0x1B, 0x4F, 0x8A));
    painter.setPen(QPen(QColor(0x12, 0x36, 0x5E), qMax(1.0, s / 48)));
    painter.setBrush(fill);
    painter.drawPath(pin);

    // The product's initials on a white disc inside the head.
    const QRectF disc = head.adjusted(s * 0.09, s * 0.09, -s * 0.09, -s * 0.09);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(disc);
    // Drawn as strokes rather than set in a font: the logo is painted while the window is first
    // built, and a font of its own would cost the start a font lookup for two letters.
    const qreal h = disc.height() * 0.42;
    const qreal w = h * 0.62;
    const qreal gap = h * 0.2;
    const qreal left = disc.center().x() - (2 * w + gap) / 2;
    const qreal top = disc.center().y() - h / 2;
    QPen stroke(QColor(0x1B, 0x4F, 0x8A), qMax(1.0, h * 0.2), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    const qreal inset = stroke.widthF() / 2;
    QPainterPath z;
    z.moveTo(left + inset, top + inset);
    z.lineTo(left + w - inset, top + inset);
    z.lineTo(left + inset, top + h - inset);
    z.lineTo(left + w - inset, top + h - inset);
    painter.drawPath(z);
    // An R of straight strokes: a stem, a bowl with cut corners and a leg.
    const qreal x0 = left + w + gap + inset;
    const qreal x1 = left + 2 * w + gap - inset;
    const qreal y0 = top + inset;
    const qreal y1 = top + h - inset;
    const qreal middle = top + h * 0.55;
    const qreal cut = w * 0.3;
    QPainterPath letterR;
    letterR.moveTo(x0, y1);
    letterR.lineTo(x0, y0);
    letterR.lineTo(x1 - cut, y0);
    letterR.lineTo(x1, y0 + cut);
    letterR.lineTo(x1, middle - cut);
    letterR.lineTo(x1 - cut, middle);
    letterR.lineTo(x0, middle);
    letterR.moveTo(x0 + (x1 - x0) * 0.45, middle);
    letterR.lineTo(x1, y1);
    painter.drawPath(letterR);
    return pixmap;
}

} // namespace zr
