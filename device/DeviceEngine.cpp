/*
 * Wires one port's parts together: bytes from the link go to the dispatcher, and what the
 * dispatcher makes of them goes on to the bulk transfer. The parts share the context, and the bulk
 * transfer learns the fate of its requests through the signals connected here.
 */
#include "device/DeviceEngine.h"

#include "device/DeviceContext.h"
#include "document/DeviceCatalogue.h"

#include <QIODevice>

namespace zr {

DeviceEngine::DeviceEngine(DeviceContext& context, LogSink& log, EngineNotifier* notifier, QObject* parent)
    : QObject(parent), m_context(context), m_link(context, log), m_dispatcher(context, log),
      m_bulk(context, m_link, m_dispatcher, log, notifier), m_retry(m_bulk, log),
      m_actions(context, m_link, m_dispatcher)
{
    connect(&m_link, &SerialLink::dataReceived, &m_dispatcher, [this] {
        // The device is fetched anew for each signal and may be null, so no pointer to it is kept
        // here.
        if (QIODevice* device = m_link.device())
            m_dispatcher.readFrom(*device);
    });
    connect(&m_dispatcher, &ResponseDispatcher::valueConfirmed, &m_bulk, &BulkTransfer::confirmationReceived);
    connect(&m_dispatcher, &ResponseDispatcher::valueRefused, &m_bulk, &BulkTransfer::refusalReceived);
    connect(&m_dispatcher, &ResponseDispatcher::idUnknown, &m_bulk, &BulkTransfer::unknownIdReceived);
    connect(&m_dispatcher, &ResponseDispatcher::linesHandled, &m_bulk, &BulkTransfer::repliesHandled);
    // Without a window, identification loads the identified model's template itself.
    m_dispatcher.setTemplateLoader(
        [this](int type) { return DeviceCatalogue::loadTemplate(type, m_context.document()).ok(); });
}

DeviceEngine::~DeviceEngine()
{
    // Closing asks a running bulk operation to stop before its parts go.
    if (m_link.isConnected())
        m_link.closePort();
}

void DeviceEngine::setPassword(const QString& password)
{
    // The link and the dispatcher each get the password; setting it on one alone would leave them
    // disagreeing.
    m_link.setPassword(password);
    m_dispatcher.setPassword(password);
}

} // namespace zr
