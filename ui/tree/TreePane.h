#pragma once

#include <QWidget>

namespace zr {

class ParameterFilter;
class ParameterTree;
class TreeColumnChoice;
class TreeFilterBar;

// The tree with its filter, as one column of the configuration page. The filter's bar is laid out
// by the page, across its top: in the tree's narrow column it would take two rows of its height.
class TreePane final : public QWidget
{
    Q_OBJECT
public:
    // Takes the tree into the pane.
    explicit TreePane(ParameterTree& tree, QWidget* parent = nullptr);

    ParameterFilter& filter() const { return *m_filter; }
    TreeFilterBar* filterBar() const { return m_bar; }
    ParameterTree& tree() const { return m_tree; }
    TreeColumnChoice& columns() const { return *m_columns; }

    // The document's values changed (a read, an Apply, a take from a compare): the filter and
    // the changed marks follow them without a rebuild.
    void documentValuesChanged();

private:
    ParameterTree& m_tree;
    ParameterFilter* m_filter;
    TreeFilterBar* m_bar;
    TreeColumnChoice* m_columns;
};

} // namespace zr
