#include "device/DeviceActions.h"

#include "base/LogSink.h"
#include "device/DeviceCommands.h"
#include "device/DeviceContext.h"
#include "device/SerialLink.h"
#include "document/CommandTable.h"

namespace zr {

DeviceActions::DeviceActions(DeviceContext& context, SerialLink& link, QObject* parent)
    : QObject(parent), m_context(context), m_link(link)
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
    m_context.setTemplateOnIdentify(loadTemplate);
    Q_EMIT identificationStarted();
    m_link.sendWithPassword(DeviceCommands::getVersion());
}

void DeviceActions::runQuickCommand(const QString& action)
{
    if (const std::optional<QuickCommand> row = CommandTable::find(action))
        m_link.sendWithPassword(row->command);
}

void DeviceActions::sendCustomCommand(const QString& text)
{
    if (text.isEmpty())
        return;
    m_link.sendPassword();
    m_link.sendCommand(DeviceCommands::customCommand(text));
    Q_EMIT customCommandSent(text);
}

} // namespace zr
