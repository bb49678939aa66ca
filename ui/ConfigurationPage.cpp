#include "ui/ConfigurationPage.h"

#include "ui/ParameterEditor.h"
#include "ui/ParameterTree.h"
#include "ui/tree/TreePane.h"

namespace zr {

ConfigurationPage::ConfigurationPage(ParameterTree* tree, ParameterEditor* editor, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), m_treePane(new TreePane(*tree))
{
    setObjectName(QStringLiteral("Splitter1"));
    setChildrenCollapsible(false);
    tree->setObjectName(QStringLiteral("TreeView1"));
    editor->setObjectName(QStringLiteral("PanelEdit"));
    // Added while hidden: a splitter measures the widgets it is given, which lays out and
    // styles the whole editor. The page is not shown at start; it is measured when first shown.
    m_treePane->hide();
    editor->hide();
    addWidget(m_treePane);
    addWidget(editor);
    m_treePane->show();
    editor->show();
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
}

int ConfigurationPage::treeWidth() const
{
    return m_treeWidthApplied ? m_treePane->width() : m_treeWidth;
}

void ConfigurationPage::showEvent(QShowEvent* event)
{
    QSplitter::showEvent(event);
    if (!m_treeWidthApplied) {
        m_treeWidthApplied = true;
        setSizes({m_treeWidth, qMax(1, width() - m_treeWidth - handleWidth())});
    }
}

} // namespace zr
