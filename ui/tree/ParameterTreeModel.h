#pragma once

#include "ui/tree/NodeData.h"

#include <QAbstractItemModel>
#include <QSet>
#include <QStringList>
#include <memory>
#include <vector>

namespace zr {

class ConfigElement;
class TemplateDefaults;

// The tree's nodes over a ConfigDocument: one node per element whose io_off is an integer of
// 0 or less. Built in one go into a detached node tree and swapped in with a single reset,
// so a large template costs one layout.
class ParameterTreeModel final : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role
    {
        // bool: the parameter (or a member of the IO block) differs from its template's default.
        ChangedRole = Qt::UserRole + 1,
        // bool: the parameter (or a member of the IO block) holds a substitute, not a value read.
        UnreadRole,
    };

    // The name column is the tree the operator always sees; the id and the value are optional
    // columns beside it, shown from the tree's context menu.
    enum Column
    {
        NameColumn,
        NumberColumn,
        ValueColumn,
        ColumnCount
    };

    explicit ParameterTreeModel(QObject* parent = nullptr);
    ~ParameterTreeModel() override;

    // Replaces every node by the nodes of the subtree of root (none gives an empty tree).
    // Throws IntegerConversionError for an io_off that is not an integer; the model is then empty.
    void build(ConfigElement* root);
    void clear();
    bool isEmpty() const { return m_roots.empty(); }

    const NodeData* nodeData(const QModelIndex& index) const;
    QModelIndex indexOf(const NodeData* node) const;
    // Rows of depth 0, 1 and 2 without a "noexpand" attribute: the nodes shown expanded after a build.
    QModelIndexList defaultExpandedIndexes() const;
    int nodeCount() const { return m_nodeCount; }

    // The label as it is drawn: an IO block follows its Enabled member on every paint.
    struct Label
    {
        QString text;
        bool bold = false;
    };
    Label label(const QModelIndex& index) const;
    QString labelText(const QModelIndex& index) const;
    bool labelBold(const QModelIndex& index) const;
    // Whether the node's value differs from its model template's default (an IO block: any
    // member's); ids the template lacks never count. Read from the document at each call, so the
    // marks follow reads and edits without a rebuild.
    bool changedFromDefault(const QModelIndex& index) const;
    bool changedFromDefault(const NodeData* node) const;
    // "По умолчанию: …" for a changed node; empty otherwise.
    QString defaultText(const NodeData* node) const;
    const TemplateDefaults* defaults() const { return m_defaults.get(); }

    // Parameters a read left holding a substitute, by id; another document starts without any.
    void updateUnread(const QStringList& unread, const QStringList& read);
    // A value the operator applied is the operator's, read or not.
    void markEdited(const ConfigElement* element);
    bool isUnread(const NodeData* node) const;
    bool isUnread(const QModelIndex& index) const { return isUnread(nodeData(index)); }
    bool hasUnread() const { return !m_unread.isEmpty(); }

    // What an optional column shows: a parameter's id and value; an IO block's first and last
    // member ids and its members' values; nothing for a group. Read from the document at each call.
    QString numberText(const NodeData* node) const;
    QString valueText(const NodeData* node) const;
    QString cellText(const QModelIndex& index) const;

    // The longest label the node can show (an IO block switched on), measured for the column width
    // without walking the block's members.
    QString widestLabel(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    struct Node;

private:
    const Node* nodeAt(const QModelIndex& index) const;

    std::vector<std::unique_ptr<Node>> m_roots;
    int m_nodeCount = 0;
    std::shared_ptr<const TemplateDefaults> m_defaults;
    QSet<QString> m_unread;
};

} // namespace zr
