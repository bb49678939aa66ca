#include "ui/ConfigurationPage.h"

#include "ui/ParameterEditor.h"
#include "ui/ParameterTree.h"
#include "ui/tree/TreeFilterBar.h"
#include "ui/tree/TreePane.h"

#include <QSplitter>
#include <QVBoxLayout>

namespace zr {

// The tree's column beside the editor, given the tree's width when it is first shown.
class ConfigurationSplitter final : public QSplitter
{
public:
    ConfigurationSplitter() : QSplitter(Qt::Horizontal) {}

    int treeWidth = 0;
    bool treeWidthApplied = false;

protected:
    void showEvent(QShowEvent* event) override
    {
        QSplitter::showEvent(event);
        if (!treeWidthApplied) {
            treeWidthApplied = true;
            setSizes({treeWidth, qMax(1, width() - treeWidth - handleWidth())});
        }
    }
};

ConfigurationPage::ConfigurationPage(ParameterTree* tree, ParameterEditor* editor, QWidget* parent)
    : QWidget(parent), m_treePane(new TreePane(*tree)), m_splitter(new ConfigurationSplitter)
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
}

void ConfigurationPage::setTreeWidth(int width)
{
    m_splitter->treeWidth = width;
}

int ConfigurationPage::treeWidth() const
{
    return m_splitter->treeWidthApplied ? m_treePane->width() : m_splitter->treeWidth;
}

} // namespace zr
