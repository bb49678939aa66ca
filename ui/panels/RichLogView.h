#pragma once

#include "ui/panels/LogView.h"

#include <QTextCursor>
#include <QTextEdit>

namespace zr {

// One of the window's two log views: the log writer's view over a QTextEdit. A whole LogWrite
// call is one edit block with repainting off, so the view lays out and repaints once per call.
class RichLogView final : public QTextEdit, public LogView
{
    Q_OBJECT
public:
    explicit RichLogView(QWidget* parent = nullptr);

    int lineCount() const override;
    void deleteFirstLines(int count) override;
    // CR LF, a lone CR and a lone LF each end one line.
    void appendText(const QString& text, LogColour colour) override;
    void beginBatch() override;
    void endBatch() override;
    void clearSelection() override;
    void scrollToEnd() override;

    // The colour of the character at a position of the plain text (for checks and the tests).
    LogColour colourAt(int position) const;

private:
    QTextCursor m_cursor;
    int m_batchDepth = 0;
    bool m_updatesWereEnabled = true;
    bool m_scrollPending = false;
};

} // namespace zr
