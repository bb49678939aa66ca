#include "ui/tree/TreePane.h"

#include "ui/tree/ParameterFilter.h"
#include "ui/tree/ParameterTree.h"
#include "ui/tree/ParameterTreeModel.h"
#include "ui/tree/TreeColumnChoice.h"
#include "ui/tree/TreeFilterBar.h"

#include <QVBoxLayout>

namespace zr {

TreePane::TreePane(ParameterTree& tree, QWidget* parent)
    : QWidget(parent), m_tree(tree), m_filter(new ParameterFilter(tree, this)),
      m_bar(new TreeFilterBar(*m_filter, this)), m_columns(new TreeColumnChoice(tree))
{
    setObjectName(QStringLiteral("TreePane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(&m_tree, 1);
    setMinimumWidth(m_tree.minimumWidth());
}

void TreePane::documentValuesChanged()
{
    m_filter->refresh();
    // The cells are drawn from the document, but a shown value column is as wide as its values.
    if (m_columns->valueShown())
        m_tree.resizeColumnToContents(ParameterTreeModel::ValueColumn);
    m_tree.viewport()->update();
}

} // namespace zr
