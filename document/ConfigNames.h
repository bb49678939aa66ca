#pragma once

#include <QString>

// The element and attribute names of the configuration files and templates, spelled here once.
namespace zr::xml {

inline const QString ParamNum = QStringLiteral("param_num");   // the parameter's id, four hex digits
inline const QString ParamName = QStringLiteral("param_name"); // a parameter's or a group's name
inline const QString ParamDesc = QStringLiteral("param_desc"); // its description
inline const QString ParamType = QStringLiteral("param_type"); // "string", or an integer type
inline const QString ParamMin = QStringLiteral("param_min");   // integer limits, or a string's length
inline const QString ParamMax = QStringLiteral("param_max");
inline const QString ParamValue = QStringLiteral("param_value"); // the value
inline const QString IoOff = QStringLiteral("io_off");           // > 0: the parameter belongs to its IO block

inline const QString ParamElement = QStringLiteral("param");
inline const QString StringType = QStringLiteral("string");

} // namespace zr::xml
