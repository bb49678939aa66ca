#pragma once

#include "base/LogSink.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace zr {

struct LogPiece
{
    QString text;
    LogColour colour = LogColours::clBlack;

    bool operator==(const LogPiece& o) const { return text == o.text && colour == o.colour; }
};

// Colour markup of log texts: "<color NAME>" (exact lower-case "<color ", the name runs to the
// first ">") switches the colour of the text after it. A "<" that does not start a complete tag
// is plain text; an unknown name switches to black.
namespace LogMarkup {

// The coloured pieces of `text`, tags removed, neighbours of one colour joined, no empty piece.
QList<LogPiece> parse(const QString& text, LogColour startColour);

// The text without its tags.
QString plainText(const QString& text);

// Looks a colour name up, ignoring ASCII letter case; the names include the toolkit's system
// colours ("clBtnFace", "clWindowText", ...) and "clNone"/"clDefault".
bool colourFromName(QStringView name, LogColour* colour);

} // namespace LogMarkup

} // namespace zr
