/*
 * Implements the log view over a QTextEdit, with writes grouped into batches. The outermost
 * beginBatch stops repainting and opens an edit block; trims and appends then change the document,
 * and the matching endBatch closes the block, restores repainting and performs a scroll requested
 * meanwhile. The depth counter and the shared cursor tie these calls together, so each beginBatch
 * needs its endBatch.
 */
#include "ui/panels/RichLogView.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

namespace zr {

RichLogView::RichLogView(QWidget* parent) : QTextEdit(parent), m_cursor(document())
{
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::NoWrap);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // A log grows for hours and is trimmed as it goes; an undo history of every appended and
    // trimmed piece would grow without bound.
    document()->setUndoRedoEnabled(false);
}

int RichLogView::lineCount() const
{
    const QTextDocument* doc = document();
    int blocks = doc->blockCount();
    // A block's length includes its separator, so an empty last block has length 1 and is no line:
    // "a\nb\n" has three blocks but counts 2, as "a\nb" does. An empty document counts 0.
    if (doc->lastBlock().length() <= 1)
        --blocks;
    return blocks;
}

void RichLogView::deleteFirstLines(int count)
{
    if (count <= 0)
        return;
    QTextCursor cursor(document());
    // Block numbers start at 0, so block `count` is the first one kept; selecting up to its start
    // takes the removed lines' ends too. With no such block the whole text goes.
    const QTextBlock keep = document()->findBlockByNumber(count);
    if (keep.isValid())
        cursor.setPosition(keep.position(), QTextCursor::KeepAnchor);
    else
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void RichLogView::appendText(const QString& text, LogColour colour)
{
    if (text.isEmpty())
        return;
    QString lines = text;
    // The pair must be replaced before the lone CR, or "a\r\nb" would gain an empty line.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    QTextCharFormat format;
    format.setForeground(QColor::fromRgb(static_cast<QRgb>(colour) | 0xFF000000u));
    // Within a batch the cursor that opened the edit block stays in use, as endBatch closes the
    // block through it.
    if (m_batchDepth == 0)
        m_cursor = QTextCursor(document());
    m_cursor.movePosition(QTextCursor::End);
    m_cursor.insertText(lines, format);
}

void RichLogView::beginBatch()
{
    if (m_batchDepth++ > 0)
        return;
    // Remembered so that a view whose updates were already off stays that way after the batch.
    m_updatesWereEnabled = updatesEnabled();
    setUpdatesEnabled(false);
    m_cursor = QTextCursor(document());
    m_cursor.beginEditBlock();
}

void RichLogView::endBatch()
{
    // An unmatched call is ignored, so the depth never goes below zero.
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return;
    m_cursor.endEditBlock();
    setUpdatesEnabled(m_updatesWereEnabled);
    if (m_scrollPending) {
        // The depth is already 0 here, so this call scrolls instead of setting the flag again.
        m_scrollPending = false;
        scrollToEnd();
    }
}

void RichLogView::clearSelection()
{
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        cursor.clearSelection();
        // textCursor() returns a copy; the view changes only when it is set back.
        setTextCursor(cursor);
    }
}

void RichLogView::scrollToEnd()
{
    // Inside an edit block the layout lags behind the text; scroll once the block is closed.
    if (m_batchDepth > 0) {
        m_scrollPending = true;
        return;
    }
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    setTextCursor(end);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

LogColour RichLogView::colourAt(int position) const
{
    QTextCursor cursor(document());
    cursor.setPosition(position);
    // charFormat() describes the character before the cursor, so the cursor steps past the one
    // asked about.
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    return static_cast<LogColour>(cursor.charFormat().foreground().color().rgb() & 0xFFFFFFu);
}

} // namespace zr
