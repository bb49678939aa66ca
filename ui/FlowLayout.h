#pragma once

#include <QLayout>
#include <QList>

namespace zr {

// Lays its items out left to right and starts a new row where the next one no longer fits, so
// a row of buttons stays whole in a narrow pane instead of running past its edge. The room left in
// a row goes to its stretched items by their factors; without any, to its expanding spacers
// (addStretch); without those the row stands at the right, or at the left when aligned so.
class FlowLayout final : public QLayout
{
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addStretch();
    // A widget that takes a share of the room left in its row, as a field that grows with the window.
    void addWidget(QWidget* widget, int stretch = 0);
    // A group that moves to the next row whole, as a pair of buttons that belong together.
    void addLayout(QLayout* layout, int stretch = 0);
    // Rows with nothing to take their room stand at the left instead of the right.
    void setRowsLeftAligned(bool left);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in rect (or only measures when apply is false); returns the height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    // One factor per item, 0 for an item that keeps its width.
    QList<int> m_stretches;
    bool m_leftAligned = false;
};

} // namespace zr
