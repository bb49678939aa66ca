/*
 * Sends a quick command at once, or parks its name in m_waiting while the device is asked for its
 * IMEI. The end of that query leads to imeiKnown(), which puts the question to the operator and
 * sends the command on a Yes.
 */
#include "ui/mainwindow/QuickCommandRunner.h"

#include "device/DeviceActions.h"
#include "device/DeviceEngine.h"
#include "device/SerialLink.h"
#include "document/CommandTable.h"
#include "ui/OperatorPrompts.h"

#include <QWidget>

namespace zr {

QuickCommandRunner::QuickCommandRunner(DeviceEngine& engine, OperatorPrompts& prompts, QWidget* dialogParent,
                                       QObject* parent)
    : QObject(parent), m_engine(engine), m_prompts(prompts), m_dialogParent(dialogParent), m_imei(engine)
{
    connect(&m_imei, &ImeiQuery::finished, this, &QuickCommandRunner::imeiKnown);
}

void QuickCommandRunner::run(const QString& action)
{
    const std::optional<QuickCommand> row = CommandTable::find(action);
    if (!row)
        return;
    if (!m_confirm || !row->needsConfirmation) {
        m_engine.actions().runQuickCommand(action);
        return;
    }
    // One question at a time; a second click while the device is asked is the same wish.
    if (m_imei.isRunning())
        return;
    m_waiting = action;
    m_imei.start();
}

// An empty imei means the device gave none; the operator is still asked, with a text that says so.
void QuickCommandRunner::imeiKnown(const QString& imei)
{
    const QString action = m_waiting;
    // Taken out first, so no name stays parked whichever way the handler returns.
    m_waiting.clear();
    // Just the name was kept during the query, so the row is looked up again for its caption.
    const std::optional<QuickCommand> row = CommandTable::find(action);
    // A port closed meanwhile has no device to send to: nothing to ask.
    if (!row || !m_engine.link().isConnected())
        return;
    const QString text =
        imei.isEmpty()
            ? tr("Устройство не назвало свой IMEI. Отправить ему команду «%1»? Её действие нельзя отменить.")
                  .arg(row->caption)
            : tr("Отправить команду «%1» устройству с IMEI %2? Её действие нельзя отменить.").arg(row->caption, imei);
    if (m_prompts.question(m_dialogParent, text, false) != OperatorPrompts::Answer::Yes)
        return;
    m_engine.actions().runQuickCommand(action);
}

} // namespace zr
