/*
 * Keeps each log call as a record and rebuilds a channel's view from them: pieces() parses the
 * markup, plainText() joins the pieces and lines() splits that text.
 */
#include "support/RecordingLogSink.h"

namespace zr {

void RecordingLogSink::write(LogChannel channel, LogKind kind, const QString& text, bool endLine)
{
    records.append(LogRecord{channel, text, endLine, LogMarkup::colourOf(kind), kind});
}

QList<LogRecord> RecordingLogSink::recordsOf(LogChannel channel) const
{
    QList<LogRecord> out;
    for (const LogRecord& r : records) {
        if (r.channel == channel)
            out.append(r);
    }
    return out;
}

QList<LogPiece> RecordingLogSink::pieces(LogChannel channel) const
{
    QList<LogPiece> out;
    for (const LogRecord& r : records) {
        if (r.channel != channel)
            continue;
        // The line end is added before parsing, so it takes the colour in force there; each record
        // starts from its own colour.
        for (const LogPiece& p : LogMarkup::parse(r.endLine ? r.text + QLatin1String("\r\n") : r.text, r.startColour)) {
            // Merging also crosses records: two calls in one colour give one piece.
            if (!out.isEmpty() && out.last().colour == p.colour)
                out.last().text += p.text;
            else
                out.append(p);
        }
    }
    return out;
}

QString RecordingLogSink::plainText(LogChannel channel) const
{
    QString text;
    for (const LogPiece& p : pieces(channel))
        text += p.text;
    return text;
}

QStringList RecordingLogSink::lines(LogChannel channel) const
{
    QStringList out = plainText(channel).split(QLatin1String("\r\n"));
    // "a\r\nb\r\n" splits into a, b and an empty tail, which is dropped; an empty channel gives an
    // empty list.
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

} // namespace zr
