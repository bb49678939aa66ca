/*
 * Runs one port as a cycle of asynchronous steps. The timer calls look(), which opens the port
 * when needed and starts the identifier; identityKnown() then waits, skips the tracker or hands
 * its identity to the round, and roundFinished() records what came of it. In station mode the
 * cycle closes through lookLater(), which is also where a pending stop is noticed; otherwise end()
 * closes the port and emits finished(). Whether a tracker gets a round depends on m_present,
 * m_presentImei and m_resultOf, which are kept between looks.
 */
#include "session/StationLoop.h"

#include "device/DeviceContext.h"
#include "device/DeviceEngine.h"
#include "device/SerialLink.h"
#include "settings/Journal.h"

#include <QDateTime>
#include <QFileInfo>

namespace zr::session {

StationLoop::StationLoop(DeviceEngine& engine, const UnitPlan& plan, const Options& options, QObject* parent)
    : QObject(parent), m_engine(engine), m_plan(plan), m_options(options), m_round(engine, plan), m_identifier(engine)
{
    // Single shot, because the outcome of a look arrives later by signal; a repeating timer would
    // look again while the identifier or a round is still using the port.
    m_poll.setSingleShot(true);
    connect(&m_poll, &QTimer::timeout, this, &StationLoop::look);
    connect(&m_identifier, &DeviceIdentifier::finished, this, &StationLoop::identityKnown);
    connect(&m_round, &UnitRound::phaseChanged, this, &StationLoop::phaseChanged);
    connect(&m_round, &UnitRound::identified, this, &StationLoop::identified);
    connect(&m_round, &UnitRound::progress, this, &StationLoop::progress);
    connect(&m_round, &UnitRound::finished, this, &StationLoop::roundFinished);
    // Kept for the message in identityKnown(); look() clears it after opening the port, so an old
    // reason is not told for a new loss.
    connect(&m_engine.link(), &SerialLink::portLost, this, [this](const QString& reason) { m_lostReason = reason; });
}

StationLoop::~StationLoop() = default;

// Only names the port in the results; the port look() opens is the one named in the engine's link.
void StationLoop::setPortName(const QString& port)
{
    m_port = port;
    m_round.setPortName(port);
}

// m_results and m_resultOf are not cleared, so a loop started again still skips the trackers it
// finished with ok.
void StationLoop::start()
{
    if (m_running)
        return;
    m_running = true;
    m_stopping = false;
    m_firstLook = true;
    m_waitSaid = false;
    m_present = false;
    // After start() has returned, so that its caller hears every signal.
    m_poll.start(0);
}

void StationLoop::stop()
{
    if (!m_running)
        return;
    m_stopping = true;
    // A round or an identification under way ends the loop later, through its own finished signal.
    // With neither running there is no result to wait for.
    if (m_round.isRunning())
        m_round.cancel(); // its result comes, then the loop ends
    else if (m_identifier.isRunning())
        m_identifier.cancel();
    else
        end();
}

void StationLoop::lookLater()
{
    if (m_stopping)
        return end();
    m_poll.start(m_options.pollMs);
}

void StationLoop::look()
{
    if (m_stopping)
        return end();
    const bool firstLook = m_firstLook;
    m_firstLook = false;
    SerialLink& link = m_engine.link();
    if (!link.isConnected()) {
        m_present = false;
        // Another process may hold the device the port's name leads to now.
        if (m_guard) {
            if (const QString refused = m_guard(); !refused.isEmpty()) {
                // A station records a refusal on its first look only, or a port that stays refused
                // would add a port-error row every pollMs. Without station mode there is just the
                // one look, so the refusal is always recorded.
                if (firstLook)
                    return portFailed(refused);
                return lookLater();
            }
        }
        const QString name = link.portName();
        // A bare name such as ttyUSB0 is looked up as /dev/ttyUSB0; a name with a slash is taken
        // as a path.
        const bool exists = QFileInfo::exists(name.contains(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name);
        if (m_options.station && !exists) {
            Q_EMIT phaseChanged(UnitPhase::WaitingForDevice);
            if (!m_waitSaid)
                Q_EMIT waiting();
            m_waitSaid = true;
            return lookLater();
        }
        if (const Outcome opened = link.openPort(); !opened) {
            if (firstLook || !m_options.station)
                return portFailed(tr("порт не открывается: %1").arg(opened.error()));
            return lookLater();
        }
        m_lostReason.clear();
    }
    // Skipped while a known tracker stays plugged in, so that repeated looks do not disturb the
    // phase shown.
    if (!m_present)
        Q_EMIT phaseChanged(UnitPhase::Identifying);
    m_identifier.start(m_plan.identifyWaitMs);
}

void StationLoop::identityKnown(const DeviceIdentifier::Identity& identity)
{
    if (m_stopping || identity.stopped)
        return end();
    const bool silent = identity.imei.isEmpty() && identity.deviceType == 0;
    if (identity.portLost || silent) {
        if (!m_options.station) {
            return portFailed(
                identity.portLost
                    ? tr("порт пропал (%1)").arg(m_lostReason.isEmpty() ? tr("причина не названа") : m_lostReason)
                    : tr("ни одно устройство не ответило на опознание"));
        }
        // Nothing there, or a tracker pulled out: the bench is waited at.
        m_present = false;
        Q_EMIT phaseChanged(UnitPhase::WaitingForDevice);
        if (!m_waitSaid)
            Q_EMIT waiting();
        m_waitSaid = true;
        return lookLater();
    }
    // A different IMEI counts as a new tracker even when no look in between found the port empty.
    if (m_options.station && m_present && identity.imei == m_presentImei)
        return lookLater(); // still plugged in
    // Set before the check for an earlier ok, so alreadyDone() is emitted once per plugging in and
    // not at every look.
    m_present = true;
    m_presentImei = identity.imei;
    m_waitSaid = false;
    if (m_options.station && !identity.imei.isEmpty() &&
        m_resultOf.value(identity.imei) == QLatin1String(UnitResults::Ok)) {
        Q_EMIT alreadyDone(identity.imei);
        return lookLater();
    }
    m_round.start(identity);
}

void StationLoop::roundFinished(const UnitResult& result)
{
    // Results other than ok are kept too, but do not block a tracker: after a mismatch, unplugging
    // it and plugging it in again gives it another round.
    if (!result.imei.isEmpty())
        m_resultOf.insert(result.imei, result.result);
    record(result);
    if (!m_options.station)
        return end();
    lookLater();
}

void StationLoop::portFailed(const QString& message)
{
    UnitResult result;
    result.port = m_port;
    result.result = QLatin1String(UnitResults::PortError);
    result.message = message;
    record(result);
    if (!m_options.station)
        return end();
    lookLater();
}

void StationLoop::record(const UnitResult& result)
{
    m_results.append(result);
    if (m_options.keepJournal) {
        JournalEntry entry;
        entry.time = QDateTime::currentDateTimeUtc();
        entry.station = m_options.stationName;
        entry.port = result.port;
        entry.imei = result.imei;
        entry.model = result.model;
        entry.firmware = result.firmware;
        entry.configFile = m_options.configFileName;
        // A result without a checksum comes from a port failure or a round that ended before
        // hashing; its row gets the checksum of the document as it is now, without unit values.
        entry.configSha256 =
            result.configSha256.isEmpty()
                ? UnitRound::sha256Of(m_plan.document ? *m_plan.document : m_engine.context().document())
                : result.configSha256;
        entry.result = result.result;
        entry.failedIds = result.failedIds;
        entry.backup = result.backup;
        entry.seconds = result.seconds;
        entry.sent = result.sent;
        Journal journal;
        Outcome written = journal.open(m_options.journal);
        if (written)
            written = journal.append(entry);
        // A journal failure does not hold back the result: unitFinished() still follows.
        if (!written)
            Q_EMIT journalFailed(result, written.error());
    }
    Q_EMIT unitFinished(result);
}

void StationLoop::end()
{
    m_poll.stop();
    if (!m_running)
        return;
    // Cleared before finished() is emitted, so that a slot may call start() again; the check above
    // keeps finished() to one per start.
    m_running = false;
    m_stopping = false;
    if (m_engine.link().isConnected())
        m_engine.link().closePort();
    Q_EMIT finished();
}

} // namespace zr::session
