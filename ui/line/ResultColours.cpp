/*
 * Turns a result code into a severity and a severity into its tint; only the exact, case-sensitive
 * code "ok" counts as good.
 */
#include "ui/line/ResultColours.h"

namespace zr {

UnitSeverity severityOfResult(const QString& result)
{
    return result == QLatin1String("ok") ? UnitSeverity::Good : UnitSeverity::Failed;
}

QColor severityColour(UnitSeverity severity)
{
    switch (severity) {
    case UnitSeverity::Good:
        return QColor(0xc6, 0xef, 0xce);
    case UnitSeverity::Failed:
        return QColor(0xff, 0xc7, 0xce);
    case UnitSeverity::Idle:
    case UnitSeverity::Busy:
        break;
    }
    return {};
}

} // namespace zr
