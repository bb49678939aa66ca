#pragma once

#include <QIcon>

class QLineEdit;

namespace zr {

// The pictures of the icon-only buttons and of the fields' clear buttons, drawn at the size and
// scale they are shown at, in the button text colour of the application's palette (its disabled
// colour for a disabled button). Nothing is loaded: a style's standard icon first searches the
// desktop's icon themes, which cost the window's start more than all its other widgets together.
namespace GlyphIcon {

enum class Glyph
{
    Refresh,  // a circular arrow: list the ports again
    Settings, // three sliders: the program's settings
    Clear,    // a cross: empty a field
    More,     // two chevrons: the items that did not fit (a menu bar's extension button)
};

QIcon icon(Glyph glyph);

} // namespace GlyphIcon

// The button at the end of a field that empties it, shown while the field holds text, as Qt's own
// clear button is, with a drawn cross.
void addClearButton(QLineEdit& field);

} // namespace zr
