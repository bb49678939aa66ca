#include "ui/panels/LogView.h"

namespace zr {

void appendToLog(LogView& view, const QString& text, bool endLine, LogColour startColour)
{
    const QList<LogPiece> pieces = LogMarkup::parse(endLine ? text + QLatin1String("\r\n") : text, startColour);
    view.beginBatch();
    // Checked once per call, before appending: a view of exactly the limit is left alone.
    if (view.lineCount() > kLogViewMaxLines)
        view.deleteFirstLines(kLogViewTrimLines);
    for (const LogPiece& piece : pieces)
        view.appendText(piece.text, piece.colour);
    view.clearSelection();
    view.scrollToEnd();
    view.endBatch();
}

void LogViewSink::write(LogChannel channel, LogKind kind, const QString& text, bool endLine)
{
    LogView* view = channel == LogChannel::General ? m_general : m_replies;
    if (view)
        zr::appendToLog(*view, text, endLine, LogMarkup::colourOf(kind));
}

} // namespace zr
