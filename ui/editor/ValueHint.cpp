/*
 * Builds the short Russian texts shown about a parameter's value, working only from the element's
 * attributes, the template defaults and the typed text. One path joins type, range and default
 * into a description. The other runs the typed text through the separator check and then the
 * validator, and words a reason when the validator gives none. Nothing is stored between calls.
 */
#include "ui/editor/ValueHint.h"

#include "document/ConfigDocument.h"
#include "document/ConfigNames.h"
#include "document/TemplateDefaults.h"
#include "document/ValueValidation.h"

namespace zr {

namespace {

struct Limits
{
    // Set only when both bounds parse as integers; a missing or non-numeric bound leaves the range
    // out of the description.
    bool known = false;
    qint64 min = 0;
    qint64 max = 0;
};

Limits limitsOf(const ConfigElement* element)
{
    Limits limits;
    limits.known = isInt64Text(element->attribute(xml::ParamMin), &limits.min) &&
                   isInt64Text(element->attribute(xml::ParamMax), &limits.max);
    return limits;
}

bool isString(const ConfigElement* element)
{
    return element->attribute(xml::ParamType) == xml::StringType;
}

} // namespace

bool ValueHint::safeForDevice(const QString& text)
{
    // The device parses a value up to the next ";" or line end.
    return !text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'));
}

QString ValueHint::describe(const ConfigElement* element)
{
    // A missing element and one without a type attribute both give an empty hint.
    if (!element || !element->hasAttribute(xml::ParamType))
        return {};
    const bool string = isString(element);
    QStringList parts{string ? tr("строка") : tr("целое")};
    if (const Limits limits = limitsOf(element); limits.known) {
        const QString range = QStringLiteral("%1…%2").arg(limits.min).arg(limits.max);
        // For strings the bounds count bytes, so the same pair reads "1…255 байт" there and
        // "1…255" for an integer.
        parts << (string ? tr("%1 байт").arg(range) : range);
    }
    if (const auto defaults = TemplateDefaults::forElement(element);
        defaults && defaults->hasDefault(element->attribute(xml::ParamNum))) {
        const QString value = defaults->defaultValue(element->attribute(xml::ParamNum));
        // Quotes mark where a string default begins and ends, so an empty one still shows as «».
        parts << tr("по умолчанию %1").arg(string ? QStringLiteral("«%1»").arg(value) : value);
    }
    return parts.join(QStringLiteral(", "));
}

QString ValueHint::problem(const ConfigElement* element, const QString& text)
{
    // Runs before the null check, so a separator is reported even without an element.
    if (!safeForDevice(text))
        return tr("«;» и перевод строки недопустимы");
    if (!element)
        return {};
    const Outcome valid = validateParamValue(element, text);
    if (valid)
        return {};
    // The validator's own wording wins; the texts below serve a refusal that carries none.
    if (!valid.error().isEmpty())
        return valid.error();
    const Limits limits = limitsOf(element);
    // Length is measured in UTF-8, not in characters: "шаг" has three letters but counts as 6
    // bytes.
    if (isString(element))
        return tr("Длина %1 байт, допустимо от %2 до %3").arg(text.toUtf8().size()).arg(limits.min).arg(limits.max);
    qint64 value = 0;
    if (!isInt64Text(text, &value))
        return tr("Нужно целое число");
    return tr("Нужно число от %1 до %2").arg(limits.min).arg(limits.max);
}

} // namespace zr
