/*
 * Paints small icons as vector shapes through an icon engine, and gives line edits a clear button
 * that uses one of them. A request for a pixmap goes through scaledPixmap to paint, which a caller
 * may also use directly. There the colour, a centred square and a pen width in proportion to it
 * are worked out, then handed to the one draw function for the glyph. The draw functions share no
 * state and set the pens and brushes they need.
 */
#include "ui/GlyphIcon.h"

#include <QAction>
#include <QGuiApplication>
#include <QIconEngine>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QtMath>
#include <algorithm>

namespace zr::GlyphIcon {

namespace {

// Holds nothing but the glyph, so a clone needs only that value, and each paint reads the
// application's palette afresh.
class GlyphEngine final : public QIconEngine
{
public:
    explicit GlyphEngine(Glyph glyph) : m_glyph(glyph) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette palette = QGuiApplication::palette();
        // Every mode other than Disabled shares the active group's colour.
        const QColor colour =
            palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
        // The painter may belong to the caller, and the draw functions change its pen and brush,
        // hence the save and restore around them.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // A square in the middle of the rectangle, with a margin of an eighth.
        const qreal side = std::min(rect.width(), rect.height());
        const qreal inset = side / 8;
        // For a rectangle of 24 by 16 at the origin, side is 16 and inset 2, so the box starts at
        // (6, 2) and measures 12 by 12.
        const QRectF box(rect.x() + (rect.width() - side) / 2 + inset, rect.y() + (rect.height() - side) / 2 + inset,
                         side - 2 * inset, side - 2 * inset);
        // A side of 16 gives a pen of 1.6; sides under 10 keep a width of 1, so the lines do not
        // fade away.
        const qreal pen = std::max<qreal>(1.0, side / 10);
        switch (m_glyph) {
        case Glyph::Refresh:
            drawRefresh(*painter, box, colour, pen);
            break;
        case Glyph::Settings:
            drawSettings(*painter, box, colour, pen);
            break;
        case Glyph::Clear:
            drawClear(*painter, box, colour, pen);
            break;
        case Glyph::More:
            drawMore(*painter, box, colour, pen, QGuiApplication::layoutDirection() == Qt::RightToLeft);
            break;
        }
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pixmap(size * scale);
        // A new pixmap's content is undefined until it is filled.
        pixmap.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is changed again and returned.
            QPainter painter(&pixmap);
            paint(&painter, QRect(QPoint(0, 0), pixmap.size()), mode, state);
        }
        // Set only after painting, because the rectangle above is in real pixels. A size of 16 at
        // scale 2 is drawn as 32 pixels; with the ratio set earlier, the painter would scale that
        // up once more.
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QIconEngine* clone() const override { return new GlyphEngine(m_glyph); }

    QString key() const override { return QStringLiteral("zr-glyph"); }

private:
    // Three quarters of a circle, from the top clockwise, with an arrowhead where it ends.
    static void drawRefresh(QPainter& painter, const QRectF& box, const QColor& colour, qreal pen)
    {
        const QRectF ring = box.adjusted(pen, pen, -pen, -pen);
        painter.setPen(QPen(colour, pen, Qt::SolidLine, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        // Qt's angles run counter-clockwise from three o'clock, in sixteenths of a degree.
        painter.drawArc(ring, 90 * 16, -290 * 16);
        const qreal radius = ring.width() / 2;
        // This is -200 degrees, the same as 160: on the left, 20 degrees above nine o'clock.
        const qreal end = qDegreesToRadians(90.0 - 290.0);
        const QPointF tip(ring.center().x() + radius * std::cos(end), ring.center().y() - radius * std::sin(end));
        // The head points along the circle, clockwise: along (sin, cos) at that angle.
        const QPointF along(std::sin(end), std::cos(end));
        const QPointF across(along.y(), -along.x());
        const qreal head = pen * 2.2;
        QPainterPath arrow;
        // The head reaches forward from the arc's end and slightly back over it, so no gap shows
        // between the two.
        arrow.moveTo(tip + along * head);
        arrow.lineTo(tip - along * head * 0.4 + across * head);
        arrow.lineTo(tip - along * head * 0.4 - across * head);
        arrow.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPath(arrow);
    }

    // Three horizontal lines, each with a knob at its own place.
    static void drawSettings(QPainter& painter, const QRectF& box, const QColor& colour, qreal pen)
    {
        const qreal knob = pen * 1.35;
        const qreal knobs[] = {0.7, 0.3, 0.55};
        for (int row = 0; row < 3; ++row) {
            // The outer rows stand one knob radius in from the edges, so their knobs stay inside
            // the box. With a height of 12 and a knob of 2.16, the rows lie at 2.16, 6 and 9.84.
            const qreal y = box.top() + knob + (box.height() - 2 * knob) * row / 2.0;
            // Set again for each row, since drawing the knob switches the pen off.
            painter.setPen(QPen(colour, pen, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawEllipse(QPointF(box.left() + box.width() * knobs[row], y), knob, knob);
        }
    }

    // Two thin strokes crossing in the middle, well inside the square, as a field's clear button is.
    static void drawClear(QPainter& painter, const QRectF& box, const QColor& colour, qreal pen)
    {
        const QRectF cross = box.adjusted(box.width() / 4, box.height() / 4, -box.width() / 4, -box.height() / 4);
        painter.setPen(QPen(colour, std::max<qreal>(1.0, pen * 0.8), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topRight(), cross.bottomLeft());
    }

    // Two chevrons side by side, pointing the way the line of items runs on.
    static void drawMore(QPainter& painter, const QRectF& box, const QColor& colour, qreal pen, bool rightToLeft)
    {
        const qreal reach = box.width() / 4;
        const qreal half = box.height() / 4;
        const qreal y = box.center().y();
        painter.setPen(QPen(colour, pen, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        // The starts are one reach apart, so one chevron ends where the next begins: in a box 12
        // wide they span 3.3 to 6.3 and 6.3 to 9.3.
        for (const qreal x : {box.center().x() - reach * 0.9, box.center().x() + reach * 0.1}) {
            // Right to left swaps tip and tail within the same span, so the picture's place does
            // not shift.
            const qreal tip = rightToLeft ? x : x + reach;
            const qreal tail = rightToLeft ? x + reach : x;
            const QPointF chevron[] = {{tail, y - half}, {tip, y}, {tail, y + half}};
            painter.drawPolyline(chevron, 3);
        }
    }

    Glyph m_glyph;
};

} // namespace

QIcon icon(Glyph glyph)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new GlyphEngine(glyph));
}

} // namespace zr::GlyphIcon

namespace zr {

void addClearButton(QLineEdit& field)
{
    QAction* clear = field.addAction(GlyphIcon::icon(GlyphIcon::Glyph::Clear), QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("ClearAction"));
    // The field may already hold text when the button is added, and textChanged reports only later
    // changes.
    clear->setVisible(!field.text().isEmpty());
    QObject::connect(&field, &QLineEdit::textChanged, clear,
                     [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
    // The field is also the receiver, so the connection ends with it and the captured reference is
    // not used afterwards.
    QObject::connect(clear, &QAction::triggered, &field, [&field] {
        if (field.text().isEmpty())
            return;
        // This emits textChanged, which hides the button, but not textEdited.
        field.clear();
        // As typing would: the field's own handlers of an edit hear of it.
        Q_EMIT field.textEdited(QString());
    });
}

} // namespace zr
