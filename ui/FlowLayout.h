#pragma once

#include <QLayout>
#include <QList>

namespace zr {

// Lays its items out left to right and starts a new row where the next one no longer fits, so
// a row of buttons stays whole in a narrow pane instead of running past its edge. An expanding
// spacer (addStretch) takes the room left in its row; a row without one stands at the right.
class FlowLayout final : public QLayout
{
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addStretch();
    // A group that moves to the next row whole, as a pair of buttons that belong together.
    void addLayout(QLayout* layout);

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
};

} // namespace zr
