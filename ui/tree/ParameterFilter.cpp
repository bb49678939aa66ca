#include "ui/tree/ParameterFilter.h"

#include "document/ConfigDocument.h"
#include "document/ConfigNames.h"
#include "ui/tree/NodeData.h"
#include "ui/tree/ParameterTree.h"
#include "ui/tree/ParameterTreeModel.h"

#include <QSet>

namespace zr {

namespace {

const QString kIoElement = QStringLiteral("IO");

bool attributeContains(const ConfigElement& element, const QString& name, const QString& text)
{
    const XmlAttribute* attribute = element.findAttribute(name);
    return attribute && attribute->value.contains(text, Qt::CaseInsensitive);
}

// A plain parameter carries its own id; an IO block is edited as one parameter.
bool isParameter(const ConfigElement& element)
{
    return element.hasAttribute(xml::ParamNum) || element.name() == kIoElement;
}

struct Visit
{
    QModelIndex index;
    int parent; // position in the visit list, -1 at top level
    bool visible = false;
    bool leadsToMatch = false;
};

} // namespace

ParameterFilter::ParameterFilter(ParameterTree& tree, QObject* parent) : QObject(parent), m_tree(tree)
{
    // The view forgets hidden rows and expansion with the nodes; so does the filter.
    connect(&m_tree, &ParameterTree::nodesAboutToBeReleased, this, [this] {
        m_hidden.clear();
        m_savedExpansion.clear();
    });
    connect(&m_tree, &ParameterTree::treeBuilt, this, [this] {
        if (!isActive())
            return;
        saveExpansion();
        apply();
    });
}

void ParameterFilter::setText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == m_text)
        return;
    const bool wasActive = isActive();
    m_text = trimmed;
    update(wasActive);
}

void ParameterFilter::setOnlyChanged(bool only)
{
    if (only == m_onlyChanged)
        return;
    const bool wasActive = isActive();
    m_onlyChanged = only;
    update(wasActive);
}

void ParameterFilter::setOnlyUnread(bool only)
{
    if (only == m_onlyUnread)
        return;
    const bool wasActive = isActive();
    m_onlyUnread = only;
    update(wasActive);
}

bool ParameterFilter::goToFirstMatch()
{
    if (!isActive() || m_matches == 0)
        return false;
    const ParameterTreeModel& model = *m_tree.treeModel();
    // The rows in view, top to bottom: the filter keeps every match in view.
    QModelIndex index;
    for (int row = 0; row < model.rowCount() && !index.isValid(); ++row)
        if (!m_tree.isRowHidden(row, QModelIndex()))
            index = model.index(row, 0);
    for (; index.isValid(); index = m_tree.indexBelow(index)) {
        if (!matches(*model.nodeData(index)))
            continue;
        m_tree.setFocus(Qt::OtherFocusReason);
        // The unsaved-edit question may keep the selection where it is.
        m_tree.setCurrentIndex(index);
        m_tree.scrollTo(m_tree.currentIndex());
        return m_tree.currentIndex() == index;
    }
    return false;
}

void ParameterFilter::refresh()
{
    if (isActive())
        apply();
}

void ParameterFilter::update(bool wasActive)
{
    if (!wasActive && isActive())
        saveExpansion();
    if (isActive())
        apply();
    else if (wasActive)
        restore();
}

bool ParameterFilter::matches(const NodeData& node) const
{
    const ConfigElement& element = *node.element;
    if (!isParameter(element))
        return false;
    if (m_onlyChanged && !m_tree.treeModel()->changedFromDefault(&node))
        return false;
    if (m_onlyUnread && !m_tree.treeModel()->isUnread(&node))
        return false;
    if (m_text.isEmpty())
        return true;
    for (const QString* name : {&xml::ParamName, &xml::ParamNum, &xml::ParamDesc, &xml::ParamValue})
        if (attributeContains(element, *name, m_text))
            return true;
    if (element.name() == kIoElement)
        for (const auto& member : element.children())
            if (attributeContains(*member, xml::ParamNum, m_text) ||
                attributeContains(*member, xml::ParamValue, m_text))
                return true;
    return false;
}

void ParameterFilter::saveExpansion()
{
    m_savedExpansion.clear();
    const ParameterTreeModel& model = *m_tree.treeModel();
    std::vector<QModelIndex> stack{QModelIndex()};
    while (!stack.empty()) {
        const QModelIndex parent = stack.back();
        stack.pop_back();
        for (int row = 0, rows = model.rowCount(parent); row < rows; ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            if (m_tree.isExpanded(index))
                m_savedExpansion.push_back(model.nodeData(index));
            stack.push_back(index);
        }
    }
}

void ParameterFilter::apply()
{
    const ParameterTreeModel& model = *m_tree.treeModel();
    // Pre-order list, then a backward pass: every node is decided after its children.
    std::vector<Visit> visits;
    visits.reserve(static_cast<size_t>(model.nodeCount()));
    std::vector<std::pair<QModelIndex, int>> stack{{QModelIndex(), -1}};
    while (!stack.empty()) {
        const auto [parent, parentVisit] = stack.back();
        stack.pop_back();
        for (int row = model.rowCount(parent) - 1; row >= 0; --row) {
            visits.push_back({model.index(row, 0, parent), parentVisit});
            stack.emplace_back(visits.back().index, static_cast<int>(visits.size()) - 1);
        }
    }
    int count = 0;
    for (auto it = visits.rbegin(); it != visits.rend(); ++it) {
        const bool own = matches(*model.nodeData(it->index));
        count += own ? 1 : 0;
        it->visible = own || it->leadsToMatch;
        if (it->visible && it->parent >= 0)
            visits[static_cast<size_t>(it->parent)].leadsToMatch = true;
    }

    const QSet<const NodeData*> wasHidden(m_hidden.cbegin(), m_hidden.cend());
    m_hidden.clear();
    for (const Visit& visit : visits) {
        const NodeData* node = model.nodeData(visit.index);
        const bool hide = !visit.visible;
        if (hide != wasHidden.contains(node))
            m_tree.setRowHidden(visit.index.row(), visit.index.parent(), hide);
        if (hide)
            m_hidden.push_back(node);
        else if (visit.leadsToMatch && !m_tree.isExpanded(visit.index))
            m_tree.expand(visit.index);
    }
    m_matches = count;
    Q_EMIT matchCountChanged(m_matches, true);
}

void ParameterFilter::restore()
{
    const ParameterTreeModel& model = *m_tree.treeModel();
    for (const NodeData* node : m_hidden) {
        const QModelIndex index = model.indexOf(node);
        m_tree.setRowHidden(index.row(), index.parent(), false);
    }
    m_hidden.clear();
    m_tree.collapseAll();
    for (const NodeData* node : m_savedExpansion)
        m_tree.expand(model.indexOf(node));
    m_savedExpansion.clear();
    if (const QModelIndex current = m_tree.currentIndex(); current.isValid())
        m_tree.scrollTo(current);
    m_matches = 0;
    Q_EMIT matchCountChanged(0, false);
}

} // namespace zr
