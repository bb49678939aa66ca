#pragma once

#include <QObject>
#include <QString>

namespace zr {

class DeviceContext;
class SerialLink;

// The one-shot device operations: identification, the nine quick commands and the custom
// command. They send and return; the receiver handles whatever the device answers.
class DeviceActions final : public QObject
{
    Q_OBJECT
public:
    enum class QuickCommand
    {
        GetStatus,
        GetGPS,
        GetIO,
        Send10s,
        Send600s,
        Deleterecords,
        CPUReset1,
        GetFuel,
        SetDebug,
    };

    DeviceActions(DeviceContext& context, SerialLink& link, QObject* parent = nullptr);

    static QString commandText(QuickCommand command);

    // Identification; the second also loads the identified model's template.
    void AAutoConfigExecute();
    void AAutoConfigDefExecute();

    void runQuickCommand(QuickCommand command);
    void AGetStatusExecute() { runQuickCommand(QuickCommand::GetStatus); }
    void AGetGPSExecute() { runQuickCommand(QuickCommand::GetGPS); }
    void AGetIOExecute() { runQuickCommand(QuickCommand::GetIO); }
    void ASend10sExecute() { runQuickCommand(QuickCommand::Send10s); }
    void ASend600sExecute() { runQuickCommand(QuickCommand::Send600s); }
    void ADeleterecordsExecute() { runQuickCommand(QuickCommand::Deleterecords); }
    void ACPUReset1Execute() { runQuickCommand(QuickCommand::CPUReset1); }
    void AGetFuelExecute() { runQuickCommand(QuickCommand::GetFuel); }
    void ASetDebugExecute() { runQuickCommand(QuickCommand::SetDebug); }

    // The box's text as typed (not trimmed); an empty text sends nothing.
    void ASendCustomCommandExecute(const QString& text);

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
