/*
 * Sends one command and gathers the lines that arrive while it listens. An end comes either from
 * the timer, which calls finish() directly, or from a line, a closed port or cancel(), which go
 * through endLater(). m_ending covers the gap between that decision and the queued finish().
 */
#include "device/CommandExchange.h"

#include "device/DeviceCommands.h"
#include "device/ResponseDispatcher.h"
#include "device/SerialLink.h"
#include "document/CommandTable.h"

#include <optional>

namespace zr {

CommandExchange::CommandExchange(SerialLink& link, ResponseDispatcher& receiver, QObject* parent)
    : QObject(parent), m_link(link), m_receiver(receiver)
{
    m_allowance.setSingleShot(true);
    connect(&m_allowance, &QTimer::timeout, this, &CommandExchange::finish);
}

CommandExchange::~CommandExchange()
{
    // Done here because QObject's own destructor disconnects only after the members these slots
    // use are gone.
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
}

bool CommandExchange::startQuick(const QString& action)
{
    const std::optional<QuickCommand> row = CommandTable::find(action);
    return row && start(row->command);
}

bool CommandExchange::startCustom(const QString& text)
{
    return !text.isEmpty() && start(DeviceCommands::customCommand(text));
}

bool CommandExchange::start(const QString& command)
{
    if (m_running || !m_link.isConnected())
        return false;
    m_running = true;
    m_ending = false;
    m_outcome = Outcome();
    // Connected before anything is sent, so that no early reply or port closing is missed.
    m_connections = {
        connect(&m_receiver, &ResponseDispatcher::lineReceived, this, &CommandExchange::lineReceived),
        connect(&m_link, &SerialLink::portClosed, this,
                [this] {
                    // A port that closes after the end was decided is not recorded as part of the
                    // outcome.
                    if (!m_ending)
                        m_outcome.portClosed = true;
                    endLater();
                }),
    };
    m_link.sendPassword();
    m_link.sendCommand(command);
    m_allowance.start(m_allowanceMs);
    return true;
}

void CommandExchange::lineReceived(const QString& line, bool error)
{
    // If two lines come in one burst and the first ends the exchange, the second is not collected.
    if (m_ending)
        return;
    m_outcome.replies.append(line);
    if (error)
        ++m_outcome.errorReplies;
    if (!m_listenWhole)
        endLater();
}

void CommandExchange::cancel()
{
    if (!m_running || m_ending)
        return;
    m_outcome.stopped = true;
    endLater();
}

// The end is told once the receiver, the link or the operator's handler has returned.
void CommandExchange::endLater()
{
    if (m_ending)
        return;
    m_ending = true;
    m_allowance.stop();
    QMetaObject::invokeMethod(this, &CommandExchange::finish, Qt::QueuedConnection);
}

void CommandExchange::finish()
{
    if (!m_running)
        return;
    m_running = false;
    m_ending = false;
    m_allowance.stop();
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    // Moved to a local first, so a slot that starts the next exchange on this object does not
    // overwrite the outcome being told.
    const Outcome outcome = std::move(m_outcome);
    m_outcome = Outcome();
    Q_EMIT finished(outcome);
}

} // namespace zr
