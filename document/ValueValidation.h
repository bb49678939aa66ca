#pragma once

#include "base/Outcome.h"

#include <QString>
#include <QtGlobal>

namespace zr {

class ConfigElement;

// True when the whole text reads as a signed 64-bit integer: optional leading blanks or tabs, an
// optional sign, then decimal digits, or hex digits after "$", "x", "X", "0x", "0X", binary after
// "%", octal after "&". Nothing may follow; texts of 256 bytes or more and values out of range fail.
bool isInt64Text(const QString& text, qint64* value = nullptr);

// Whether `text` is an acceptable param_value for the element: "string" parameters by the byte
// length of the UTF-8 text, every other type as an integer within param_min..param_max.
// An unacceptable value fails without a text; a param_min or param_max that is not an integer is
// an error in the document, and the failure's text names it.
Outcome validateParamValue(const ConfigElement* element, const QString& text);

// Whether two texts are one value of the element's parameter: a whole-number parameter compares
// them as numbers when both read as one ("$0A", "%1010", "+10" and "10" are the same), a string,
// or a parameter of no type, as texts.
bool SameParamValue(const ConfigElement* element, const QString& a, const QString& b);

} // namespace zr
