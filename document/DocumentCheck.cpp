/*
 * Looks through a configuration tree for parameters whose id or value stands in the way of sending
 * it, and returns what it finds as a list without changing the tree. Ids and values are checked in
 * two separate walks that share no state, so either can run alone or first. Both reach the
 * parameters through one helper over the general parameter walk. Value checks combine a test for
 * command-ending characters with the type and limit rules of value validation.
 */
#include "document/DocumentCheck.h"

#include "document/ConfigDocument.h"
#include "document/Parameter.h"
#include "document/ValueValidation.h"

#include <QHash>
#include <vector>

namespace zr::DocumentCheck {

namespace {

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// The wrapping lambda drops whatever f returns, so a callback can't end the walk early; its return
// only moves on to the next parameter.
template <typename F> void forEachParam(const ConfigElement* root, F&& f)
{
    forEachParameter(root, [&f](const ConstParameter& parameter) { f(parameter.element()); });
}

} // namespace

bool isWellFormedId(const QString& id)
{
    if (id.size() != 4)
        return false;
    for (const QChar c : id)
        if (!isHexDigit(c))
            return false;
    return true;
}

bool breaksCommand(const QString& text)
{
    return text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

QList<DocumentProblem> idProblems(const ConfigElement* root)
{
    QList<DocumentProblem> problems;
    // The hash counts holders but has no useful order, so the list beside it remembers the first
    // holder of each id.
    QHash<QString, int> seen;
    QList<std::pair<QString, const ConfigElement*>> order;
    forEachParam(root, [&](const ConfigElement* e) {
        const QString id = e->attribute(xml::ParamNum);
        if (!isWellFormedId(id)) {
            problems.append(DocumentProblem{DocumentProblem::Kind::MalformedId, e, id, 1, QString()});
            // A malformed id is not counted, so two parameters that both hold "12" give two
            // MalformedId problems and no DuplicateId.
            return;
        }
        // Case is folded for counting: "00a1" and "00A1" are one id held twice.
        const QString key = id.toUpper();
        if (seen[key]++ == 0)
            order.append({key, e});
    });
    // Counts are final only after the whole walk, so duplicates come after all malformed ids in
    // the result.
    for (const auto& [key, element] : std::as_const(order)) {
        const int count = seen.value(key);
        if (count > 1)
            problems.append(DocumentProblem{DocumentProblem::Kind::DuplicateId, element,
                                            element->attribute(xml::ParamNum), count, QString()});
    }
    return problems;
}

QList<DocumentProblem> valueProblems(const ConfigElement* root)
{
    QList<DocumentProblem> problems;
    forEachParam(root, [&](const ConfigElement* e) {
        const QString value = e->attribute(xml::ParamValue);
        const QString id = e->attribute(xml::ParamNum);
        // Tested first because a string value with ";" can satisfy its type and length; returning
        // here keeps it to one problem per value.
        if (breaksCommand(value)) {
            problems.append(DocumentProblem{DocumentProblem::Kind::UnsafeValue, e, id, 1, QString()});
            return;
        }
        if (const Outcome valid = validateParamValue(e, value); !valid)
            problems.append(DocumentProblem{DocumentProblem::Kind::InvalidValue, e, id, 1, valid.error()});
    });
    return problems;
}

} // namespace zr::DocumentCheck
