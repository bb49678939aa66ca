#pragma once

#include <QHash>
#include <QString>
#include <memory>

namespace zr {

class ConfigElement;

// The factory values of one model's built-in template, by parameter id. The template is found
// by the root element's name, so a file saved from a template finds it too; ids the template
// lacks (a file of another layout) have no default and are never reported as changed.
class TemplateDefaults final
{
public:
    // The defaults of the model whose template root is named rootName; null when no model is.
    // Each template is read once and kept for the run.
    static std::shared_ptr<const TemplateDefaults> forRootName(const QString& rootName);
    // The defaults for the document an element belongs to (its topmost ancestor names the model).
    static std::shared_ptr<const TemplateDefaults> forElement(const ConfigElement* element);

    bool hasDefault(const QString& id) const { return m_values.contains(id.toUpper()); }
    // The template's param_value; an empty text when the id has none.
    QString defaultValue(const QString& id) const { return m_values.value(id.toUpper()).value; }
    // True when the element is a parameter of the template and its value differs from the default.
    bool differs(const ConfigElement& param) const;
    int size() const { return static_cast<int>(m_values.size()); }

private:
    struct Entry
    {
        QString value;
        QString type;
    };
    QHash<QString, Entry> m_values;
};

// Whether two values of a parameter of the given param_type mean different things: texts of a
// "string" parameter compare exactly; numbers compare by value, so "$0A" equals "10".
bool valuesDiffer(const QString& type, const QString& a, const QString& b);

} // namespace zr
