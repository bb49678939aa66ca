/*
 * Two checkable actions hold the state of the tree's optional columns, and the header is set from
 * them. A click in the menu and a call to setShown both end in apply, which hides or shows the
 * sections and the header; the click alone goes on to emit changed. One menu serves the tree and
 * its header.
 */
#include "ui/tree/TreeColumnChoice.h"

#include "ui/Retranslation.h"
#include "ui/tree/ParameterTree.h"
#include "ui/tree/ParameterTreeModel.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>

namespace zr {

TreeColumnChoice::TreeColumnChoice(ParameterTree& tree)
    : QObject(&tree), m_tree(tree), m_number(new QAction(&tree)), m_value(new QAction(&tree)), m_menu(new QMenu(&tree))
{
    setObjectName(QStringLiteral("TreeColumnChoice"));
    m_number->setObjectName(QStringLiteral("ATreeNumberColumn"));
    m_value->setObjectName(QStringLiteral("ATreeValueColumn"));
    m_menu->setObjectName(QStringLiteral("PMTreeColumns"));
    for (QAction* action : {m_number, m_value}) {
        action->setCheckable(true);
        m_menu->addAction(action);
        // triggered fires when the operator activates the action but not on setChecked, which is
        // what keeps setShown silent; toggled would report a change for both.
        connect(action, &QAction::triggered, this, [this] {
            apply();
            Q_EMIT changed();
        });
    }
    keepTranslated(&tree, [this] {
        m_number->setText(tr("Номер"));
        m_number->setToolTip(tr("Показать номер параметра в дереве"));
        m_value->setText(tr("Значение"));
        m_value->setToolTip(tr("Показать значение параметра в дереве"));
    });

    // The header is hidden while both columns are off, so the tree itself offers the menu too.
    for (QWidget* source : {static_cast<QWidget*>(&tree), static_cast<QWidget*>(tree.header())}) {
        source->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(source, &QWidget::customContextMenuRequested, this,
                [this, source](const QPoint& pos) { popup(source, pos); });
    }
    // Both actions start unchecked, so the tree begins with the name column alone and no header
    // until setShown or a click.
    apply();
}

void TreeColumnChoice::setShown(bool number, bool value)
{
    m_number->setChecked(number);
    m_value->setChecked(value);
    apply();
}

bool TreeColumnChoice::numberShown() const
{
    return m_number->isChecked();
}

bool TreeColumnChoice::valueShown() const
{
    return m_value->isChecked();
}

void TreeColumnChoice::apply()
{
    QHeaderView* header = m_tree.header();
    header->setSectionHidden(ParameterTreeModel::NumberColumn, !m_number->isChecked());
    header->setSectionHidden(ParameterTreeModel::ValueColumn, !m_value->isChecked());
    // With the number on and the value off, the header stays visible and names two columns.
    m_tree.setHeaderHidden(!m_number->isChecked() && !m_value->isChecked());
}

void TreeColumnChoice::popup(QWidget* source, const QPoint& pos)
{
    // A scroll area reports the position in its viewport's coordinates.
    auto* area = qobject_cast<QAbstractScrollArea*>(source);
    // The tree's viewport begins below its header, so mapping through the tree itself would open
    // the menu too high.
    m_menu->popup((area ? area->viewport() : source)->mapToGlobal(pos));
}

} // namespace zr
