/*
 * Takes one device from identification to a single UnitResult. Both start() methods reset the
 * state in begin() and meet in identityKnown(), which makes the checks that need no write, puts
 * the unit's values into the document and starts the checked write. writeFinished() takes those
 * values out again and turns the write's outcome into a result, and finish() is the one way out
 * for every path. The document is therefore changed only between identityKnown() and
 * writeFinished(), and must not be used for another unit meanwhile.
 */
#include "session/UnitRound.h"

#include "device/BulkTransfer.h"
#include "device/DeviceContext.h"
#include "device/DeviceEngine.h"
#include "device/SerialLink.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileWriter.h"
#include "document/DeviceCatalogue.h"
#include "session/UnitValues.h"

#include <QCryptographicHash>
#include <QTimer>

namespace zr::session {

// Compares root element names without regard to case and returns the first match. The search
// starts at 1 because position 0 stands for no model.
int modelPositionOf(const ConfigDocument& document)
{
    const ConfigElement* root = document.rootElement();
    if (!root)
        return DeviceCatalogue::kUnknown;
    for (int position = 1; position < DeviceCatalogue::count(); ++position) {
        const DeviceModel* model = DeviceCatalogue::model(position);
        if (model && model->rootName.compare(root->name(), Qt::CaseInsensitive) == 0)
            return position;
    }
    return DeviceCatalogue::kUnknown;
}

// Also used on the device type an identification gives: device types and catalogue positions share
// one numbering, which lets identityKnown() compare them directly.
QString modelNameOf(int position)
{
    const DeviceModel* model = position > DeviceCatalogue::kUnknown ? DeviceCatalogue::model(position) : nullptr;
    return model ? model->modelName : QString();
}

UnitRound::UnitRound(DeviceEngine& engine, const UnitPlan& plan, QObject* parent)
    : QObject(parent), m_engine(engine), m_plan(plan), m_identifier(engine), m_write(engine)
{
    connect(&m_identifier, &DeviceIdentifier::finished, this, [this](const DeviceIdentifier::Identity& identity) {
        // An identification result that comes outside the identifying phase of a running round is
        // dropped, so it cannot start a second write.
        if (m_running && m_phase == UnitPhase::Identifying)
            identityKnown(identity);
    });
    connect(&m_write, &CheckedWrite::finished, this, &UnitRound::writeFinished);
}

UnitRound::~UnitRound()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
}

ConfigDocument& UnitRound::document() const
{
    return m_plan.document ? *m_plan.document : m_engine.context().document();
}

// Hashes the bytes the writer produces at the moment of the call, so unit values count while they
// are applied. Returns an empty string when the document cannot be written out.
QString UnitRound::sha256Of(const ConfigDocument& document)
{
    const Result<QByteArray> bytes = ConfigFileWriter::toBytes(document);
    if (!bytes)
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(bytes.value(), QCryptographicHash::Sha256).toHex());
}

void UnitRound::setPhase(UnitPhase phase)
{
    // Slots hear changes only: identityKnown() may set BackingUp before the bulk transfer reports
    // its read, and the second call is silent.
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged(phase);
}

// The flags are reset before the phase is announced; the other way round, a cancel() from a slot
// of phaseChanged() would be wiped out.
void UnitRound::begin()
{
    m_result = UnitResult();
    m_result.port = m_port;
    m_running = true;
    m_cancelled = false;
    m_lost = false;
    m_clock.start();
    // A loss is this round's from here on; the link says it once.
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_connections.append(connect(&m_engine.link(), &SerialLink::portLost, this, [this](const QString& reason) {
        m_lost = true;
        m_lostReason = reason.isEmpty() ? tr("причина не названа") : reason;
    }));
    m_lostReason.clear();
    setPhase(UnitPhase::Identifying);
}

void UnitRound::start()
{
    begin();
    m_identifier.start(m_plan.identifyWaitMs);
}

void UnitRound::start(const DeviceIdentifier::Identity& identity)
{
    begin();
    identityKnown(identity);
}

// When neither helper is running yet, the flag alone does the work: identityKnown() sees it and
// finishes before anything is written.
void UnitRound::cancel()
{
    if (!m_running)
        return;
    m_cancelled = true;
    if (m_identifier.isRunning())
        m_identifier.cancel();
    else if (m_write.isRunning())
        m_write.cancel();
}

// Each early return below comes before applyTo(), so none of them has document values to put back.
void UnitRound::identityKnown(const DeviceIdentifier::Identity& identity)
{
    m_result.imei = identity.imei;
    m_result.model = modelNameOf(identity.deviceType);
    m_result.firmware = identity.firmware;
    ConfigDocument& file = document();
    const int fileModel = modelPositionOf(file);
    // Checked before the loss of the port, so a round both stopped and cut off here ends as
    // unconfirmed, not as port-error.
    if (identity.stopped || m_cancelled)
        return finish(QLatin1String(UnitResults::Unconfirmed), tr("остановлено до записи; ничего не записано"));
    if (identity.portLost || m_lost) {
        // The identity can report a loss for which no portLost signal gave this round a reason.
        if (m_lostReason.isEmpty())
            m_lostReason = tr("причина не названа");
        return finish(QLatin1String(UnitResults::PortError), tr("порт пропал (%1)").arg(m_lostReason));
    }
    if (identity.imei.isEmpty() && identity.deviceType == 0)
        return finish(QLatin1String(UnitResults::PortError), tr("ни одно устройство не ответило на опознание"));
    Q_EMIT identified(m_result.imei, m_result.model);
    if (identity.deviceType != fileModel) {
        return finish(
            QLatin1String(UnitResults::WrongModel),
            tr("устройство — %1, файл — для %2; ничего не записано")
                .arg(m_result.model.isEmpty() ? tr("модель не опознана") : m_result.model, modelNameOf(fileModel)));
    }
    if (m_plan.unitValues && !m_plan.unitValues->hasUnit(identity.imei)) {
        return finish(
            QLatin1String(UnitResults::NoUnitValues),
            identity.imei.isEmpty()
                ? tr("устройство не назвало IMEI, а своих значений без него не найти; ничего не записано")
                : tr("для IMEI %1 нет строки в файле значений устройств; ничего не записано").arg(identity.imei));
    }
    // The row's values replace those in the document itself, and m_previous is all that remembers
    // the old ones. The hash is taken after this, so that it covers what this unit gets.
    if (m_plan.unitValues)
        m_previous = m_plan.unitValues->applyTo(identity.imei, file);
    m_result.configSha256 = sha256Of(file);

    BulkTransfer& bulk = m_engine.bulk();
    // Tells the two kinds of read apart: Read, Write, Read shows as BackingUp, Writing, Verifying.
    // It is shared with the slot because it has to outlive this method.
    auto wrote = std::make_shared<bool>(false);
    m_connections.append(connect(&bulk, &BulkTransfer::runningChanged, this,
                                 [this, wrote](bool running, BulkTransfer::Operation operation) {
                                     if (!running || !m_running)
                                         return;
                                     if (operation == BulkTransfer::Operation::Write) {
                                         *wrote = true;
                                         setPhase(UnitPhase::Writing);
                                     } else if (operation == BulkTransfer::Operation::Read) {
                                         setPhase(*wrote ? UnitPhase::Verifying : UnitPhase::BackingUp);
                                     }
                                 }));
    m_connections.append(connect(&bulk, &BulkTransfer::progress, this, &UnitRound::progress));
    CheckedWrite::Options options;
    options.backupFolder = m_plan.backupFolder;
    options.imei = identity.imei;
    options.verify = m_plan.verify;
    options.skipEqual = m_plan.skipEqual;
    options.quietReadBack = true;
    if (!m_plan.backupFolder.isEmpty())
        setPhase(UnitPhase::BackingUp);
    // Started last, so that the connections above also catch the signals of its first step.
    m_write.start(file.rootElement(), options);
}

// The tests run from the failure that explains most to the one that explains least: no backup,
// stopped before writing, port lost, device silent, parameters unconfirmed, values different. A
// later test may rely on the earlier ones having failed to match; a lost port, for example, also
// leaves parameters unconfirmed but must be reported as port-error.
void UnitRound::writeFinished(const CheckedWrite::Result& result)
{
    if (!m_running)
        return;
    // Done ahead of every return, or the next unit would be written with this one's values. With
    // nothing applied, m_previous is empty and this changes nothing.
    UnitValues::restore(m_previous, document());
    m_previous.clear();
    const QStringList unwritten = result.unconfirmedIds + result.write.neverSentIds;
    const QString wentAway = tr("порт пропал (%1)").arg(m_lostReason);
    m_result.backup = result.backup.value();
    // Otherwise sent stays at -1, which tells "not counted" from 0, "nothing needed writing".
    if (m_plan.skipEqual && result.started)
        m_result.sent = result.sent;
    // A backup that was asked for and failed ends the round, whatever the cause; the branches only
    // choose the result and the message.
    if (!m_plan.backupFolder.isEmpty() && !result.backup) {
        // A tracker lost is a port error in every step.
        if (m_lost)
            return finish(QLatin1String(UnitResults::PortError),
                          tr("%1 во время резервной копии; ничего не записано").arg(wentAway));
        if (result.stopped)
            return finish(QLatin1String(UnitResults::Unconfirmed),
                          tr("остановлено во время резервной копии; ничего не записано"));
        return finish(QLatin1String(UnitResults::PortError),
                      tr("нет резервной копии, ничего не записано: %1").arg(result.backup.error()));
    }
    if (!result.started && result.stopped && !m_lost)
        return finish(QLatin1String(UnitResults::Unconfirmed), tr("остановлено до записи; ничего не записано"));
    // Every parameter the device did not confirm is named, never sent ones included.
    if (!result.started || m_lost || !m_engine.link().isConnected()) {
        m_result.failedIds = unwritten;
        return finish(QLatin1String(UnitResults::PortError),
                      m_lost ? tr("%1 во время записи").arg(wentAway) : tr("порт отказал во время записи"));
    }
    // The port is still open here, yet a silent device counts as port-error and not as
    // unconfirmed.
    if (result.write.deviceSilent) {
        m_result.failedIds = unwritten;
        return finish(QLatin1String(UnitResults::PortError), tr("устройство перестало отвечать"));
    }
    if (result.stopped || !unwritten.isEmpty()) {
        m_result.failedIds = unwritten;
        return finish(QLatin1String(UnitResults::Unconfirmed),
                      result.stopped ? tr("остановлено") : tr("устройство не подтвердило параметры"));
    }
    // Joins both lists without repeating an id: mismatches A and B with failed verifications B and
    // C give A, B, C.
    if (!result.write.mismatches.isEmpty() || !result.verification.ok()) {
        for (const BulkTransfer::Mismatch& m : result.write.mismatches)
            m_result.failedIds.append(m.id);
        for (const QString& id : result.verification.failedIds())
            if (!m_result.failedIds.contains(id))
                m_result.failedIds.append(id);
        return finish(QLatin1String(UnitResults::Mismatch), tr("параметры при чтении обратно отличаются"));
    }
    finish(QLatin1String(UnitResults::Ok), QString());
}

void UnitRound::finish(const QString& result, const QString& message)
{
    // The engine's link and bulk transfer outlive the round, and their later signals must not
    // reach a round that is over.
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_result.result = result;
    m_result.message = message;
    m_result.seconds = m_clock.elapsed() / 1000.0;
    // Cleared before the two signals, so that their slots already find isRunning() false and the
    // result complete.
    m_running = false;
    setPhase(UnitPhase::Done);
    Q_EMIT finished(m_result);
}

} // namespace zr::session
