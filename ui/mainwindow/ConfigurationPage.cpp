#include "ui/mainwindow/ConfigurationPage.h"

#include "ui/editor/ParameterEditor.h"
#include "ui/tree/ParameterTree.h"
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
    : QWidget(parent), m_treePane(new TreePane(*tree, this)), m_splitter(new QSplitter(Qt::Horizontal, this)),
      m_editor(editor)
{
    setObjectName(QStringLiteral("ConfigurationPage"));
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_splitter->setChildrenCollapsible(false);
    tree->setObjectName(QStringLiteral("TreeView1"));
    editor->setObjectName(QStringLiteral("PanelEdit"));
    // The tree pane and the editor join the splitter when the page is first shown: a splitter
    // measures what it holds whenever its window is laid out, and measuring the editor lays out
    // and shapes every text of it. The page is not shown at start, so the window's first paint
    // does none of that.
    m_treePane->hide();
    editor->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_treePane->filterBar());
    layout->addWidget(m_splitter, 1);
}

int ConfigurationPage::treeWidth() const
{
    return m_shownOnce ? m_treePane->width() : m_treeWidth;
}

void ConfigurationPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    m_editor->ensureFields();
    m_splitter->addWidget(m_treePane);
    m_splitter->addWidget(m_editor);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_treePane->show();
    m_editor->show();
    // Tab goes as the page reads: the filter bar, the tree, the editor. The tree and the editor
    // were made before the bar, which puts them before it in the window's focus chain.
    QList<QWidget*> order = tabStopsIn(*m_treePane->filterBar());
    order.append(&m_treePane->tree());
    order += tabStopsIn(*m_editor);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    // Laid out now, before anything is painted, so that the splitter has its width.
    layout()->activate();
    m_splitter->setSizes({m_treeWidth, qMax(1, m_splitter->width() - m_treeWidth - m_splitter->handleWidth())});
}

} // namespace zr
