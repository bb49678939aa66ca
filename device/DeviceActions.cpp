/*
 * Sends one-shot requests over the link and leaves the replies to the receiver. Identification
 * writes to the link directly, after noting in the context whether a template is wanted. Quick and
 * custom commands each get a CommandExchange, whose lifetime keep() settles.
 */
#include "device/DeviceActions.h"

#include "base/LogSink.h"
#include "device/CommandExchange.h"
#include "device/DeviceCommands.h"
#include "device/DeviceContext.h"
#include "device/SerialLink.h"

namespace zr {

DeviceActions::DeviceActions(DeviceContext& context, SerialLink& link, ResponseDispatcher& receiver, QObject* parent)
    : QObject(parent), m_context(context), m_link(link), m_receiver(receiver)
{
}

void DeviceActions::identifyDevice()
{
    identify(false);
}

void DeviceActions::identifyAndLoadTemplate()
{
    identify(true);
}

void DeviceActions::identify(bool loadTemplate)
{
    if (!m_link.isConnected()) {
        m_link.logSink().write(LogChannel::Replies, LogKind::Error, tr("Откройте порт!!!"), true);
        return;
    }
    // Set before the request goes out, and in both cases, so a plain identification also withdraws
    // a template request that an earlier, unanswered one left behind.
    m_context.setTemplateOnIdentify(loadTemplate);
    Q_EMIT identificationStarted();
    m_link.sendWithPassword(DeviceCommands::getVersion());
}

CommandExchange* DeviceActions::runQuickCommand(const QString& action)
{
    auto* exchange = new CommandExchange(m_link, m_receiver, this);
    return keep(exchange, exchange->startQuick(action));
}

CommandExchange* DeviceActions::sendCustomCommand(const QString& text)
{
    if (text.isEmpty())
        return nullptr;
    auto* exchange = new CommandExchange(m_link, m_receiver, this);
    const bool started = exchange->startCustom(text);
    // Emitted whether or not the exchange started.
    Q_EMIT customCommandSent(text);
    return keep(exchange, started);
}

// An exchange that went out lives until it has finished; one that sent nothing goes at once.
CommandExchange* DeviceActions::keep(CommandExchange* exchange, bool started)
{
    if (!started) {
        delete exchange;
        return nullptr;
    }
    // deleteLater() waits for the event loop, so the exchange is not destroyed inside its own
    // signal.
    connect(exchange, &CommandExchange::finished, exchange, &QObject::deleteLater);
    return exchange;
}

} // namespace zr
