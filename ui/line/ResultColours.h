#pragma once

#include <QColor>
#include <QString>

namespace zr {

// How a port of the line stands, and the colour that says it: one place for the tiles and the
// results table.
enum class UnitSeverity
{
    Idle,   // waiting for a tracker, or stopped
    Busy,   // a unit's round runs
    Good,   // the last unit ended ok (or was ok already)
    Failed, // the last unit ended with any other result
};

UnitSeverity severityOfResult(const QString& result);
// The background of a tile or a table row; invalid for Idle and Busy (the palette's own).
QColor severityColour(UnitSeverity severity);

} // namespace zr
