#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QHBoxLayout;

namespace zr {

class ParameterFilter;

// The search field over the tree (EFilter; Ctrl+F focuses it, Esc clears it, Enter or Down goes
// to the first match), the "only changed" and "only not read" switches (CBOnlyChanged,
// CBOnlyUnread) and the count of matches (LFilterCount), in one row. The count has its room
// from the start, so nothing moves when it appears.
class TreeFilterBar final : public QWidget
{
    Q_OBJECT
public:
    TreeFilterBar(ParameterFilter& filter, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    // Room beside the search field for further tool buttons.
    void addTool(QWidget* tool);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCount(int count, bool active);

    ParameterFilter& m_filter;
    QHBoxLayout* m_tools = nullptr;
    QLineEdit* m_field = nullptr;
    QWidget* m_lastTool = nullptr;
    QCheckBox* m_onlyChanged = nullptr;
    QCheckBox* m_onlyUnread = nullptr;
    QLabel* m_count = nullptr;
};

} // namespace zr
