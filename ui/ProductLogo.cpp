#include "ProductLogo.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace zr {

QPixmap ProductLogo(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;

    // A location pin: a circle drawn into a point, standing for a tracked vehicle.
    QPainterPath pin;
    const QRectF head(s * 0.18, s * 0.04, s * 0.64, s * 0.64);
    pin.moveTo(s * 0.5, s * 0.97);
    pin.arcTo(head, 225, 270);
    pin.closeSubpath();
    QLinearGradient fill(0, 0, 0, s);
    fill.setColorAt(0, QColor(0x2E, 0x86, 0xDE));
    fill.setColorAt(1, QColor(0x1B, 0x4F, 0x8A));
    painter.setPen(QPen(QColor(0x12, 0x36, 0x5E), qMax(1.0, s / 48)));
    painter.setBrush(fill);
    painter.drawPath(pin);

    // Three arcs of a signal leaving the pin.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, qMax(1.0, s / 24), Qt::SolidLine, Qt::RoundCap));
    const QPointF centre = head.center();
    for (int i = 1; i <= 2; ++i) {
        const qreal r = s * 0.09 * i;
        painter.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 30 * 16, 120 * 16);
    }
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(centre + QPointF(0, s * 0.06), s * 0.05, s * 0.05);

    QFont font;
    font.setBold(true);
    font.setPixelSize(qMax(6, size / 6));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(head.left(), centre.y() + s * 0.1, head.width(), s * 0.2), Qt::AlignCenter,
                     QStringLiteral("ZR"));
    return pixmap;
}

} // namespace zr
