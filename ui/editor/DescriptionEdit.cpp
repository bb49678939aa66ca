/*
 * Raises a flag while typed, composed or pasted text is being handled, so that a textChanged
 * handler can tell operator edits from text set by the program.
 */
#include "ui/editor/DescriptionEdit.h"

#include <utility>

namespace zr {

QSize DescriptionEdit::sizeHint() const
{
    return {QPlainTextEdit::sizeHint().width(), minimumHeight() > 0 ? minimumHeight() : minimumSizeHint().height()};
}

void DescriptionEdit::keyPressEvent(QKeyEvent* event)
{
    // The former value is restored rather than false, since a paste shortcut runs
    // insertFromMimeData inside keyPressEvent.
    const bool previous = std::exchange(m_operatorEditing, true);
    QPlainTextEdit::keyPressEvent(event);
    m_operatorEditing = previous;
}

void DescriptionEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const bool previous = std::exchange(m_operatorEditing, true);
    QPlainTextEdit::inputMethodEvent(event);
    m_operatorEditing = previous;
}

void DescriptionEdit::insertFromMimeData(const QMimeData* source)
{
    const bool previous = std::exchange(m_operatorEditing, true);
    QPlainTextEdit::insertFromMimeData(source);
    m_operatorEditing = previous;
}

} // namespace zr
