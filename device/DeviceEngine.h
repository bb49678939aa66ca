#pragma once

#include "device/BulkTransfer.h"
#include "device/DeviceActions.h"
#include "device/ResponseDispatcher.h"
#include "device/SerialLink.h"
#include "device/UnansweredRetry.h"

#include <QObject>

namespace zr {

class DeviceContext;
class EngineNotifier;
class LineRecorder;
class LogSink;

// One tracker's engine: the link, the receiver, the bulk transfer and the one-shot actions,
// wired together on one context. The window, the command line, the tests and the benchmarks
// all create one of these; several may live in one process, one per port.
class DeviceEngine final : public QObject
{
    Q_OBJECT
public:
    DeviceEngine(DeviceContext& context, LogSink& log, EngineNotifier* notifier = nullptr, QObject* parent = nullptr);
    ~DeviceEngine() override;

    DeviceContext& context() { return m_context; }
    SerialLink& link() { return m_link; }
    ResponseDispatcher& dispatcher() { return m_dispatcher; }
    BulkTransfer& bulk() { return m_bulk; }
    DeviceActions& actions() { return m_actions; }
    // Unanswered ids asked again at the end of every read and write (none by default).
    UnansweredRetry& retry() { return m_retry; }

    // The device password, for the commands and for masking it in the logs.
    void setPassword(const QString& password);
    void setLineRecorder(LineRecorder* recorder) { m_dispatcher.setLogFile(recorder); }

private:
    DeviceContext& m_context;
    // Declared in the order of their dependencies, so they go in the reverse one.
    SerialLink m_link;
    ResponseDispatcher m_dispatcher;
    BulkTransfer m_bulk;
    UnansweredRetry m_retry;
    DeviceActions m_actions;
};

} // namespace zr
