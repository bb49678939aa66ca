/*
 * Counts nested holds over a set of controls: the first one records the enabled state of each
 * control still alive and disables it, and the end of the last one puts the recorded states back.
 */
#include "ui/mainwindow/DocumentHold.h"

#include <QVariant>

namespace zr {

void DocumentHold::setControls(const QList<QObject*>& controls)
{
    m_controls.clear();
    for (QObject* control : controls)
        m_controls.append(control);
}

DocumentHold::Guard DocumentHold::hold()
{
    if (m_depth++ == 0) {
        m_states.clear();
        for (const QPointer<QObject>& control : std::as_const(m_controls))
            if (control) {
                m_states.append({control, control->property("enabled").toBool()});
                control->setProperty("enabled", false);
            }
    }
    return Guard(this);
}

void DocumentHold::end()
{
    // With no hold open the call is ignored, so the depth cannot go below zero.
    if (m_depth == 0 || --m_depth > 0)
        return;
    for (const auto& [control, enabled] : std::as_const(m_states))
        if (control)
            control->setProperty("enabled", enabled);
    m_states.clear();
}

} // namespace zr
