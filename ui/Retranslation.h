#pragma once

#include <functional>

class QWidget;

namespace zr {

// Runs `setTexts` now and again whenever `widget` is told the language changed, so the texts it
// looks up with tr() follow a language chosen while the window is open. The call lives as long as
// the widget. Widgets receive the change from their parents; actions and menus do not, so their
// texts are kept by a widget they belong to.
void keepTranslated(QWidget* widget, std::function<void()> setTexts);

} // namespace zr
