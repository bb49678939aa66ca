#include "device/DeviceIdentifier.h"

#include "device/DeviceContext.h"
#include "device/DeviceEngine.h"
#include "device/LogSink.h"
#include "document/DeviceCatalogue.h"

#include <QEventLoop>
#include <QTimer>

namespace zr {

DeviceIdentifier::DeviceIdentifier(DeviceEngine& engine, QObject* parent) : QObject(parent), m_engine(engine) {}

DeviceIdentifier::Identity DeviceIdentifier::identify(int timeoutMs)
{
    Identity identity;
    DeviceContext& context = m_engine.context();
    SerialLink& link = m_engine.link();
    if (!link.Connected()) {
        identity.portLost = true;
        return identity;
    }
    context.setDeviceType(DeviceCatalogue::kUnknown);

    QEventLoop loop;
    connect(&m_engine.dispatcher(), &ResponseDispatcher::firmwareReceived, &loop,
            [&](const QString& text) { identity.firmware = text; });
    // The identity line follows the version line: once the IMEI is in, so are the model and the
    // firmware of a device that names them (a ZR330's version reply names neither).
    connect(&m_engine.dispatcher(), &ResponseDispatcher::imeiReceived, &loop, [&](const QString& text) {
        identity.imei = text;
        loop.quit();
    });
    connect(&link, &SerialLink::portClosed, &loop, [&] {
        identity.portLost = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    m_engine.actions().AAutoConfigExecute();
    if (!identity.portLost)
        loop.exec();
    identity.deviceType = context.DeviceType();
    return identity;
}

} // namespace zr
