/*
 * Runs a write by one of two routes. The plain one starts the bulk transfer directly and repacks
 * its outcome as a CheckedWrite::Result; the other gives the work to CheckedWrite under a document
 * hold, after an IMEI query when a backup is wanted. Both end in writeFinished(), and m_running
 * refuses a second write() until then.
 */
#include "ui/mainwindow/SafeWriter.h"

#include "device/DeviceEngine.h"
#include "settings/AppPaths.h"
#include "ui/mainwindow/DocumentHold.h"

namespace zr {

SafeWriter::SafeWriter(DeviceEngine& engine, QObject* parent)
    : QObject(parent), m_engine(engine), m_checked(engine), m_imei(engine)
{
    connect(&m_checked, &CheckedWrite::finished, this, &SafeWriter::checkedWriteFinished);
    connect(&m_imei, &ImeiQuery::finished, this, &SafeWriter::imeiKnown);
}

// The retries reach the engine at once; the other settings are read when write() is called.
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
        // Connected for this write alone, so the end of another bulk transfer is not taken for its
        // own.
        m_plain = connect(&bulk, &BulkTransfer::finished, this, &SafeWriter::plainWriteFinished);
        m_running = bulk.start(BulkTransfer::Operation::Write, root);
        if (!m_running) {
            disconnect(m_plain);
            // Listeners hear of the refusal through an empty result before write() returns false.
            Q_EMIT writeFinished(CheckedWrite::Result());
        }
        return m_running;
    }
    m_held = m_hold ? m_hold->hold() : DocumentHold::Guard();
    CheckedWrite::Options options;
    options.verify = m_settings.verify;
    options.skipEqual = m_settings.skipEqual;
    // Set before the IMEI query too, so a second write() is refused while the device is being
    // asked.
    m_running = true;
    if (!m_settings.backup) {
        m_checked.start(root, options);
        return true;
    }
    // The IMEI field may still show the tracker that was on the port before this one.
    options.backupFolder = backupFolder();
    // Root and options wait in members until imeiKnown() starts the write with them.
    m_root = root;
    m_options = options;
    m_imei.start();
    return true;
}

void SafeWriter::imeiKnown(const QString& imei)
{
    // The hold kept the document, and so the root, in place while the device was asked.
    CheckedWrite::Options options = m_options;
    options.imei = imei;
    ConfigElement* root = m_root;
    m_root = nullptr;
    m_checked.start(root, options);
}

void SafeWriter::plainWriteFinished(const BulkTransfer::Outcome& outcome)
{
    disconnect(m_plain);
    m_running = false;
    CheckedWrite::Result plain;
    plain.write = outcome;
    plain.started = outcome.started;
    plain.stopped = outcome.stopped;
    // Without a read-back, the ids that failed in the transfer are the ones left unconfirmed.
    plain.unconfirmedIds = outcome.failedIds;
    Q_EMIT writeFinished(plain);
}

void SafeWriter::checkedWriteFinished(const CheckedWrite::Result& result)
{
    m_running = false;
    const WriteVerifier::Result& verification = result.verification;
    // A stopped write gives no verdict, even if part of it was read back.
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
    // Released before the signal, so listeners of writeFinished() run with this write's hold gone
    // and m_running already false.
    m_held.release();
    Q_EMIT writeFinished(result);
}

} // namespace zr
