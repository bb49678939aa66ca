#pragma once

#include "ui/tree/NodeData.h"

#include <QTreeView>
#include <functional>

namespace zr {

class ConfigElement;
class ParameterTreeModel;
class GuardedSelectionModel;

// The operator's view of the configuration (TreeView1). Selecting a node reports it through
// selectedNodeChanged; before the selection leaves a node, the changing handler may refuse.
class ParameterTree final : public QTreeView
{
    Q_OBJECT
public:
    // Asked before the selection moves to target; false keeps the selection where it is.
    using ChangingHandler = std::function<bool(const NodeData* target)>;

    explicit ParameterTree(QWidget* parent = nullptr);
    ~ParameterTree() override;

    // Empties the tree, fills it from root, applies the expansion rules and selects the first
    // top-level node (reported through selectedNodeChanged, with null when the tree stays empty).
    // Throws IntegerConversionError for a non-integer io_off, leaving the tree empty.
    void buildParameterTree(ConfigElement* root);
    // Removes every node without reporting a selection change.
    void clearTree();
    void applyExpansionRules();

    void setChangingHandler(ChangingHandler handler);

    const NodeData* selectedNode() const;
    ConfigElement* selectedElement() const;
    const NodeData* firstTopLevelNode() const;
    bool selectNode(const NodeData* node);
    QModelIndex indexOfNode(const NodeData* node) const;

    ParameterTreeModel* treeModel() const { return m_model; }

Q_SIGNALS:
    // After every change of the selected node (showNode).
    void selectedNodeChanged(const zr::NodeData* node);
    // Just before the nodes are released: holders of NodeData pointers forget them here.
    void nodesAboutToBeReleased();
    // After BuildParameterTree has filled the tree, applied the expansion rules and selected.
    void treeBuilt();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onCurrentChanged(const QModelIndex& current);

    ParameterTreeModel* m_model;
    GuardedSelectionModel* m_selection;
    bool m_building = false;
    bool m_sizedToContents = false;
};

} // namespace zr
