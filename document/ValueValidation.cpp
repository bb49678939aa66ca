/*
 * Decides whether a text is acceptable as a parameter's value and whether two texts stand for the
 * same one. Both questions rest on a single integer parser, which also reads the parameter's
 * limits, so values and limits accept the same notations. Strings are measured by length or
 * compared as text instead.
 */
#include "document/ValueValidation.h"

#include "document/ConfigDocument.h"
#include "document/ConfigNames.h"

#include <QCoreApplication>
#include <limits>

namespace zr {

namespace {

// Accepts digits up to base 16 and gives -1 for anything else; the caller must still reject digits
// too large for its base.
int digitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

Outcome readLimit(const ConfigElement* element, const QString& name, qint64& value)
{
    if (isInt64Text(element->attribute(name), &value))
        return Outcome();
    return Failure{QCoreApplication::translate("ValueValidation", "Значение «%1» атрибута %2 не является целым числом")
                       .arg(element->attribute(name), name)};
}

} // namespace

bool isInt64Text(const QString& text, qint64* value)
{
    // The size is counted in UTF-8 bytes, not characters.
    if (text.isEmpty() || text.toUtf8().size() >= 256)
        return false;
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = p + text.size();
    while (p < end && (*p == u' ' || *p == u'\t'))
        ++p;
    bool negative = false;
    if (p < end && (*p == u'+' || *p == u'-')) {
        negative = *p == u'-';
        ++p;
    }
    int base = 10;
    if (p < end) {
        // The base prefix comes after the sign, so "-$0A" reads as -10 while "$-0A" fails.
        if (*p == u'$' || *p == u'x' || *p == u'X') {
            base = 16;
            ++p;
        } else if (*p == u'0' && end - p >= 2 && (p[1] == u'x' || p[1] == u'X')) {
            base = 16;
            p += 2;
        } else if (*p == u'%') {
            base = 2;
            ++p;
        } else if (*p == u'&') {
            base = 8;
            ++p;
        }
    }
    // A sign or prefix with no digits behind it, such as "-" or "0x", is not a number.
    if (p == end)
        return false;

    // Accumulate the magnitude unsigned; the most negative value has no positive counterpart.
    const quint64 limit =
        negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    quint64 magnitude = 0;
    for (; p < end; ++p) {
        const int d = digitValue(*p);
        if (d < 0 || d >= base)
            return false;
        // Tested before multiplying, so the magnitude can't wrap. In decimal, after
        // 922337203685477580 a final 7 still fits but an 8 fits only with a minus sign, whose
        // limit is one higher.
        if (magnitude > (limit - quint64(d)) / quint64(base))
            return false;
        magnitude = magnitude * quint64(base) + quint64(d);
    }
    // Written only on success, so a failed parse leaves the caller's variable alone. The lowest
    // value is handled apart because its magnitude doesn't fit a qint64 and couldn't be negated.
    if (value) {
        *value = negative ? (magnitude == quint64(std::numeric_limits<qint64>::max()) + 1
                                 ? std::numeric_limits<qint64>::min()
                                 : -qint64(magnitude))
                          : qint64(magnitude);
    }
    return true;
}

Outcome validateParamValue(const ConfigElement* element, const QString& text)
{
    const Outcome unacceptable = Failure{};
    if (!element)
        return unacceptable;
    const QString typeName = xml::ParamType;
    // Without a type there is nothing to check against, so any text passes.
    if (!element->hasAttribute(typeName))
        return Outcome();

    qint64 min = 0;
    qint64 max = 0;
    // Limits are read before the type is considered, so a string parameter also needs integer
    // limits or validation fails with the limit's message.
    if (const Outcome limit = readLimit(element, xml::ParamMin, min); !limit)
        return limit;
    if (const Outcome limit = readLimit(element, xml::ParamMax, max); !limit)
        return limit;

    if (element->attribute(typeName) == xml::StringType) {
        // Limits bound the encoded length, both ends included: a Cyrillic letter counts as two.
        const qint64 length = text.toUtf8().size();
        return min <= length && length <= max ? Outcome() : unacceptable;
    }
    qint64 value = 0;
    if (!isInt64Text(text, &value))
        return unacceptable;
    return min <= value && value <= max ? Outcome() : unacceptable;
}

bool SameParamValue(const ConfigElement* element, const QString& a, const QString& b)
{
    // Identical texts match even when they don't read as numbers or the element is null.
    if (a == b)
        return true;
    if (!element || !element->hasAttribute(xml::ParamType) ||
        element->attribute(xml::ParamType) == QLatin1String("string"))
        return false;
    qint64 left = 0;
    qint64 right = 0;
    // If either text isn't an integer, they count as different, since they already differ as
    // texts.
    return isInt64Text(a, &left) && isInt64Text(b, &right) && left == right;
}

} // namespace zr
