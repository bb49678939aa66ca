#pragma once

#include <QObject>

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace zr {

class ParameterTree;

// The tree's optional columns, "Номер" and "Значение" (ATreeNumberColumn, ATreeValueColumn), turned
// on and off from the context menu of the tree and of its header. With both off the header is
// hidden and the tree looks as it always has; with either on the header names the columns.
class TreeColumnChoice final : public QObject
{
    Q_OBJECT
public:
    explicit TreeColumnChoice(ParameterTree& tree);

    // Shows the columns as given, without reporting a change (the settings' values at start).
    void setShown(bool number, bool value);
    bool numberShown() const;
    bool valueShown() const;

    QAction* numberAction() const { return m_number; }
    QAction* valueAction() const { return m_value; }
    QMenu* menu() const { return m_menu; }

Q_SIGNALS:
    // The operator turned a column on or off.
    void changed();

private:
    void apply();
    void popup(QWidget* source, const QPoint& pos);

    ParameterTree& m_tree;
    QAction* m_number;
    QAction* m_value;
    QMenu* m_menu;
};

} // namespace zr
