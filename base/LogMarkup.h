#pragma once

#include "base/LogSink.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace zr {

// A 24-bit RGB colour (0xRRGGBB): the base links no GUI module, so colours travel as numbers.
using LogColour = std::uint32_t;

namespace LogColours {
constexpr LogColour clBlack = 0x000000;
constexpr LogColour clRed = 0xFF0000;
constexpr LogColour clGreen = 0x008000;
constexpr LogColour clBlue = 0x0000FF;
} // namespace LogColours

struct LogPiece
{
    QString text;
    LogColour colour = LogColours::clBlack;

    bool operator==(const LogPiece& o) const { return text == o.text && colour == o.colour; }
};

// Colour markup of log texts: "<color NAME>" (exact lower-case "<color ", the name runs to the
// first ">") switches the colour of the text after it; "<detail>" switches to black, "<note>" to
// blue and "<main>" back to the line's own colour (see LogSink). A "<" that does not start a
// complete tag is plain text; an unknown name switches to black.
namespace LogMarkup {

// The colour a line of this kind starts in.
constexpr LogColour colourOf(LogKind kind)
{
    switch (kind) {
    case LogKind::Reply:
        return LogColours::clBlack;
    case LogKind::Sent:
        return LogColours::clGreen;
    case LogKind::Port:
    case LogKind::Operation:
        return LogColours::clBlue;
    case LogKind::Error:
        return LogColours::clRed;
    }
    return LogColours::clBlack;
}

// The coloured pieces of `text`, tags removed, neighbours of one colour joined, no empty piece.
QList<LogPiece> parse(const QString& text, LogColour startColour);

// The text without its tags.
QString plainText(const QString& text);

// Looks a colour name up, ignoring ASCII letter case; the names include the toolkit's system
// colours ("clBtnFace", "clWindowText", ...) and "clNone"/"clDefault".
bool colourFromName(QStringView name, LogColour* colour);

} // namespace LogMarkup

} // namespace zr
