/*
 * Keeps a configuration in memory as a tree in which each element owns its children, next to the
 * attributes of the XML declaration. createRoot() starts a tree and gives the root a pointer to
 * the document's ParamIndex; elements appended later copy that pointer from their parent.
 * Attribute changes that may touch param_num invalidate the index through it, and findParam() asks
 * the index. Searches from an element below the root walk its subtree instead.
 */
#include "document/ConfigDocument.h"

#include "document/ParamIndex.h"
#include "document/Parameter.h"

namespace zr {

namespace {

// The stored id with ASCII letters upper-cased equals `id`; no copy is made.
bool sameId(const QString& stored, const QString& id)
{
    // Only the stored side is folded: stored "ab1" matches "AB1", but an `id` of "ab1" matches
    // nothing, not even a stored "ab1".
    if (stored.size() != id.size())
        return false;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        char16_t c = stored[i].unicode();
        if (c >= 'a' && c <= 'z')
            c = char16_t(c - ('a' - 'A'));
        if (c != id[i].unicode())
            return false;
    }
    return true;
}

} // namespace

ConfigElement::ConfigElement(QString name, ConfigElement* parent)
    : m_name(std::move(name)), m_parent(parent), m_index(parent ? parent->m_index : nullptr)
{
}

ConfigElement::~ConfigElement()
{
    // Tear the subtree down without recursion, so any depth is safe to destroy.
    std::vector<std::unique_ptr<ConfigElement>> pending = std::move(m_children);
    while (!pending.empty()) {
        std::unique_ptr<ConfigElement> element = std::move(pending.back());
        pending.pop_back();
        // The children move to `pending` before their parent is destroyed at the end of this pass,
        // so its own destructor finds nothing left to descend into.
        for (auto& c : element->m_children)
            pending.push_back(std::move(c));
        element->m_children.clear();
    }
}

const XmlAttribute* ConfigElement::findAttribute(const QString& name) const
{
    for (const XmlAttribute& a : m_attributes) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

QString ConfigElement::attribute(const QString& name) const
{
    const XmlAttribute* a = findAttribute(name);
    return a ? a->value : QString();
}

void ConfigElement::setAttribute(const QString& name, const QString& value)
{
    if (name == xml::ParamNum)
        idMayHaveChanged();
    if (auto* a = const_cast<XmlAttribute*>(findAttribute(name))) {
        a->value = value;
        return;
    }
    m_attributes.push_back({name, value});
}

void ConfigElement::clearAttributes()
{
    if (hasAttribute(xml::ParamNum))
        idMayHaveChanged();
    m_attributes.clear();
}

void ConfigElement::setAttributes(std::vector<XmlAttribute> attributes)
{
    // The old list or the new one may hold param_num, so the index is invalidated without looking.
    m_attributes = std::move(attributes);
    idMayHaveChanged();
}

void ConfigElement::idMayHaveChanged()
{
    if (m_index)
        m_index->invalidate();
}

bool ConfigElement::hasAttribute(const QString& name) const
{
    return findAttribute(name) != nullptr;
}

ConfigElement* ConfigElement::appendChild(const QString& name)
{
    // A new child has no attributes and so no id yet; setting its param_num later invalidates the
    // index. The returned pointer survives further appends, since the vector moves only the owning
    // pointers.
    m_children.push_back(std::make_unique<ConfigElement>(name, this));
    return m_children.back().get();
}

ConfigDocument::ConfigDocument() = default;
ConfigDocument::~ConfigDocument() = default;

void ConfigDocument::clear()
{
    // Elements hold raw pointers to the index, so the tree goes before it.
    m_root.reset();
    m_index.reset();
    m_declaration.clear();
    m_hasDeclaration = false;
}

void ConfigDocument::setDeclaration(std::vector<XmlAttribute> attributes)
{
    m_declaration = std::move(attributes);
    m_hasDeclaration = true;
}

QString ConfigDocument::declarationAttribute(const QString& name) const
{
    for (const XmlAttribute& a : m_declaration) {
        if (a.name == name)
            return a.value;
    }
    return QString();
}

ConfigElement* ConfigDocument::createRoot(const QString& name)
{
    m_root.reset();
    m_root = std::make_unique<ConfigElement>(name);
    m_index = std::make_unique<ParamIndex>(m_root.get());
    // Must be set before the first appendChild(): a child copies the pointer once, when
    // constructed.
    m_root->m_index = m_index.get();
    return m_root.get();
}

bool ConfigDocument::isEmpty() const
{
    return !m_root || (m_root->name().isEmpty() && m_root->attributeCount() == 0 && m_root->childCount() == 0);
}

ConfigElement* ConfigDocument::findParam(const QString& id) const
{
    return m_index ? m_index->find(id) : nullptr;
}

ConfigElement* ConfigDocument::findParamElement(ConfigElement* start, const QString& id)
{
    if (!start || id.isEmpty())
        return nullptr;
    // The index covers the whole tree, so for an inner element it could return a match outside the
    // subtree.
    if (start->m_index && start->m_index->root() == start)
        return start->m_index->find(id);
    ConfigElement* found = nullptr;
    forEachParameter(start, [&](const Parameter& parameter) {
        if (sameId(parameter.id(), id))
            found = parameter.element();
        // Returning false ends the walk, so of duplicate ids the first wins.
        return !found;
    });
    return found;
}

void ConfigDocument::collectParams(const ConfigElement* start, QStringList& list)
{
    forEachParameter(start, [&list](const ConstParameter& parameter) {
        list.append(ParamIndex::normalisedId(parameter.id()) + QLatin1Char('=') + parameter.value());
    });
}

void ConfigDocument::swap(ConfigDocument& other) noexcept
{
    std::swap(m_hasDeclaration, other.m_hasDeclaration);
    m_declaration.swap(other.m_declaration);
    // Root and index change hands together; both stay at their heap addresses, so the pointers
    // between them remain valid.
    m_root.swap(other.m_root);
    m_index.swap(other.m_index);
}

} // namespace zr
