/*
 * Sends a version request with the context marked identity-only and waits for the IMEI, a closed
 * port, cancel() or the timeout. All of them end in finish(), which removes the mark and the
 * connections before it reports.
 */
#include "device/ImeiQuery.h"

#include "device/DeviceCommands.h"
#include "device/DeviceContext.h"
#include "device/DeviceEngine.h"

namespace zr {

ImeiQuery::ImeiQuery(DeviceEngine& engine, QObject* parent) : QObject(parent), m_engine(engine)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ImeiQuery::finish);
}

ImeiQuery::~ImeiQuery()
{
    // The context is not owned here, so the mark would outlast a query destroyed midway.
    if (m_running)
        m_engine.context().setIdentityOnly(false);
}

void ImeiQuery::start(int waitMs)
{
    if (m_running)
        return;
    m_running = true;
    m_imei.clear();
    SerialLink& link = m_engine.link();
    if (!link.isConnected()) {
        finishLater();
        return;
    }
    // Must precede the request, since it governs how the reply is treated.
    m_engine.context().setIdentityOnly(true);
    m_connections = {
        connect(&m_engine.dispatcher(), &ResponseDispatcher::imeiReceived, this,
                [this](const QString& imei) {
                    m_imei = imei;
                    finishLater();
                }),
        connect(&link, &SerialLink::portClosed, this, &ImeiQuery::finishLater),
    };
    m_timer.start(waitMs);
    link.sendWithPassword(DeviceCommands::getVersion());
}

void ImeiQuery::cancel()
{
    if (!m_running)
        return;
    // Drops an IMEI that arrived just before, so a cancelled query reports an empty one.
    m_imei.clear();
    finishLater();
}

void ImeiQuery::finishLater()
{
    // Not from inside the receiver's or the port's own signal.
    QMetaObject::invokeMethod(this, &ImeiQuery::finish, Qt::QueuedConnection);
}

void ImeiQuery::finish()
{
    if (!m_running)
        return;
    m_running = false;
    m_timer.stop();
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    // Cleared before the signal, so a slot on finished() can begin an ordinary identification.
    m_engine.context().setIdentityOnly(false);
    Q_EMIT finished(m_imei);
}

} // namespace zr
