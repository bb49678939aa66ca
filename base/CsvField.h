#pragma once

#include <QString>

namespace zr {

// A field of a CSV record: quoted when it holds a comma, a quote, a CR or an LF, which a
// spreadsheet would otherwise take for the end of the field or of the record. Other control
// characters are written as \xHH, and a field that a spreadsheet would take for a formula
// (starting with =, +, -, @, a tab or a CR) gets a leading apostrophe.
QString csvField(const QString& text);

} // namespace zr
