#include "device/DeviceActions.h"

#include "device/DeviceCommands.h"
#include "device/DeviceContext.h"
#include "device/LogSink.h"
#include "device/SerialLink.h"

namespace zr {

DeviceActions::DeviceActions(DeviceContext& context, SerialLink& link, QObject* parent)
    : QObject(parent), m_context(context), m_link(link)
{
}

QString DeviceActions::commandText(QuickCommand command)
{
    switch (command) {
    case QuickCommand::GetStatus:
        return DeviceCommands::GetStatus();
    case QuickCommand::GetGPS:
        return DeviceCommands::GetGps();
    case QuickCommand::GetIO:
        return DeviceCommands::GetIo();
    case QuickCommand::Send10s:
        return DeviceCommands::SetPeriod10s();
    case QuickCommand::Send600s:
        return DeviceCommands::SetPeriod600s();
    case QuickCommand::Deleterecords:
        return DeviceCommands::DeleteRecords();
    case QuickCommand::CPUReset1:
        return DeviceCommands::CpuReset();
    case QuickCommand::GetFuel:
        return DeviceCommands::GetFuel();
    case QuickCommand::SetDebug:
        return DeviceCommands::SetDebug();
    }
    return {};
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
        m_link.logSink().LogWrite(LogChannel::Replies, tr("Откройте порт!!!"), true, LogColours::clRed);
        return;
    }
    m_context.TemplateOnIdentify = loadTemplate;
    Q_EMIT identificationStarted();
    m_link.SendWithPassword(DeviceCommands::GetVersion());
}

void DeviceActions::runQuickCommand(QuickCommand command)
{
    m_link.SendWithPassword(commandText(command));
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
