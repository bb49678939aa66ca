#include "ui/mainwindow/SafeWriter.h"

#include "device/DeviceEngine.h"
#include "settings/AppPaths.h"
#include "ui/mainwindow/DocumentHold.h"

namespace zr {

SafeWriter::SafeWriter(DeviceEngine& engine, QObject* parent) : QObject(parent), m_engine(engine), m_checked(engine)
{
    connect(&m_checked, &CheckedWrite::finished, this, &SafeWriter::checkedWriteFinished);
    connect(&engine.dispatcher(), &ResponseDispatcher::imeiReceived, this,
            [this](const QString& imei) { m_imei = imei; });
    // Another device may be on the port next time: its backups must not go under this IMEI.
    connect(&engine.link(), &SerialLink::portClosed, this, [this] { m_imei.clear(); });
    connect(&engine.actions(), &DeviceActions::identificationStarted, this, [this] { m_imei.clear(); });
}

void SafeWriter::setSettings(const SafeWriteSettings& settings)
{
    m_settings = settings;
    m_engine.retry().setRetries(settings.retries);
}

QString SafeWriter::backupFolder() const
{
    return m_settings.backupFolder.isEmpty() ? AppPaths::backupFolder() : m_settings.backupFolder;
}

bool SafeWriter::write(ConfigElement* root)
{
    if (m_running)
        return false;
    // Nothing to write: the bulk write's own refusal tells the operator what to load.
    if (!root || (!m_settings.verify && !m_settings.backup && !m_settings.skipEqual)) {
        BulkTransfer& bulk = m_engine.bulk();
        m_plain = connect(&bulk, &BulkTransfer::finished, this, &SafeWriter::plainWriteFinished);
        m_running = bulk.start(BulkTransfer::Operation::Write, root);
        if (!m_running) {
            disconnect(m_plain);
            Q_EMIT writeFinished(CheckedWrite::Result());
        }
        return m_running;
    }
    m_held = m_hold ? m_hold->hold() : DocumentHold::Guard();
    CheckedWrite::Options options;
    options.verify = m_settings.verify;
    options.skipEqual = m_settings.skipEqual;
    if (m_settings.backup)
        options.backupFolder = backupFolder();
    options.imei = m_imei;
    m_running = true;
    m_checked.start(root, options);
    return true;
}

void SafeWriter::plainWriteFinished(const BulkTransfer::Outcome& outcome)
{
    disconnect(m_plain);
    m_running = false;
    CheckedWrite::Result plain;
    plain.write = outcome;
    plain.started = outcome.started;
    plain.stopped = outcome.stopped;
    plain.unconfirmedIds = outcome.failedIds;
    Q_EMIT writeFinished(plain);
}

void SafeWriter::checkedWriteFinished(const CheckedWrite::Result& result)
{
    m_running = false;
    const WriteVerifier::Result& verification = result.verification;
    if (result.verified && !result.stopped) {
        if (verification.ok()) {
            Q_EMIT verificationReported(tr("Запись проверена: совпадают все %1").arg(verification.checked));
        } else {
            Q_EMIT verificationReported(tr("Запись проверена: несовпадений %1, без ответа %2")
                                            .arg(verification.mismatches.size())
                                            .arg(verification.unreadIds.size()));
            Q_EMIT verificationFailed(verification);
        }
    }
    m_held.release();
    Q_EMIT writeFinished(result);
}

} // namespace zr
