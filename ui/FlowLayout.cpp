/*
 * Breaks items into rows and sets them in place. The private arrange does both the measuring for
 * heightForWidth and the placing for setGeometry, so the height asked for is the height later
 * used. It works out the rows anew on each call and keeps no result. Items and their stretch
 * factors sit in two parallel lists, which addItem and takeAt change together; the other adding
 * methods go through addItem.
 */
#include "ui/FlowLayout.h"

#include <QSpacerItem>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace zr {

namespace {

// Spacers report themselves as empty, so this test has to come before any isEmpty() check that
// skips hidden items.
bool isStretch(QLayoutItem* item)
{
    return item->spacerItem() && (item->expandingDirections() & Qt::Horizontal);
}

} // namespace

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {}

FlowLayout::~FlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addStretch()
{
    addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

void FlowLayout::addWidget(QWidget* widget, int stretch)
{
    // The base class wraps the widget and calls addItem, which appends a factor of 0; last() is
    // therefore this widget's entry.
    QLayout::addWidget(widget);
    m_stretches.last() = std::max(0, stretch);
}

void FlowLayout::addLayout(QLayout* layout, int stretch)
{
    addChildLayout(layout);
    addItem(layout);
    m_stretches.last() = std::max(0, stretch);
}

void FlowLayout::setRowsLeftAligned(bool left)
{
    m_leftAligned = left;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    m_stretches.append(0);
    invalidate();
}

int FlowLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // An index out of range gives null, which Qt relies on to find the end of a layout's items.
    return m_items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    m_stretches.removeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // Only the width counts here; arrange never reads the height of the rectangle.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // The widest item on a row of its own.
    QSize size;
    for (QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size.grownBy(margins);
}

QSize FlowLayout::sizeHint() const
{
    // All items on one row.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    // Gaps stand between shown items only, and a negative spacing counts as none.
    width += std::max(0, shown - 1) * std::max(0, spacing());
    const QMargins margins = contentsMargins();
    return QSize(width, height).grownBy(margins);
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = std::max(0, spacing());
    int top = area.top();
    int index = 0;
    const int total = static_cast<int>(m_items.size());
    while (index < total) {
        // Take the items of one row: as many as fit, at least one.
        int first = index;
        // Hidden items at the head are passed over, so that a tail of hidden items opens no
        // further row.
        while (first < total && (m_items[first]->isEmpty() && !isStretch(m_items[first])))
            ++first;
        if (first >= total)
            break;
        int used = 0;
        int height = 0;
        int stretches = 0;
        int factors = 0;
        int end = first;
        for (; end < total; ++end) {
            QLayoutItem* item = m_items[end];
            // A stretch needs no width and never breaks a row, so one standing just before a break
            // belongs to the earlier row.
            if (isStretch(item)) {
                ++stretches;
                continue;
            }
            if (item->isEmpty())
                continue;
            const int width = item->sizeHint().width();
            const int needed = used == 0 ? width : used + gap + width;
            // The first item is taken even when it is too wide. With an area of 250, a gap of 6
            // and items of 100 each, two need 206 and stay; the third would need 312 and starts
            // the next row.
            if (used > 0 && needed > area.width())
                break;
            used = needed;
            factors += m_stretches[end];
            height = std::max(height, item->sizeHint().height());
        }
        if (used == 0)
            break; // only stretches are left
        if (apply) {
            const int room = std::max(0, area.width() - used);
            // Who takes the room: the stretched items, else the spacers, else the side it stands off.
            const bool toItems = factors > 0;
            const bool toSpacers = !toItems && stretches > 0;
            int x = area.left() + (toItems || toSpacers || m_leftAligned ? 0 : room);
            int shared = 0;
            bool placed = false;
            for (int i = first; i < end; ++i) {
                QLayoutItem* item = m_items[i];
                if (isStretch(item)) {
                    // Whole pixels only: 100 over three spacers gives 33 each, and the odd pixel
                    // stays at the right.
                    if (toSpacers)
                        x += room / stretches;
                    continue;
                }
                if (item->isEmpty())
                    continue;
                if (placed)
                    x += gap;
                const QSize hint = item->sizeHint();
                int width = std::min(hint.width(), area.width());
                if (toItems && m_stretches[i] > 0) {
                    // With a room of 100 and three factors of 1, the shares come to 33, 33 and 34.
                    shared += m_stretches[i];
                    // Cumulative shares, so the rounding leaves no pixel over at the row's end.
                    const int share = room * shared / factors - room * (shared - m_stretches[i]) / factors;
                    // Room that an item's maximum width refuses is not passed on to the others.
                    width = std::min(width + share, item->maximumSize().width());
                }
                // A group of rows takes the row's height, so that its rows line up with those beside it.
                const int itemHeight = item->layout() ? std::min(height, item->maximumSize().height()) : hint.height();
                item->setGeometry(QRect(x, top + (height - itemHeight) / 2, width, itemHeight));
                x += width;
                placed = true;
            }
        }
        top += height + gap;
        index = end;
    }
    // The gap added after the last row is taken off again: two rows of 24 with a gap of 6 move top
    // by 60 and use 54.
    const int used = top > area.top() ? top - gap - area.top() : 0;
    return used + contentsMargins().top() + contentsMargins().bottom();
}

} // namespace zr
