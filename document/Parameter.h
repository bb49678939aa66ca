#pragma once

#include "document/ConfigDocument.h"
#include "document/ConfigNames.h"

#include <QHash>
#include <QStringList>
#include <type_traits>

namespace zr {

// A parameter element read by what its attributes mean. It is a view: the element keeps the
// attributes, in the order the file gave them, and the document stays their one owner.
template <typename Element> class BasicParameter
{
    static_assert(std::is_same_v<std::remove_const_t<Element>, ConfigElement>);

public:
    explicit BasicParameter(Element* element) : m_element(element) {}
    // A parameter that may be changed is one that may be read.
    template <typename E = Element, typename = std::enable_if_t<std::is_const_v<E>>>
    BasicParameter(const BasicParameter<ConfigElement>& other) : m_element(other.element())
    {
    }

    // An element is a parameter when it carries an id.
    static bool is(const ConfigElement* element) { return element && element->hasAttribute(xml::ParamNum); }

    Element* element() const { return m_element; }
    // As written in the file; ParamIndex::normalisedId() gives the form the device uses.
    QString id() const { return m_element->attribute(xml::ParamNum); }
    QString name() const { return m_element->attribute(xml::ParamName); }
    QString description() const { return m_element->attribute(xml::ParamDesc); }
    QString type() const { return m_element->attribute(xml::ParamType); }
    bool isString() const { return type() == xml::StringType; }
    QString minimum() const { return m_element->attribute(xml::ParamMin); }
    QString maximum() const { return m_element->attribute(xml::ParamMax); }
    QString value() const { return m_element->attribute(xml::ParamValue); }
    template <typename E = Element, typename = std::enable_if_t<!std::is_const_v<E>>>
    void setValue(const QString& value) const
    {
        m_element->setAttribute(xml::ParamValue, value);
    }

    // Whether the parameter belongs to the IO block its parent element stands for.
    bool inIoBlock() const
    {
        bool isInt = false;
        const int ioOff = m_element->attribute(xml::IoOff).toInt(&isInt);
        return isInt && ioOff > 0 && m_element->parent();
    }
    // The name the operator sees: inside an IO block the block's name comes first.
    QString displayName() const { return blockPrefix() + name(); }
    // The block's name and a blank inside an IO block; empty elsewhere.
    QString blockPrefix() const
    {
        return inIoBlock() ? m_element->parent()->attribute(xml::ParamName) + QLatin1Char(' ') : QString();
    }

private:
    Element* m_element;
};

using Parameter = BasicParameter<ConfigElement>;
using ConstParameter = BasicParameter<const ConfigElement>;

// Calls visit(parameter) for every parameter at or below `start`, in document order; the one
// walk of the parameters. A visit that returns bool ends the walk by returning false.
template <typename Element, typename Visit> bool forEachParameter(Element* start, Visit&& visit)
{
    return visitInDocumentOrder(start, [&visit](Element* e) {
        using Result = decltype(visit(BasicParameter<Element>(e)));
        if (!BasicParameter<Element>::is(e)) {
            if constexpr (std::is_same_v<Result, bool>)
                return true;
            else
                return;
        }
        return visit(BasicParameter<Element>(e));
    });
}

// What a write of the parameters at or below an element sends: every id once (as the device
// uses it), in document order, with the value of its first occurrence.
struct WrittenValues
{
    QStringList order;
    QHash<QString, QString> values;

    static WrittenValues of(const ConfigElement* start)
    {
        WrittenValues written;
        QStringList collected;
        ConfigDocument::collectParams(start, collected);
        for (const QString& item : std::as_const(collected)) {
            const qsizetype eq = item.indexOf(QLatin1Char('='));
            const QString id = item.left(eq);
            if (written.values.contains(id))
                continue;
            written.values.insert(id, item.mid(eq + 1));
            written.order.append(id);
        }
        return written;
    }
};

} // namespace zr
