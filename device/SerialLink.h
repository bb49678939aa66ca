#pragma once

#include "base/Outcome.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

class QIODevice;
class QSerialPort;
class QSocketNotifier;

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
    static QStringList availablePorts();

    void setPortName(const QString& name) { m_portName = name; }
    QString portName() const { return m_portName; }
    // Bits per second; takes effect at the next open.
    void setBaudRate(qint32 baud) { m_baudRate = baud; }
    qint32 baudRate() const { return m_baudRate; }
    void setPassword(const QString& password) { m_devPass = password; }
    QString password() const { return m_devPass; }

    // Closes an open port first, then opens the named one. On failure nothing changes and
    // the failure carries the reason for the caller to show; no log line is written.
    Outcome openPort();
    // Puts an already open device in the port's place (tests, demo mode); not owned.
    void attachDevice(QIODevice* device, qint32 baudRate);
    // Asks a running operation to stop (closeRequested), then closes.
    void closePort();
    bool isConnected() const;
    // The device the receiver reads from; null while closed.
    QIODevice* device() const;

    // Writes one command line (the text without its line end) and echoes it in green.
    // Does nothing while closed.
    void sendCommand(const QString& text);
    // Writes a line end alone, not echoed. A device whose full input buffer dropped the end of
    // a line keeps that line's start until a line end comes; this one ends it there, so the next
    // command does not run into it. Does nothing while closed.
    void sendLineEnd();
    // Read moderation for pipelined exchanges: the port is not watched for holdMs from now, so
    // what arrives meanwhile gathers in the system's input queue and reaches the receiver in one
    // piece when the hold ends, the engine waking once for several reply lines instead of once
    // for each. A failing port is noticed at the latest when the hold ends. 0 ends a hold now.
    // Reading the port turns its watch back on, so a hold is asked for again after each read.
    // Only a serial port the link opened itself is held.
    void holdReads(int holdMs);
    // Hands whatever waits in the system's input queue to the receiver now, when reads have
    // been held since the last holdReads(0); the receiver has handled it when this returns.
    // A reply's deadline is judged after this, so a reply that arrived in time is not taken
    // for a missing one.
    void takeWaiting();
    void sendPassword();
    void sendWithPassword(const QString& text);

    static QString passwordCommand(const QString& password);
    LogSink& logSink() const { return m_log; }

Q_SIGNALS:
    void portOpened(qint32 baudRate);
    void portClosed();
    // closePort() was called: a running operation stops before the port goes (as on Stop).
    void closeRequested();
    // Bytes are waiting in device(); the receiver reads them.
    void dataReceived();
    // The port failed for good (adapter unplugged, the other side gone); the link closes itself.
    void portLost(const QString& reason);

private:
    void releasePort();
    void writeBytes(const QByteArray& bytes);
    void deviceFailed(const QString& reason);
    bool recoverIdleError();
    void wireDevice(QIODevice* device);
    void releaseReads();
    QSocketNotifier* readNotifier();

    DeviceContext& m_context;
    LogSink& m_log;
    QString m_portName;
    qint32 m_baudRate = 115200;
    QString m_devPass;
    std::unique_ptr<QSerialPort> m_port;
    QPointer<QIODevice> m_device;
    bool m_closing = false;
    bool m_moderated = false; // holds asked for since the last holdReads(0)
    bool m_readsHeld = false; // the port's read notifier is off for a hold
    QTimer m_holdTimer;
    QPointer<QSocketNotifier> m_readNotifier;
    // Port errors cleared as reads that found nothing, since bytes last arrived.
    static constexpr int kMaxIdleErrors = 3;
    int m_idleErrors = 0;
};

} // namespace zr
