#pragma once

#include <QCoreApplication>
#include <QString>

namespace zr {

class ConfigElement;

// What the editor says beside a parameter's value: what the parameter takes (its type, its range
// and the model's default) and, while the typed text cannot be applied, why not.
class ValueHint final
{
    Q_DECLARE_TR_FUNCTIONS(zr::ValueHint)

public:
    // "целое, 1…255, по умолчанию 10"; empty when the parameter declares no type.
    static QString describe(const ConfigElement* element);
    // Why text cannot be the element's value; empty when it can.
    static QString problem(const ConfigElement* element, const QString& text);
    // Whether the text could end or split the device command it is sent in.
    static bool safeForDevice(const QString& text);
};

} // namespace zr
