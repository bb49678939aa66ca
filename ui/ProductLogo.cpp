#include "ui/ProductLogo.h"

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
    QFont font;
    font.setBold(true);
    font.setPixelSize(qMax(6, int(disc.height() * 0.45)));
    painter.setFont(font);
    painter.setPen(QColor(0x1B, 0x4F, 0x8A));
    painter.drawText(disc, Qt::AlignCenter, QStringLiteral("ZR"));
    return pixmap;
}

} // namespace zr
