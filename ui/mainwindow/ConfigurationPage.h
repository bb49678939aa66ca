#pragma once

#include <QWidget>

class QSplitter;

namespace zr {

class ParameterEditor;
class ParameterTree;
class TreePane;

// The configuration page: the tree's filter bar across the top, and below it the parameter tree
// beside the editor panel. The tree's column keeps the width the operator gave it across sessions.
class ConfigurationPage final : public QWidget
{
    Q_OBJECT
public:
    ConfigurationPage(ParameterTree* tree, ParameterEditor* editor, QWidget* parent = nullptr);

    // A splitter is sized only once it is first shown: the width is applied then.
    void setTreeWidth(int width) { m_treeWidth = width; }
    // The width to store: the one shown, or the one restored when the page never showed.
    int treeWidth() const;

    TreePane* treePane() const { return m_treePane; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    TreePane* m_treePane;
    QSplitter* m_splitter;
    ParameterEditor* m_editor;
    int m_treeWidth = 0;
    bool m_shownOnce = false;
};

} // namespace zr
