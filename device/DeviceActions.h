#pragma once

#include <QObject>
#include <QString>

namespace zr {

class CommandExchange;
class DeviceContext;
class ResponseDispatcher;
class SerialLink;

// The one-shot device operations: identification, the quick commands and the custom
// command. They send and return; the receiver handles whatever the device answers. A command
// runs as a CommandExchange that these actions own until it has finished.
class DeviceActions final : public QObject
{
    Q_OBJECT
public:
    DeviceActions(DeviceContext& context, SerialLink& link, ResponseDispatcher& receiver, QObject* parent = nullptr);

    // Identification; the second also loads the identified model's template.
    void identifyDevice();
    void identifyAndLoadTemplate();

    // The quick command of the command table's row for this action ("AGetStatus"); an action
    // the table does not hold, or a closed port, sends nothing. The running exchange, for a
    // caller that wants its finished(); null when nothing went out.
    CommandExchange* runQuickCommand(const QString& action);

    // The box's text as typed (not trimmed); an empty text sends nothing. A text that is not
    // empty enters the command history also when the port is closed.
    CommandExchange* sendCustomCommand(const QString& text);

Q_SIGNALS:
    // An identification went out: the window empties its firmware and IMEI fields.
    void identificationStarted();
    // A custom command went out; its text enters the command history.
    void customCommandSent(const QString& text);

private:
    void identify(bool loadTemplate);
    CommandExchange* keep(CommandExchange* exchange, bool started);

    DeviceContext& m_context;
    SerialLink& m_link;
    ResponseDispatcher& m_receiver;
};

} // namespace zr
