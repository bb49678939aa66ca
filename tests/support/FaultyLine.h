#pragma once

#include "base/Outcome.h"

#include <QByteArray>
#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class QSocketNotifier;

namespace zr::test {

// A faulty cable between the engine and a device: a pseudo-terminal whose far end the engine
// opens as its serial port, joined to the device's own port. Bytes pass both ways unchanged
// until a fault is switched on: garbage from nowhere, replies scrambled as by a wrong line speed,
// a host side that stops reading, or a hang-up at a chosen byte.
class FaultyLine final : public QObject
{
    Q_OBJECT
public:
    explicit FaultyLine(QObject* parent = nullptr);
    ~FaultyLine() override;

    // Opens the host side and the device's port (a pseudo-terminal path).
    Outcome start(const QString& devicePath);
    bool isUp() const { return m_master >= 0; }
    // The port the engine opens: a link of this line's own to the terminal. The serial port
    // locks the path it opens, and terminal numbers are reused at once by other processes.
    QString hostPath() const { return m_hostPath; }

    // Queues bytes to the host as if the device had sent them.
    void sendToHost(const QByteArray& bytes);
    // Device bytes become random bytes, one for one, as a receiver at the wrong speed sees them.
    void setWrongSpeed(bool on) { m_wrongSpeed = on; }
    // After every line end from the device, `bytes` random bytes and a CR LF reach the host.
    void setGarbageBetweenLines(qsizetype bytes) { m_garbageBetweenLines = bytes; }
    // Hangs up as soon as `count` more device bytes have reached the host.
    void hangUpAfterDeviceBytes(qint64 count) { m_hangUpAfter = m_deviceBytesToHost + count; }
    // While paused, what the host writes stays in the terminal's buffer, unread.
    void setHostReadingPaused(bool paused);
    // Both ends close at once, as when the cable is pulled.
    void hangUp();

    qint64 deviceBytesToHost() const { return m_deviceBytesToHost; }
    // Bytes queued for the host that the terminal has not taken yet.
    qint64 pendingToHost() const { return m_toHost.size(); }

    QByteArray randomBytes(qsizetype count);

Q_SIGNALS:
    void hungUp();

private:
    void readHost();
    void readDevice();
    void flushToHost();
    void flushToDevice();
    void hangUpWhenDelivered();
    void closeAll();

    int m_master = -1;
    int m_hostSlave = -1;
    int m_device = -1;
    QString m_hostPath;
    QTemporaryDir m_linkDir;
    std::unique_ptr<QSocketNotifier> m_hostRead;
    std::unique_ptr<QSocketNotifier> m_hostWrite;
    std::unique_ptr<QSocketNotifier> m_deviceRead;
    std::unique_ptr<QSocketNotifier> m_deviceWrite;
    QByteArray m_toHost;
    QByteArray m_toDevice;
    QRandomGenerator m_random{20261216};
    bool m_wrongSpeed = false;
    qsizetype m_garbageBetweenLines = 0;
    qint64 m_hangUpAfter = -1;
    qint64 m_deviceBytesToHost = 0;
    bool m_hostPaused = false;
};

} // namespace zr::test
