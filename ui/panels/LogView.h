#pragma once

#include "base/LogMarkup.h"
#include "base/LogSink.h"

#include <QString>

namespace zr {

// The few things the log writer needs from a rich text view. The window implements it over a
// QTextEdit; tests over a string. Appended text may contain CR LF line ends.
class LogView
{
public:
    virtual ~LogView() = default;

    // Lines as the view counts them: complete lines plus an unfinished last one.
    virtual int lineCount() const = 0;
    virtual void deleteFirstLines(int count) = 0;
    // Appends at the very end; exactly the appended characters get `colour`.
    virtual void appendText(const QString& text, LogColour colour) = 0;
    virtual void beginBatch() {}
    virtual void endBatch() {}
    virtual void clearSelection() {}
    virtual void scrollToEnd() {}
};

inline constexpr int kLogViewMaxLines = 2000;
inline constexpr int kLogViewTrimLines = 401;

// Appends `text` with its colour markup to the view in one batch. With `endLine` the CR LF joins
// the last piece and takes its colour. A view holding more than kLogViewMaxLines lines first
// loses its oldest kLogViewTrimLines lines, so it never grows without bound.
void appendToLog(LogView& view, const QString& text, bool endLine, LogColour startColour);

// The engine's log sink over the window's two views.
class LogViewSink final : public LogSink
{
public:
    LogViewSink(LogView* general, LogView* replies) : m_general(general), m_replies(replies) {}

    void write(LogChannel channel, LogKind kind, const QString& text, bool endLine) override;

private:
    LogView* m_general;
    LogView* m_replies;
};

} // namespace zr
