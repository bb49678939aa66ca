#pragma once

#include <QObject>
#include <QString>

namespace zr {

class DeviceContext;
class SerialLink;

// The one-shot device operations: identification, the quick commands and the custom
// command. They send and return; the receiver handles whatever the device answers.
class DeviceActions final : public QObject
{
    Q_OBJECT
public:
    DeviceActions(DeviceContext& context, SerialLink& link, QObject* parent = nullptr);

    // Identification; the second also loads the identified model's template.
    void identifyDevice();
    void identifyAndLoadTemplate();

    // The quick command of the command table's row for this action ("AGetStatus"); an action
    // the table does not hold sends nothing.
    void runQuickCommand(const QString& action);

    // The box's text as typed (not trimmed); an empty text sends nothing.
    void sendCustomCommand(const QString& text);

Q_SIGNALS:
    // An identification went out: the window empties its firmware and IMEI fields.
    void identificationStarted();
    // A custom command went out; its text enters the command history.
    void customCommandSent(const QString& text);

private:
    void identify(bool loadTemplate);

    DeviceContext& m_context;
    SerialLink& m_link;
};

} // namespace zr
