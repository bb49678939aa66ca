// Any text through the colour markup parser. Input: byte 0 picks the start colour and whether
// the rest is read as UTF-8 or as windows-1251 (every byte a character, as device lines are).
//
// Properties: the pieces are never empty and no two neighbours share a colour; their texts
// joined are plainText(); a text without a tag ("<color ", "<detail>", "<note>", "<main>") is one
// piece of the start colour; a tag never survives into the plain text unless it is unfinished;
// and the result matches a plain reference scan.

#include "base/Cp1251.h"
#include "base/LogMarkup.h"
#include "fuzz/FuzzSupport.h"

#include <QList>
#include <cstddef>
#include <cstdint>

using namespace zr;

namespace {

const QLatin1String kTag("<color ");
const QLatin1String kDetail("<detail>");
const QLatin1String kNote("<note>");
const QLatin1String kMain("<main>");

bool hasTag(const QString& text)
{
    return text.contains(kTag) || text.contains(kDetail) || text.contains(kNote) || text.contains(kMain);
}

QList<LogPiece> referenceParse(const QString& text, LogColour start)
{
    QList<LogPiece> out;
    auto add = [&out](const QString& piece, LogColour colour) {
        if (piece.isEmpty())
            return;
        if (!out.isEmpty() && out.last().colour == colour)
            out.last().text += piece;
        else
            out.append(LogPiece{piece, colour});
    };
    LogColour colour = start;
    qsizetype at = 0;
    for (;;) {
        // The earliest tag of any kind.
        struct Found
        {
            qsizetype at;
            int kind; // 0 colour, 1 detail, 2 note, 3 main
        };
        Found first{-1, -1};
        const QLatin1String tags[] = {kTag, kDetail, kNote, kMain};
        for (int kind = 0; kind < 4; ++kind) {
            const qsizetype found = text.indexOf(tags[kind], at);
            if (found >= 0 && (first.at < 0 || found < first.at))
                first = Found{found, kind};
        }
        if (first.kind > 0) {
            add(text.mid(at, first.at - at), colour);
            colour = first.kind == 1 ? LogColours::clBlack : first.kind == 2 ? LogColours::clBlue : start;
            at = first.at + tags[first.kind].size();
            continue;
        }
        const qsizetype tag = first.at;
        const qsizetype close = tag < 0 ? -1 : text.indexOf(QLatin1Char('>'), tag + kTag.size());
        if (close < 0) {
            add(text.mid(at), colour);
            return out;
        }
        add(text.mid(at, tag - at), colour);
        LogColour named = 0;
        const QString name = text.mid(tag + kTag.size(), close - tag - kTag.size());
        colour = LogMarkup::colourFromName(name, &named) ? named : LogColours::clBlack;
        at = close + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const LogColour kStarts[] = {LogColours::clBlack, LogColours::clRed, LogColours::clGreen,
                                        LogColours::clBlue};
    const LogColour start = kStarts[data[0] & 3];
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const QString text = (data[0] & 4) ? Cp1251::decode(bytes) : QString::fromUtf8(bytes);

    const QList<LogPiece> pieces = LogMarkup::parse(text, start);
    QString joined;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        fuzz::check(!pieces.at(i).text.isEmpty(), "no piece is empty");
        fuzz::check(i == 0 || pieces.at(i - 1).colour != pieces.at(i).colour, "neighbours differ in colour");
        joined += pieces.at(i).text;
    }
    fuzz::check(joined == LogMarkup::plainText(text), "the pieces join into the plain text");
    fuzz::check(joined.size() <= text.size(), "tags only ever shorten the text");
    if (!hasTag(text)) {
        fuzz::check(joined == text, "text without tags is kept whole");
        fuzz::check(pieces.isEmpty() || pieces.size() == 1, "text without tags is one piece");
        fuzz::check(pieces.isEmpty() || pieces.first().colour == start, "text without tags keeps the start colour");
    }
    fuzz::check(pieces == referenceParse(text, start), "the parser agrees with the reference scan", text);
    return 0;
}
