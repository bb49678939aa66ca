/*
 * Compares two configuration trees by parameter id and reports the parameters that differ or stand
 * on one side only. Each tree is first read into a table that can be searched by id and walked in
 * document order. One pass over the left table finds differing and left-only ids, then a pass over
 * the right table adds the ids the left lacks. Equality is decided by meaning rather than by text,
 * through valuesDiffer.
 */
#include "document/DocumentCompare.h"

#include "document/ConfigDocument.h"
#include "document/Parameter.h"
#include "document/TemplateDefaults.h"

#include <QHash>
#include <QSet>

namespace zr {

namespace {

// Parameters in document order, the first element of each id only.
struct ParamTable
{
    QHash<QString, const ConfigElement*> byId;
    // Filled together with byId, so both hold the same ids; this one gives the rows a stable
    // order, which a hash can't.
    std::vector<std::pair<QString, const ConfigElement*>> order;

    explicit ParamTable(const ConfigElement* root)
    {
        forEachParameter(root, [this](const ConstParameter& parameter) {
            // Upper-casing here lets ids match across documents whatever their case; every later
            // lookup relies on it.
            const QString id = parameter.id().toUpper();
            if (!byId.contains(id)) {
                byId.insert(id, parameter.element());
                order.emplace_back(id, parameter.element());
            }
        });
    }
};

CompareRow makeRow(const QString& id, const ConfigElement* element, CompareRow::Kind kind)
{
    CompareRow row;
    row.id = id;
    row.name = element->attribute(xml::ParamName);
    row.groupPath = groupPath(element);
    row.kind = kind;
    return row;
}

} // namespace

QString groupPath(const ConfigElement* element)
{
    QStringList names;
    // Starts at the parent, so the element's own name is not part of its path. A null element, or
    // one with no named ancestor, gives an empty text.
    for (const ConfigElement* up = element ? element->parent() : nullptr; up; up = up->parent())
        if (up->hasAttribute(xml::ParamName))
            names.prepend(up->attribute(xml::ParamName));
    return names.join(QStringLiteral(" / "));
}

CompareResult compareDocuments(const ConfigElement* here, const ConfigElement* there, const QStringList& ignoredThere)
{
    const ParamTable left(here);
    const ParamTable right(there);
    const QSet<QString> ignored(ignoredThere.cbegin(), ignoredThere.cend());
    CompareResult result;
    for (const auto& [id, element] : left.order) {
        const auto other = right.byId.constFind(id);
        // An ignored id counts as one-sided even when the right table holds it, so its value there
        // is never shown. Ignored ids are matched as given against upper-case keys.
        if (other == right.byId.cend() || ignored.contains(id)) {
            CompareRow row = makeRow(id, element, CompareRow::Kind::OnlyHere);
            row.here = element->attribute(xml::ParamValue);
            result.rows.push_back(std::move(row));
            ++result.oneSide;
            continue;
        }
        const QString value = element->attribute(xml::ParamValue);
        const QString otherValue = (*other)->attribute(xml::ParamValue);
        // The left element's type decides how both texts are read: for an integer type, "$0A" here
        // and "10" there give no row.
        if (!valuesDiffer(element->attribute(xml::ParamType), value, otherValue))
            continue;
        CompareRow row = makeRow(id, element, CompareRow::Kind::Differs);
        row.here = value;
        row.there = otherValue;
        result.rows.push_back(std::move(row));
        ++result.differ;
    }
    for (const auto& [id, element] : right.order) {
        // Ids present on both sides were settled by the first pass; ignored ones must not turn up
        // as present there only.
        if (left.byId.contains(id) || ignored.contains(id))
            continue;
        CompareRow row = makeRow(id, element, CompareRow::Kind::OnlyThere);
        row.there = element->attribute(xml::ParamValue);
        result.rows.push_back(std::move(row));
        ++result.oneSide;
    }
    return result;
}

} // namespace zr
