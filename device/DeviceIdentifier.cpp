/*
 * Runs one identification and gathers its answers into an Identity. start() connects to the
 * dispatcher and the link, arms the timer and sends the request. The IMEI, a closed port, cancel()
 * and the timeout all lead to finish(), which drops the connections and reports whatever has
 * arrived by then.
 */
#include "device/DeviceIdentifier.h"

#include "device/DeviceContext.h"
#include "device/DeviceEngine.h"
#include "document/DeviceCatalogue.h"

namespace zr {

DeviceIdentifier::DeviceIdentifier(DeviceEngine& engine, QObject* parent) : QObject(parent), m_engine(engine)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DeviceIdentifier::finish);
}

void DeviceIdentifier::start(int timeoutMs)
{
    if (m_running)
        return;
    m_running = true;
    m_identity = Identity();
    SerialLink& link = m_engine.link();
    if (!link.isConnected()) {
        m_identity.portLost = true;
        QMetaObject::invokeMethod(this, &DeviceIdentifier::finish, Qt::QueuedConnection);
        return;
    }
    m_engine.context().setDeviceType(DeviceCatalogue::kUnknown);
    // Connected before the request is sent, so no answer or port closure can slip past.
    m_connections = {
        connect(&m_engine.dispatcher(), &ResponseDispatcher::firmwareReceived, this,
                [this](const QString& text) { m_identity.firmware = text; }),
        // The identity line follows the version line: once the IMEI is in, so are the model and
        // the firmware of a device that names them (a ZR330's version reply names neither).
        connect(&m_engine.dispatcher(), &ResponseDispatcher::imeiReceived, this,
                [this](const QString& text) {
                    m_identity.imei = text;
                    // Queued, so finish() does not run inside the dispatcher's signal and
                    // disconnect from it there.
                    QMetaObject::invokeMethod(this, &DeviceIdentifier::finish, Qt::QueuedConnection);
                }),
        connect(&link, &SerialLink::portClosed, this,
                [this] {
                    m_identity.portLost = true;
                    QMetaObject::invokeMethod(this, &DeviceIdentifier::finish, Qt::QueuedConnection);
                }),
    };
    m_timer.start(timeoutMs);
    m_engine.actions().identifyDevice();
}

void DeviceIdentifier::cancel()
{
    if (!m_running)
        return;
    m_identity.stopped = true;
    QMetaObject::invokeMethod(this, &DeviceIdentifier::finish, Qt::QueuedConnection);
}

void DeviceIdentifier::finish()
{
    // Several endings can be queued for one run, such as an IMEI followed by a closed port; the
    // first reports and one that finds the run over does nothing.
    if (!m_running)
        return;
    m_running = false;
    m_timer.stop();
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    // The model has no signal connected here; it is read from the context at the end, so a timeout
    // still reports a model that was recognised without an IMEI.
    m_identity.deviceType = m_engine.context().deviceType();
    Q_EMIT finished(m_identity);
}

} // namespace zr
