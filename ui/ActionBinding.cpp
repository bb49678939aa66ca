#include "ui/ActionBinding.h"

#include <QAbstractButton>
#include <QAction>
#include <QPointer>

namespace zr {

void bindButtonToAction(QAbstractButton* button, QAction* action, const QString& caption)
{
    QPointer<QAbstractButton> target(button);
    auto sync = [target, action, caption]() {
        if (!target)
            return;
        target->setText(caption.isEmpty() ? action->text() : caption);
        // An action without a hint reports its caption as the tool tip; a button shows no hint then.
        target->setToolTip(action->toolTip() == action->text() ? QString() : action->toolTip());
        target->setEnabled(action->isEnabled());
        // Hidden buttons keep their place, so a progress bar can stand exactly where the button was.
        QSizePolicy policy = target->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        target->setSizePolicy(policy);
        target->setVisible(action->isVisible());
    };
    sync();
    QObject::connect(action, &QAction::changed, button, sync);
    QObject::connect(button, &QAbstractButton::clicked, action, [action]() { action->trigger(); });
}

} // namespace zr
