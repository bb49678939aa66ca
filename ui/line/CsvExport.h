#pragma once

#include <QString>

class QWidget;

namespace zr {

class OperatorPrompts;

// Asks where to save a table as CSV and saves it whole (UTF-8) or not at all; a failure is said.
// True when the file was written.
bool exportCsv(OperatorPrompts& prompts, QWidget* parent, const QString& title, const QString& suggestedName,
               const QString& csv);

} // namespace zr
