#include "ui/ConfigurationPage.h"

#include "ui/ParameterEditor.h"
#include "ui/ParameterTree.h"
#include "ui/tree/TreeFilterBar.h"
#include "ui/tree/TreePane.h"

#include <QSplitter>
#include <QVBoxLayout>

namespace zr {

namespace {

// The widgets inside a container that Tab stops at, in the order it reaches them now.
QList<QWidget*> tabStopsIn(QWidget& container)
{
    QList<QWidget*> stops;
    for (QWidget* widget = container.nextInFocusChain(); widget && widget != &container;
         widget = widget->nextInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && container.isAncestorOf(widget))
            stops.append(widget);
    }
    return stops;
}

} // namespace

ConfigurationPage::ConfigurationPage(ParameterTree* tree, ParameterEditor* editor, QWidget* parent)
    : QWidget(parent), m_treePane(new TreePane(*tree, this)), m_splitter(new QSplitter(Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("ConfigurationPage"));
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_splitter->setChildrenCollapsible(false);
    tree->setObjectName(QStringLiteral("TreeView1"));
    editor->setObjectName(QStringLiteral("PanelEdit"));
    // Added while hidden: a splitter measures the widgets it is given, which lays out and
    // styles the whole editor. The page is not shown at start; it is measured when first shown.
    m_treePane->hide();
    editor->hide();
    m_splitter->addWidget(m_treePane);
    m_splitter->addWidget(editor);
    m_treePane->show();
    editor->show();
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_treePane->filterBar());
    layout->addWidget(m_splitter, 1);
    // Tab goes as the page reads: the filter bar, the tree, the editor. The tree and the editor
    // were made before the bar, which puts them before it in the window's focus chain.
    QList<QWidget*> order = tabStopsIn(*m_treePane->filterBar());
    order.append(tree);
    order += tabStopsIn(*editor);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

int ConfigurationPage::treeWidth() const
{
    return m_treeWidthApplied ? m_treePane->width() : m_treeWidth;
}

void ConfigurationPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The splitter, shown and laid out before its page, has its width by now.
    if (!m_treeWidthApplied) {
        m_treeWidthApplied = true;
        m_splitter->setSizes({m_treeWidth, qMax(1, m_splitter->width() - m_treeWidth - m_splitter->handleWidth())});
    }
}

} // namespace zr
