#include "ui/WindowStyle.h"

#include "ui/GlyphIcon.h"

#include <QGroupBox>
#include <QImageReader>
#include <QStyleOption>
#include <algorithm>
#include <qdrawutil.h>

namespace zr {

namespace {

// As the Fusion style has them: its frame picture, the picture's fixed border and the room
// above the frame.
const char* const kFusionGroupBoxFrame = ":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png";
constexpr int kFusionGroupBoxBorder = 6;
constexpr int kFusionGroupBoxTopMargin = 3;

} // namespace

WindowStyle::WindowStyle(QStyle* base) : QProxyStyle(base) {}

QIcon WindowStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    if (standardIcon == SP_ToolBarHorizontalExtensionButton)
        return GlyphIcon::icon(GlyphIcon::Glyph::More);
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

void WindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    if (element != PE_FrameGroupBox || baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    if (!m_groupBoxFrameRead) {
        m_groupBoxFrameRead = true;
        QImageReader reader(QLatin1String(kFusionGroupBoxFrame), "png");
        reader.setAutoDetectImageFormat(false);
        m_groupBoxFrame = QPixmap::fromImage(reader.read());
    }
    if (m_groupBoxFrame.isNull()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // A group box without a title or check box keeps only the margin; any other leaves room
    // for its title line.
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    int top = kFusionGroupBoxTopMargin;
    if (!box || box->isCheckable() || !box->title().isEmpty())
        top += std::max(baseStyle()->pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height());
    const int border = kFusionGroupBoxBorder;
    qDrawBorderPixmap(painter, option->rect.adjusted(0, top, 0, 0), QMargins(border, border, border, border),
                      m_groupBoxFrame);
}

} // namespace zr
