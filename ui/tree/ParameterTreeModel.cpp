#include "ui/tree/ParameterTreeModel.h"

#include "document/ConfigDocument.h"
#include "document/ConfigNames.h"
#include "document/ParamIndex.h"
#include "document/Parameter.h"
#include "document/TemplateDefaults.h"
#include "ui/IntegerText.h"

#include <QCoreApplication>
#include <QFont>

namespace zr {

const ProfileStyle ProfileStyle::CommonPart{QColor(0x00, 0x00, 0x00), "Global"};
const ProfileStyle ProfileStyle::FirstProfile{QColor(0x00, 0x00, 0x00), "Profile 0"};
const ProfileStyle ProfileStyle::SecondProfile{QColor(0x80, 0x80, 0x80), "Profile 1"};

// A node is its NodeData, so a NodeData handed out by the model leads back to its node.
struct ParameterTreeModel::Node : NodeData
{
    Node* parent = nullptr;
    int row = 0;
    int depth = 0;
    QString text;
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

const QString kNoExpand = QStringLiteral("noexpand");
const QString kIoElement = QStringLiteral("IO");

bool becomesNode(const ConfigElement& element)
{
    if (!element.hasAttribute(xml::IoOff))
        return false;
    const QString ioOff = element.attribute(xml::IoOff);
    if (ioOff.isEmpty())
        return false;
    return readInteger(ioOff) <= 0;
}

const ProfileStyle* topLevelStyle(const QString& text)
{
    if (text == QLatin1String("Profile1"))
        return &ProfileStyle::SecondProfile;
    if (text == QLatin1String("Profile0"))
        return &ProfileStyle::FirstProfile;
    return &ProfileStyle::CommonPart;
}

// Most texts are a single digit; the integer reader runs only for the rest (" 1", "$1", "01").
bool isIntegerOne(const QString& text)
{
    if (text.size() == 1)
        return text.at(0) == QLatin1Char('1');
    qint64 value = 0;
    return tryReadInteger(text, value) && value == 1;
}

// The Enabled member of an IO block decides its label; a value that is no integer counts as off.
bool ioBlockEnabled(const ConfigElement& block, bool& hasEnabledMember)
{
    bool enabled = false;
    hasEnabledMember = false;
    for (const auto& child : block.children()) {
        if (!isIntegerOne(child->attribute(xml::IoOff)))
            continue;
        hasEnabledMember = true;
        enabled = isIntegerOne(child->attribute(xml::ParamValue));
    }
    return enabled;
}

} // namespace

ParameterTreeModel::ParameterTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

ParameterTreeModel::~ParameterTreeModel() = default;

void ParameterTreeModel::build(ConfigElement* root)
{
    beginResetModel();
    m_roots.clear();
    m_nodeCount = 0;
    std::vector<std::unique_ptr<Node>> roots;
    int count = 0;
    try {
        struct Pending
        {
            ConfigElement* element;
            Node* parent;
            const ProfileStyle* style;
        };
        // Pre-order walk with an explicit stack: a deeply nested file cannot exhaust the call stack.
        std::vector<Pending> stack;
        if (root)
            stack.push_back({root, nullptr, &ProfileStyle::CommonPart});
        while (!stack.empty()) {
            const Pending item = stack.back();
            stack.pop_back();
            Node* parentForChildren = item.parent;
            const ProfileStyle* style = item.style;
            if (becomesNode(*item.element)) {
                auto node = std::make_unique<Node>();
                node->text = item.element->attribute(xml::ParamName);
                node->parent = item.parent;
                if (!item.parent)
                    style = topLevelStyle(node->text);
                node->element = item.element;
                node->profile = style;
                auto& siblings = item.parent ? item.parent->children : roots;
                node->row = static_cast<int>(siblings.size());
                node->depth = item.parent ? item.parent->depth + 1 : 0;
                parentForChildren = node.get();
                siblings.push_back(std::move(node));
                ++count;
            }
            const auto& children = item.element->children();
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back({it->get(), parentForChildren, style});
        }
    } catch (...) {
        endResetModel();
        throw;
    }
    m_roots = std::move(roots);
    m_nodeCount = count;
    m_unread.clear();
    m_defaults = TemplateDefaults::forElement(root);
    endResetModel();
}

void ParameterTreeModel::clear()
{
    beginResetModel();
    m_roots.clear();
    m_nodeCount = 0;
    m_defaults.reset();
    m_unread.clear();
    endResetModel();
}

void ParameterTreeModel::updateUnread(const QStringList& unread, const QStringList& read)
{
    for (const QString& id : read)
        m_unread.remove(id);
    for (const QString& id : unread)
        m_unread.insert(id);
}

void ParameterTreeModel::markEdited(const ConfigElement* element)
{
    if (!element || m_unread.isEmpty())
        return;
    forEachParameter(element, [this](const ConstParameter& parameter) {
        m_unread.remove(ParamIndex::normalisedId(parameter.id()));
    });
}

bool ParameterTreeModel::isUnread(const NodeData* node) const
{
    if (!node || m_unread.isEmpty())
        return false;
    const ConfigElement& element = *node->element;
    if (element.name() != kIoElement)
        return element.hasAttribute(xml::ParamNum) && m_unread.contains(element.attribute(xml::ParamNum).toUpper());
    for (const auto& member : element.children())
        if (m_unread.contains(member->attribute(xml::ParamNum).toUpper()))
            return true;
    return false;
}

const ParameterTreeModel::Node* ParameterTreeModel::nodeAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<const Node*>(index.internalPointer());
}

const NodeData* ParameterTreeModel::nodeData(const QModelIndex& index) const
{
    const Node* node = nodeAt(index);
    return node;
}

QModelIndex ParameterTreeModel::indexOf(const NodeData* data) const
{
    if (!data)
        return {};
    const Node* node = static_cast<const Node*>(data);
    return createIndex(node->row, 0, const_cast<Node*>(node));
}

QModelIndexList ParameterTreeModel::defaultExpandedIndexes() const
{
    QModelIndexList result;
    std::vector<const Node*> stack;
    for (auto it = m_roots.rbegin(); it != m_roots.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        const Node* node = stack.back();
        stack.pop_back();
        if (node->depth <= 2 && !node->element->hasAttribute(kNoExpand))
            result.append(createIndex(node->row, 0, const_cast<Node*>(node)));
        if (node->depth < 2)
            for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
                stack.push_back(it->get());
    }
    return result;
}

ParameterTreeModel::Label ParameterTreeModel::label(const QModelIndex& index) const
{
    const Node* node = nodeAt(index);
    if (!node)
        return {};
    const ConfigElement& element = *node->element;
    const bool topLevel = node->depth == 0;
    // The IO rule is for the blocks inside a group; a top-level item keeps its own label.
    if (topLevel || element.name() != kIoElement)
        return {node->text, topLevel};
    bool hasEnabled = false;
    const bool enabled = ioBlockEnabled(element, hasEnabled);
    if (!hasEnabled)
        return {node->text, topLevel};
    const QString name = element.attribute(xml::ParamName);
    if (enabled)
        return {name + QStringLiteral("    Enabled"), true};
    return {name, topLevel};
}

bool ParameterTreeModel::changedFromDefault(const QModelIndex& index) const
{
    return changedFromDefault(nodeAt(index));
}

bool ParameterTreeModel::changedFromDefault(const NodeData* node) const
{
    if (!node || !m_defaults)
        return false;
    const ConfigElement& element = *node->element;
    if (element.name() != kIoElement)
        return m_defaults->differs(element);
    for (const auto& member : element.children())
        if (m_defaults->differs(*member))
            return true;
    return false;
}

QString ParameterTreeModel::defaultText(const NodeData* node) const
{
    if (!changedFromDefault(node))
        return {};
    const ConfigElement& element = *node->element;
    const QString prefix = QCoreApplication::translate("zr::ParameterTreeModel", "По умолчанию: %1");
    if (element.name() != kIoElement)
        return prefix.arg(m_defaults->defaultValue(element.attribute(xml::ParamNum)));
    QStringList members;
    for (const auto& member : element.children())
        if (m_defaults->differs(*member))
            members << member->attribute(xml::ParamName) + QStringLiteral(" = ") +
                           m_defaults->defaultValue(member->attribute(xml::ParamNum));
    return prefix.arg(members.join(QStringLiteral(", ")));
}

QString ParameterTreeModel::widestLabel(const QModelIndex& index) const
{
    const Node* node = nodeAt(index);
    if (!node)
        return {};
    if (node->depth == 0 || node->element->name() != kIoElement)
        return node->text;
    return node->element->attribute(xml::ParamName) + QStringLiteral("    Enabled");
}

QString ParameterTreeModel::numberText(const NodeData* node) const
{
    if (!node)
        return {};
    const ConfigElement& element = *node->element;
    if (element.name() != kIoElement)
        return element.attribute(xml::ParamNum);
    QString first;
    QString last;
    for (const auto& member : element.children()) {
        if (!member->hasAttribute(xml::ParamNum))
            continue;
        last = member->attribute(xml::ParamNum);
        if (first.isEmpty())
            first = last;
    }
    if (first == last)
        return first;
    return first + QStringLiteral("…") + last;
}

QString ParameterTreeModel::valueText(const NodeData* node) const
{
    if (!node)
        return {};
    const ConfigElement& element = *node->element;
    // A group's own param_value is no value of the device's; an IO block's is its base id.
    if (element.name() != kIoElement)
        return element.hasAttribute(xml::ParamNum) ? element.attribute(xml::ParamValue) : QString();
    QStringList values;
    for (const auto& member : element.children())
        if (member->hasAttribute(xml::ParamNum))
            values << member->attribute(xml::ParamValue);
    return values.join(QStringLiteral(", "));
}

QString ParameterTreeModel::cellText(const QModelIndex& index) const
{
    switch (index.column()) {
    case NameColumn:
        return labelText(index);
    case NumberColumn:
        return numberText(nodeAt(index));
    case ValueColumn:
        return valueText(nodeAt(index));
    default:
        return {};
    }
}

QString ParameterTreeModel::labelText(const QModelIndex& index) const
{
    return label(index).text;
}

bool ParameterTreeModel::labelBold(const QModelIndex& index) const
{
    return label(index).bold;
}

QModelIndex ParameterTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= ColumnCount || row < 0 || (parent.isValid() && parent.column() != NameColumn))
        return {};
    const auto& list = parent.isValid() ? nodeAt(parent)->children : m_roots;
    if (row >= static_cast<int>(list.size()))
        return {};
    return createIndex(row, column, list[static_cast<size_t>(row)].get());
}

QModelIndex ParameterTreeModel::parent(const QModelIndex& child) const
{
    const Node* node = nodeAt(child);
    if (!node || !node->parent)
        return {};
    return createIndex(node->parent->row, 0, node->parent);
}

int ParameterTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return static_cast<int>(m_roots.size());
    if (parent.column() != 0)
        return 0;
    return static_cast<int>(nodeAt(parent)->children.size());
}

int ParameterTreeModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QVariant ParameterTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QCoreApplication::translate("zr::ParameterTreeModel", "Параметр");
    case NumberColumn:
        return QCoreApplication::translate("zr::ParameterTreeModel", "Номер");
    case ValueColumn:
        return QCoreApplication::translate("zr::ParameterTreeModel", "Значение");
    default:
        return {};
    }
}

QVariant ParameterTreeModel::data(const QModelIndex& index, int role) const
{
    const Node* node = nodeAt(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index);
    case Qt::ToolTipRole: {
        const QString description = node->element->attribute(xml::ParamDesc);
        QStringList lines;
        for (const QString& line : {description, defaultText(node)})
            if (!line.isEmpty())
                lines << line;
        if (isUnread(node))
            lines << QCoreApplication::translate("zr::ParameterTreeModel",
                                                 "Не прочитан из устройства: значение подставлено");
        return lines.join(QLatin1Char('\n'));
    }
    case UnreadRole:
        return isUnread(node);
    case ChangedRole:
        return changedFromDefault(node);
    case Qt::ForegroundRole:
        return node->depth == 0 ? QColor(0x00, 0x00, 0xFF) : node->profile->textColour;
    case Qt::FontRole: {
        const bool bold = index.column() == NameColumn && label(index).bold;
        const bool changed = changedFromDefault(node);
        if (!bold && !changed)
            return {};
        QFont font;
        font.setBold(bold);
        font.setItalic(changed);
        return font;
    }
    default:
        return {};
    }
}

Qt::ItemFlags ParameterTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace zr
