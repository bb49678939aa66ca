#pragma once

#include <QObject>

class QWidget;

namespace zr {

// Keeps the mouse wheel from changing a value by accident: over a list or a spin box that does
// not have the focus the wheel scrolls whatever holds it (the panel), and such a control takes
// the focus by click or Tab only, not by the wheel. Once focused, the wheel works as usual.
class WheelGuard final : public QObject
{
    Q_OBJECT
public:
    // Guards every list and spin box within root (root included), now present.
    static void guard(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace zr
