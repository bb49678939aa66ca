#pragma once

#include <QPlainTextEdit>

namespace zr {

// The description field: tells the operator's own edits apart from the program filling it. It
// asks only for its least height and grows into the room the pane has, so on a short pane it
// gives way to the fields below it.
class DescriptionEdit final : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;

    bool operatorEditing() const { return m_operatorEditing; }
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool m_operatorEditing = false;
};

} // namespace zr
