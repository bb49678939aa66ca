/*
 * Turns a marked-up log text into runs of one colour. The parser cuts the text at each complete
 * tag, resolves colour names through the table, and hands each stretch to a helper that drops
 * empty runs and joins neighbours of equal colour. Plain text comes from the same parse, so both
 * agree on what counts as a tag.
 */
#include "base/LogMarkup.h"

namespace zr {

namespace {

struct NamedColour
{
    const char* name;
    LogColour rgb;
};

// Named colours, then the toolkit's system colours at their usual desktop values.
const NamedColour kColours[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x800000},
    {"clGreen", 0x008000},
    {"clOlive", 0x808000},
    {"clNavy", 0x000080},
    {"clPurple", 0x800080},
    {"clTeal", 0x008080},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0xFF0000},
    {"clLime", 0x00FF00},
    {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0x00FFFF},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xA6CAF0},
    {"clCream", 0xFFFBF0},
    {"clMedGray", 0xA0A0A4},
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
    {"clNone", 0x000000},
    {"clDefault", 0x000000},
    {"clScrollBar", 0xC8C8C8},
    {"clBackground", 0x000000},
    {"clActiveCaption", 0x99B4D1},
    {"clInactiveCaption", 0xBFCDDB},
    {"clMenu", 0xF0F0F0},
    {"clWindow", 0xFFFFFF},
    {"clWindowFrame", 0x646464},
    {"clMenuText", 0x000000},
    {"clWindowText", 0x000000},
    {"clCaptionText", 0x000000},
    {"clActiveBorder", 0xB4B4B4},
    {"clInactiveBorder", 0xF4F7FC},
    {"clAppWorkspace", 0xABABAB},
    {"clHighlight", 0x0078D7},
    {"clHighlightText", 0xFFFFFF},
    {"clBtnFace", 0xF0F0F0},
    {"clBtnShadow", 0xA0A0A0},
    {"clGrayText", 0x6D6D6D},
    {"clBtnText", 0x000000},
    {"clInactiveCaptionText", 0x000000},
    {"clBtnHighlight", 0xFFFFFF},
    {"cl3DDkShadow", 0x696969},
    {"cl3DLight", 0xE3E3E3},
    {"clInfoText", 0x000000},
    {"clInfoBk", 0xFFFFE1},
    {"clHotLight", 0x0066CC},
    {"clGradientActiveCaption", 0xB9D1EA},
    {"clGradientInactiveCaption", 0xD7E4F2},
    {"clMenuHighlight", 0x3399FF},
    {"clMenuBar", 0xF0F0F0},
    {"clForm", 0xF0F0F0},
    {"clColorDesktop", 0x000000},
    {"cl3DFace", 0xF0F0F0},
    {"cl3DShadow", 0xA0A0A0},
    {"cl3DHiLight", 0xFFFFFF},
    {"clBtnHiLight", 0xFFFFFF},
};

// The trailing space belongs to the match, so "<color>" without a name stays plain text.
const QLatin1String kTagStart("<color ");
const QLatin1String kDetail("<detail>");
const QLatin1String kNote("<note>");
const QLatin1String kMain("<main>");

// Keeps the list free of empty pieces and of equal neighbours: "a<detail>b" started in black gives
// the single piece "ab".
void appendPiece(QList<LogPiece>& pieces, QStringView text, LogColour colour)
{
    if (text.isEmpty())
        return;
    if (!pieces.isEmpty() && pieces.last().colour == colour)
        pieces.last().text += text;
    else
        pieces.append(LogPiece{text.toString(), colour});
}

} // namespace

namespace LogMarkup {

// `colour` may be null when only the existence of the name matters, and it is left untouched when
// the name is unknown.
bool colourFromName(QStringView name, LogColour* colour)
{
    for (const NamedColour& c : kColours) {
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            // Qt's case-insensitive compare folds beyond ASCII; the names must match in ASCII.
            bool ascii = true;
            // For example, the Kelvin sign U+212A folds to "k", so a name ending in it could
            // otherwise pass for "clBlack".
            for (QChar ch : name)
                ascii = ascii && ch.unicode() < 0x80;
            if (!ascii)
                return false;
            if (colour)
                *colour = c.rgb;
            return true;
        }
    }
    return false;
}

QList<LogPiece> parse(const QString& text, LogColour startColour)
{
    QList<LogPiece> pieces;
    LogColour colour = startColour;
    // `rest` is a view into `text` and shrinks from the front as tags are consumed; appendPiece()
    // copies what it keeps, so the pieces do not depend on `text` afterwards.
    QStringView rest(text);
    qsizetype from = 0; // where the search for the next tag goes on
    while (from < rest.size()) {
        const qsizetype tag = rest.indexOf(QLatin1Char('<'), from);
        if (tag < 0)
            break;
        const QStringView at = rest.mid(tag);
        LogColour next = colour;
        qsizetype tagLength = 0;
        if (at.startsWith(kDetail)) {
            next = LogColours::clBlack;
            tagLength = kDetail.size();
        } else if (at.startsWith(kNote)) {
            next = LogColours::clBlue;
            tagLength = kNote.size();
        } else if (at.startsWith(kMain)) {
            // Tags do not nest: this goes back to the colour the line started in, not to the one
            // before the last tag.
            next = startColour;
            tagLength = kMain.size();
        } else if (at.startsWith(kTagStart)) {
            // The position counts from the tag's own "<", so it also gives the tag's length: in
            // "<color clRed>" the ">" is at 12 and the length is 13. An empty name, as in "<color
            // >", matches no entry and gives black.
            const qsizetype close = at.indexOf(QLatin1Char('>'), kTagStart.size());
            // An unfinished colour tag is text, and so is every later tag: no ">" follows any of them.
            if (close < 0)
                break;
            LogColour named = LogColours::clBlack;
            next = colourFromName(at.mid(kTagStart.size(), close - kTagStart.size()), &named) ? named
                                                                                              : LogColours::clBlack;
            tagLength = close + 1;
        } else {
            // Only the search position moves; `rest` keeps the "<". In "a<b<note>c" the search
            // goes on from 2, finds the tag at 3, and "a<b" comes out whole.
            from = tag + 1; // a "<" of the text
            continue;
        }
        // The text before the tag still has the old colour, so it must be added before `colour`
        // changes.
        appendPiece(pieces, rest.left(tag), colour);
        colour = next;
        rest = rest.mid(tag + tagLength);
        from = 0;
    }
    // Takes whatever follows the last complete tag, including an unfinished colour tag that ended
    // the loop.
    appendPiece(pieces, rest, colour);
    return pieces;
}

QString plainText(const QString& text)
{
    QString plain;
    // The start colour has no effect here, as it decides only where pieces split and not which
    // characters they hold.
    for (const LogPiece& piece : parse(text, LogColours::clBlack))
        plain += piece.text;
    return plain;
}

} // namespace LogMarkup

} // namespace zr
