#pragma once

#include <QPlainTextEdit>

namespace zr {

// The description field: tells the operator's own edits apart from the program filling it.
class DescriptionEdit final : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;

    bool operatorEditing() const { return m_operatorEditing; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool m_operatorEditing = false;
};

} // namespace zr
