#pragma once

#include <QString>

class QAbstractButton;
class QAction;

namespace zr {

// Makes a button follow its action: caption, hint, enabled and visible state, and a click runs
// the action. A non-empty caption overrides the action's text on this button only.
void bindButtonToAction(QAbstractButton* button, QAction* action, const QString& caption = QString());

} // namespace zr
