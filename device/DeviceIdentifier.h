#pragma once

#include <QObject>
#include <QString>

namespace zr {

class DeviceEngine;

// Identification that waits for its answers: sends the version request and returns the model,
// firmware and IMEI the device told within a time limit. The context's device type is set to
// "UNKNOWN" first, so a device that gives no version reply is not taken for the previous one.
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
    };

    explicit DeviceIdentifier(DeviceEngine& engine, QObject* parent = nullptr);

    Identity identify(int timeoutMs);

private:
    DeviceEngine& m_engine;
};

} // namespace zr
