#include "device/SerialLink.h"

#include "base/LogSink.h"
#include "device/DeviceCommands.h"
#include "device/DeviceContext.h"
#include "device/SystemPorts.h"

#include <QSerialPort>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace zr {

SerialLink::SerialLink(DeviceContext& context, LogSink& log, QObject* parent)
    : QObject(parent), m_context(context), m_log(log)
{
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_holdTimer, &QTimer::timeout, this, &SerialLink::releaseReads);
}

SerialLink::~SerialLink()
{
    if (m_device)
        disconnect(m_device, nullptr, this, nullptr);
    if (m_port)
        m_port->close();
}

QStringList SerialLink::availablePorts()
{
    return SystemPorts::names();
}

QString SerialLink::passwordCommand(const QString& password)
{
    return DeviceCommands::passwordCommand(password);
}

Outcome SerialLink::openPort()
{
    if (isConnected())
        releasePort();

    auto port = std::make_unique<QSerialPort>();
    port->setPortName(m_portName);
    port->setBaudRate(m_baudRate);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadWrite))
        return Failure{port->errorString()};
    // The modem lines stay low. A pseudo-terminal has none and refuses; that is no fault.
    port->setDataTerminalReady(false);
    port->setRequestToSend(false);
    port->clearError();
    connect(port.get(), &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        switch (error) {
        // A read or write that fails although the port reported itself ready means the line is
        // gone (an unplugged adapter, a hung-up terminal); the port would report it forever.
        // Unless it only found nothing to read (see recoverIdleError).
        case QSerialPort::ResourceError:
        case QSerialPort::ReadError:
        case QSerialPort::WriteError:
        case QSerialPort::UnknownError:
            if (recoverIdleError())
                break;
            [[fallthrough]];
        case QSerialPort::DeviceNotFoundError:
        case QSerialPort::PermissionError:
            deviceFailed(m_port ? m_port->errorString() : QString());
            break;
        default:
            break;
        }
    });
    m_port = std::move(port);
    wireDevice(m_port.get());
    m_log.write(LogChannel::Replies, LogKind::Port, tr("Порт открыт (%1)").arg(m_baudRate), true);
    Q_EMIT portOpened(m_baudRate);
    return Outcome();
}

void SerialLink::attachDevice(QIODevice* device, qint32 baudRate)
{
    if (isConnected())
        releasePort();
    if (!device || !device->isOpen())
        return;
    wireDevice(device);
    connect(device, &QIODevice::aboutToClose, this, [this] { deviceFailed(QString()); });
    connect(device, &QIODevice::readChannelFinished, this, [this] { deviceFailed(QString()); });
    m_log.write(LogChannel::Replies, LogKind::Port, tr("Порт открыт (%1)").arg(baudRate), true);
    Q_EMIT portOpened(baudRate);
}

void SerialLink::wireDevice(QIODevice* device)
{
    m_device = device;
    m_idleErrors = 0;
    connect(device, &QIODevice::readyRead, this, [this] { m_idleErrors = 0; });
    connect(device, &QIODevice::readyRead, this, &SerialLink::dataReceived);
}

void SerialLink::holdReads(int holdMs)
{
    if (holdMs <= 0) {
        m_moderated = false;
        releaseReads();
        return;
    }
    // A port that failed is left alone: it closes in the next pass of the event loop.
    if (!m_port || m_device != m_port.get() || m_closing)
        return;
    QSocketNotifier* notifier = readNotifier();
    if (!notifier)
        return;
    notifier->setEnabled(false);
    m_moderated = true;
    m_readsHeld = true;
    m_holdTimer.start(holdMs);
}

// The port is watched again: bytes that gathered meanwhile are handed over in the event loop's
// next pass, without it going to sleep.
void SerialLink::releaseReads()
{
    m_holdTimer.stop();
    if (!m_readsHeld)
        return;
    m_readsHeld = false;
    if (QSocketNotifier* notifier = readNotifier())
        notifier->setEnabled(true);
}

void SerialLink::takeWaiting()
{
    // Also just after a hold has ended: the event loop may not have looked at the port since.
    if (!m_moderated)
        return;
    releaseReads();
    if (!m_port || m_device != m_port.get())
        return;
    // The port's own wait reports a timeout as an error when nothing is waiting, so it is asked
    // only when the system says bytes are there. A read that fails in it reports the lost line.
    pollfd waiting{static_cast<int>(m_port->handle()), POLLIN, 0};
    if (::poll(&waiting, 1, 0) == 1 && (waiting.revents & POLLIN))
        m_port->waitForReadyRead(0);
}

// The port reads through a socket notifier of its own, made when it opens.
QSocketNotifier* SerialLink::readNotifier()
{
    if (!m_readNotifier && m_port) {
        const QList<QSocketNotifier*> notifiers = m_port->findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly);
        for (QSocketNotifier* notifier : notifiers) {
            if (notifier->type() == QSocketNotifier::Read && notifier->socket() == m_port->handle()) {
                m_readNotifier = notifier;
                break;
            }
        }
    }
    return m_readNotifier;
}

bool SerialLink::isConnected() const
{
    return m_device && m_device->isOpen() && !m_closing;
}

QIODevice* SerialLink::device() const
{
    return isConnected() ? m_device.data() : nullptr;
}

void SerialLink::closePort()
{
    // The same request as the Stop action: a bulk operation waiting on this port ends first.
    Q_EMIT closeRequested();
    releasePort();
}

void SerialLink::releasePort()
{
    if (!m_device)
        return;
    m_closing = true;
    QIODevice* device = m_device;
    disconnect(device, nullptr, this, nullptr);
    m_device = nullptr;
    m_holdTimer.stop();
    m_moderated = false;
    m_readsHeld = false;
    m_readNotifier = nullptr;
    if (m_port) {
        m_port->close();
        // The port may be closing from inside one of its own signals; it is freed later.
        m_port.release()->deleteLater();
    }
    m_closing = false;
    m_log.write(LogChannel::Replies, LogKind::Port, tr("Порт закрыт"), true);
    Q_EMIT portClosed();
}

// A read notification can come with nothing left to read (readiness seen before another read
// took the bytes). The port's read then returns nothing, which the port reports as an error
// decoded from whatever errno was left by an earlier call (a resource, read or unknown error)
// and, for a resource error, stops watching the port. The line is still there as long as the
// system reports no hang-up or error on it: the error is cleared and the port watched again
// (unless a hold keeps it unwatched for now). A port that keeps failing so without any bytes
// arriving in between is taken for lost after all. True when the error was cleared.
bool SerialLink::recoverIdleError()
{
    if (!m_port || m_device != m_port.get() || m_closing || m_idleErrors >= kMaxIdleErrors)
        return false;
    pollfd line{static_cast<int>(m_port->handle()), POLLIN, 0};
    int polled = -1;
    do {
        polled = ::poll(&line, 1, 0);
    } while (polled < 0 && errno == EINTR);
    if (polled < 0 || (line.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return false;
    ++m_idleErrors;
    m_port->clearError();
    if (!m_readsHeld) {
        if (QSocketNotifier* notifier = readNotifier())
            notifier->setEnabled(true);
    }
    return true;
}

void SerialLink::deviceFailed(const QString& reason)
{
    if (!m_device || m_closing)
        return;
    // Closing inside the failing device's own signal would pull it out from under its caller.
    m_closing = true;
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            m_closing = false;
            if (!m_device)
                return;
            // The port's own error text is often a leftover of an unrelated call, so the
            // operator sees a plain statement; the reason travels with portLost.
            m_log.write(LogChannel::Replies, LogKind::Error, tr("Связь с портом потеряна"), true);
            Q_EMIT m_context.connectionLost();
            Q_EMIT portLost(reason);
            closePort();
        },
        Qt::QueuedConnection);
}

void SerialLink::sendCommand(const QString& text)
{
    if (!isConnected())
        return;
    m_log.write(LogChannel::Replies, LogKind::Sent, DeviceCommands::maskedEcho(text), true);
    writeBytes(DeviceCommands::encodeLine(text));
}

void SerialLink::sendLineEnd()
{
    if (!isConnected())
        return;
    writeBytes(QByteArrayLiteral("\r\n"));
}

void SerialLink::writeBytes(const QByteArray& bytes)
{
    if (!m_port) {
        m_device->write(bytes);
        return;
    }
    // The line goes out now rather than on the port's next write notification. When nothing
    // waits in the port's own buffer, the system takes it directly: written through the port,
    // the port would also watch for room to write until its next notification, and turning
    // that watch on and off costs the event loop two extra passes for every line. Whatever the
    // system does not take, and any failure, goes through the port as before, which reports it.
    qint64 written = 0;
    if (m_port->bytesToWrite() == 0) {
        ssize_t n = -1;
        do {
            n = ::write(static_cast<int>(m_port->handle()), bytes.constData(), static_cast<size_t>(bytes.size()));
        } while (n < 0 && errno == EINTR);
        if (n > 0)
            written = n;
    }
    if (written < bytes.size()) {
        m_port->write(bytes.constData() + written, bytes.size() - written);
        m_port->flush();
    }
}

void SerialLink::sendPassword()
{
    sendCommand(DeviceCommands::passwordCommand(m_devPass));
}

void SerialLink::sendWithPassword(const QString& text)
{
    sendPassword();
    sendCommand(text);
}

} // namespace zr
