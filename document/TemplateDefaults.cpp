/*
 * Supplies the default values of a model's template and tells whether a parameter still holds its
 * own. A lookup climbs from an element to its root, takes the root's name and searches the
 * catalogue for a matching model, whose template is then read into a table by upper-case id.
 * Tables are shared through a cache that lasts until the catalogue's revision changes.
 */
#include "document/TemplateDefaults.h"

#include "document/ConfigDocument.h"
#include "document/DeviceCatalogue.h"
#include "document/Parameter.h"
#include "document/ValueValidation.h"

namespace zr {

namespace {

} // namespace

bool valuesDiffer(const QString& type, const QString& a, const QString& b)
{
    if (a == b)
        return false;
    if (type == QLatin1String("string"))
        return true;
    // Numbers are compared only if both texts read as integers: "$0A" and "10" are equal, while
    // "10" and "abc" differ.
    qint64 left = 0;
    qint64 right = 0;
    if (isInt64Text(a, &left) && isInt64Text(b, &right))
        return left != right;
    return true;
}

std::shared_ptr<const TemplateDefaults> TemplateDefaults::forRootName(const QString& rootName)
{
    // GUI-thread and command-line use only; the templates never change in a run, but a model
    // added to the catalogue may claim a root name that had none.
    static QHash<QString, std::shared_ptr<const TemplateDefaults>> cache;
    static int revision = DeviceCatalogue::revision();
    if (revision != DeviceCatalogue::revision()) {
        // Callers that still hold a table keep it alive through their shared pointer; clearing
        // drops only the cache's share.
        cache.clear();
        revision = DeviceCatalogue::revision();
    }
    const auto cached = cache.constFind(rootName);
    if (cached != cache.cend())
        return *cached;
    std::shared_ptr<TemplateDefaults> defaults;
    // Position 0 is not searched. The first model whose root name matches, ignoring case, ends the
    // search whether or not its template loads.
    for (int position = 1; position < DeviceCatalogue::count(); ++position) {
        const DeviceModel* model = DeviceCatalogue::model(position);
        if (!model || model->rootName.isEmpty() || model->rootName.compare(rootName, Qt::CaseInsensitive) != 0)
            continue;
        ConfigDocument document;
        if (!DeviceCatalogue::loadTemplate(position, document).ok())
            break;
        defaults = std::make_shared<TemplateDefaults>();
        // The first element of an id in document order holds its default, as it holds its value.
        forEachParameter(document.rootElement(), [&defaults](const ConstParameter& parameter) {
            const QString id = parameter.id().toUpper();
            if (!defaults->m_values.contains(id))
                defaults->m_values.insert(id, {parameter.value(), parameter.type()});
        });
        break;
    }
    // A null result is cached too, so a name without defaults isn't searched for again until the
    // revision changes.
    cache.insert(rootName, defaults);
    return defaults;
}

std::shared_ptr<const TemplateDefaults> TemplateDefaults::forElement(const ConfigElement* element)
{
    if (!element)
        return nullptr;
    // The topmost element is the one whose name identifies the model, however deep the given
    // element lies.
    while (element->parent())
        element = element->parent();
    return forRootName(element->name());
}

bool TemplateDefaults::differs(const ConfigElement& param) const
{
    const XmlAttribute* number = param.findAttribute(xml::ParamNum);
    if (!number)
        return false;
    // Keys were stored in upper case, so the id has to be folded the same way; an id the template
    // lacks counts as unchanged.
    const auto entry = m_values.constFind(number->value.toUpper());
    if (entry == m_values.cend())
        return false;
    return valuesDiffer(entry->type, entry->value, param.attribute(xml::ParamValue));
}

} // namespace zr
