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

void DeviceActions::AAutoConfigExecute()
{
    identify(false);
}

void DeviceActions::AAutoConfigDefExecute()
{
    identify(true);
}

void DeviceActions::identify(bool loadTemplate)
{
    if (!m_link.Connected()) {
        m_link.logSink().write(LogChannel::Replies, LogKind::Error, tr("Откройте порт!!!"), true);
        return;
    }
    m_context.TemplateOnIdentify = loadTemplate;
    Q_EMIT identificationStarted();
    m_link.SendWithPassword(DeviceCommands::GetVersion());
}

void DeviceActions::runQuickCommand(const QString& action)
{
    if (const std::optional<QuickCommand> row = CommandTable::find(action))
        m_link.SendWithPassword(row->command);
}

void DeviceActions::ASendCustomCommandExecute(const QString& text)
{
    if (text.isEmpty())
        return;
    m_link.ASendPassExecute();
    m_link.SendCommand(DeviceCommands::CustomCommand(text));
    Q_EMIT customCommandSent(text);
}

} // namespace zr
