#pragma once

#include <QColor>
#include <QString>

namespace zr {

class ConfigElement;

// Colour of a node's label and the caption the editor shows above its fields.
struct ProfileStyle
{
    QColor textColour;
    const char* caption;

    static const ProfileStyle CommonPart;
    static const ProfileStyle FirstProfile;
    static const ProfileStyle SecondProfile;
};

// What each tree node shows and edits. The element belongs to the document; the tree is
// emptied before the document is cleared or replaced, so it never outlives its element.
struct NodeData
{
    ConfigElement* element = nullptr;
    const ProfileStyle* profile = nullptr;
};

} // namespace zr
