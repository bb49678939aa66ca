#pragma once

#include "device/ImeiQuery.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace zr {

class DeviceEngine;
class OperatorPrompts;

// Sends the quick commands of the window's command column. A command the command table marks as
// not to be undone is sent only after the operator confirmed it, in a question that names the
// IMEI the device on the port gives just then; the question can be turned off in the settings.
class QuickCommandRunner final : public QObject
{
    Q_OBJECT
public:
    QuickCommandRunner(DeviceEngine& engine, OperatorPrompts& prompts, QWidget* dialogParent,
                       QObject* parent = nullptr);

    void setConfirmation(bool on) { m_confirm = on; }
    bool confirmation() const { return m_confirm; }

    // Runs the quick command of the named action ("AGetStatus").
    void run(const QString& action);

private:
    void imeiKnown(const QString& imei);

    DeviceEngine& m_engine;
    OperatorPrompts& m_prompts;
    QPointer<QWidget> m_dialogParent;
    ImeiQuery m_imei;
    QString m_waiting; // the action whose question waits for the IMEI
    bool m_confirm = true;
};

} // namespace zr
