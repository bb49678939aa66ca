#pragma once

#include "document/Outcome.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class QIODevice;
class QSerialPort;

namespace zr {

class DeviceContext;
class LogSink;

// The single link to the tracker. It opens a serial port with the fixed line settings, or
// takes any open QIODevice in its place, and is the only way commands reach the device.
// It logs its own open and close lines; the window binds its actions to portOpened/portClosed.
class SerialLink final : public QObject
{
    Q_OBJECT
public:
    SerialLink(DeviceContext& context, LogSink& log, QObject* parent = nullptr);
    ~SerialLink() override;

    // The system's serial ports, sorted as text without regard to letter case.
    static QStringList AvailablePorts();

    void setPortName(const QString& name) { m_portName = name; }
    QString portName() const { return m_portName; }
    // Bits per second; takes effect at the next open.
    void setBaudRate(qint32 baud) { m_baudRate = baud; }
    qint32 baudRate() const { return m_baudRate; }
    void setDevPass(const QString& password) { m_devPass = password; }
    QString DevPass() const { return m_devPass; }

    // Closes an open port first, then opens the named one. On failure nothing changes and
    // the failure carries the reason for the caller to show; no log line is written.
    Outcome APortOpenExecute();
    // Puts an already open device in the port's place (tests, demo mode); not owned.
    void attachDevice(QIODevice* device, qint32 baudRate);
    // Asks a running bulk operation to stop, then closes.
    void APortCloseExecute();
    bool Connected() const;
    // The device the receiver reads from; null while closed.
    QIODevice* device() const;

    // Writes one command line (the text without its line end) and echoes it in green.
    // Does nothing while closed.
    void SendCommand(const QString& text);
    void ASendPassExecute();
    void SendWithPassword(const QString& text);

    static QString passwordCommand(const QString& password);
    LogSink& logSink() const { return m_log; }

Q_SIGNALS:
    void portOpened(qint32 baudRate);
    void portClosed();
    // Bytes are waiting in device(); the receiver reads them.
    void dataReceived();
    // The port failed for good (adapter unplugged, the other side gone); the link closes itself.
    void portLost(const QString& reason);

private:
    void closePort();
    void deviceFailed(const QString& reason);
    void wireDevice(QIODevice* device);

    DeviceContext& m_context;
    LogSink& m_log;
    QString m_portName;
    qint32 m_baudRate = 115200;
    QString m_devPass;
    std::unique_ptr<QSerialPort> m_port;
    QPointer<QIODevice> m_device;
    bool m_closing = false;
};

} // namespace zr
