#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace zr {

class DeviceEngine;

// Identification that collects its answers: sends the version request and tells the model,
// firmware and IMEI the device gave within a time limit. The context's device type is set to
// "UNKNOWN" first, so a device that gives no version reply is not taken for the previous one.
// start() returns at once; finished() follows every start.
class DeviceIdentifier final : public QObject
{
    Q_OBJECT
public:
    struct Identity
    {
        int deviceType = 0; // position of the device-type list; 0 when not recognised
        QString firmware;
        QString imei;
        bool portLost = false;
        bool stopped = false; // ended by cancel()
    };

    explicit DeviceIdentifier(DeviceEngine& engine, QObject* parent = nullptr);

    void start(int timeoutMs);
    void cancel();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void finished(const zr::DeviceIdentifier::Identity& identity);

private:
    void finish();

    DeviceEngine& m_engine;
    Identity m_identity;
    QTimer m_timer;
    bool m_running = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace zr
