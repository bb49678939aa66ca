#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace zr {

class ParamIndex;

struct XmlAttribute
{
    QString name;
    QString value;
};

// One element of a configuration: a name, attributes in the order they were read or added,
// and child elements in document order. Element text is not part of the model.
class ConfigElement final
{
public:
    explicit ConfigElement(QString name, ConfigElement* parent = nullptr);
    ~ConfigElement();
    ConfigElement(const ConfigElement&) = delete;
    ConfigElement& operator=(const ConfigElement&) = delete;

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    ConfigElement* parent() const { return m_parent; }

    // A missing attribute reads as the empty text.
    QString attribute(const QString& name) const;
    // Replaces the value, or appends the attribute at the end when it is absent.
    void setAttribute(const QString& name, const QString& value);
    void clearAttributes();
    // Replaces every attribute at once; the names must be distinct.
    void setAttributes(std::vector<XmlAttribute> attributes);
    bool hasAttribute(const QString& name) const;
    int attributeCount() const { return static_cast<int>(m_attributes.size()); }
    const std::vector<XmlAttribute>& attributes() const { return m_attributes; }

    int childCount() const { return static_cast<int>(m_children.size()); }
    ConfigElement* child(int index) const { return m_children[static_cast<size_t>(index)].get(); }
    const std::vector<std::unique_ptr<ConfigElement>>& children() const { return m_children; }
    ConfigElement* appendChild(const QString& name);
    const XmlAttribute* findAttribute(const QString& name) const;

private:
    friend class ConfigDocument;
    void idMayHaveChanged();

    QString m_name;
    ConfigElement* m_parent;
    ParamIndex* m_index = nullptr; // of the tree this element belongs to; none for a lone element
    std::vector<XmlAttribute> m_attributes;
    std::vector<std::unique_ptr<ConfigElement>> m_children;
};

// Calls visit(element) for `start` and then every element below it, in document order. A visit
// that returns bool ends the walk by returning false; the walk then returns false too. Iterative,
// so a deeply nested file never exhausts the call stack.
template <typename Element, typename Visit> bool visitInDocumentOrder(Element* start, Visit&& visit)
{
    static_assert(std::is_same_v<std::remove_const_t<Element>, ConfigElement>);
    auto visitOne = [&visit](Element* e) {
        if constexpr (std::is_same_v<decltype(visit(e)), bool>)
            return visit(e);
        else
            return visit(e), true;
    };
    if (!start)
        return true;
    if (!visitOne(start))
        return false;
    using Children = std::vector<std::unique_ptr<ConfigElement>>;
    std::vector<std::pair<const Children*, size_t>> stack;
    stack.reserve(16);
    stack.emplace_back(&start->children(), 0);
    while (!stack.empty()) {
        auto& [children, next] = stack.back();
        if (next == children->size()) {
            stack.pop_back();
            continue;
        }
        Element* e = (*children)[next++].get();
        if (!visitOne(e))
            return false;
        if (!e->children().empty())
            stack.emplace_back(&e->children(), 0);
    }
    return true;
}

// The configuration of one tracker: an optional XML declaration and at most one root element.
// Reading and writing files lives in ConfigFileReader / ConfigFileWriter.
class ConfigDocument final
{
public:
    ConfigDocument();
    ~ConfigDocument();
    ConfigDocument(const ConfigDocument&) = delete;
    ConfigDocument& operator=(const ConfigDocument&) = delete;

    void clear();

    // The declaration's attributes as read ("version", "encoding", ...); empty when the file had none.
    const std::vector<XmlAttribute>& declaration() const { return m_declaration; }
    bool hasDeclaration() const { return m_hasDeclaration; }
    void setDeclaration(std::vector<XmlAttribute> attributes);
    QString declarationAttribute(const QString& name) const;

    ConfigElement* rootElement() const { return m_root.get(); }
    // Replaces any existing root.
    ConfigElement* createRoot(const QString& name);

    bool isEmpty() const;

    // The first parameter element in document order whose upper-cased param_num equals `id`
    // (compared as given, so only an upper-case id matches), through the id index.
    ConfigElement* findParam(const QString& id) const;

    // From the document's root this is findParam(); from any other element a walk of its
    // subtree. Walks are iterative: a deeply nested document never exhausts the stack.
    static ConfigElement* findParamElement(ConfigElement* start, const QString& id);
    static void collectParams(const ConfigElement* start, QStringList& list);

    // Swaps the whole content with another document (used to replace a document in one step).
    void swap(ConfigDocument& other) noexcept;

private:
    bool m_hasDeclaration = false;
    std::vector<XmlAttribute> m_declaration;
    // Declared before the root, so the tree goes first and never reaches a destroyed index.
    std::unique_ptr<ParamIndex> m_index;
    std::unique_ptr<ConfigElement> m_root;
};

} // namespace zr
