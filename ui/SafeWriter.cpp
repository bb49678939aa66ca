/*
 * Runs a write to the device together with the backup and the check the settings ask for, and
 * reports the outcome by signals. With neither option set, or with no element, write() is a plain
 * bulk write. Otherwise CheckedWrite does the steps while the document is held. The IMEI passed to
 * it is the last one received; closing the port or starting a new identification clears it.
 */
#include "ui/SafeWriter.h"

#include "device/DeviceEngine.h"
#include "settings/AppPaths.h"
#include "ui/DocumentHold.h"

#include <QScopeGuard>

namespace zr {

SafeWriter::SafeWriter(DeviceEngine& engine, QObject* parent) : QObject(parent), m_engine(engine)
{
    connect(&engine.dispatcher(), &ResponseDispatcher::imeiReceived, this,
            [this](const QString& imei) { m_imei = imei; });
    // Another device may be on the port next time: its backups must not go under this IMEI.
    connect(&engine.link(), &SerialLink::portClosed, this, [this] { m_imei.clear(); });
    connect(&engine.actions(), &DeviceActions::identificationStarted, this, [this] { m_imei.clear(); });
}

void SafeWriter::setSettings(const SafeWriteSettings& settings)
{
    m_settings = settings;
    // The retry count belongs to the engine, so it also applies to transfers that do not come
    // through this class.
    m_engine.retry().setRetries(settings.retries);
}

QString SafeWriter::backupFolder() const
{
    return m_settings.backupFolder.isEmpty() ? AppPaths::backupFolder() : m_settings.backupFolder;
}

CheckedWrite::Result SafeWriter::write(ConfigElement* root)
{
    // Declared before the hold, so it is destroyed after it: on every return path writeFinished
    // goes out once the hold object is gone, and still before the caller gets the result.
    const auto finished = qScopeGuard([this] { Q_EMIT writeFinished(); });
    // Nothing to write: the bulk write's own refusal tells the operator what to load.
    if (!root || (!m_settings.verify && !m_settings.backup)) {
        CheckedWrite::Result plain;
        plain.write = m_engine.bulk().BulkWrite(root);
        plain.started = plain.write.started;
        plain.stopped = plain.write.stopped;
        plain.unconfirmedIds = plain.write.failedIds;
        return plain;
    }
    const DocumentHold::Guard held = m_hold ? m_hold->hold() : DocumentHold::Guard();
    CheckedWrite::Options options;
    options.verify = m_settings.verify;
    if (m_settings.backup)
        options.backupFolder = backupFolder();
    options.imei = m_imei;
    CheckedWrite checked(m_engine);
    CheckedWrite::Result result = checked.run(root, options);
    // Without a completed check there is no verdict to report.
    if (!result.verified || result.stopped)
        return result;
    const WriteVerifier::Result& verification = result.verification;
    if (verification.ok()) {
        Q_EMIT verificationReported(tr("Запись проверена: совпадают все %1").arg(verification.checked));
        return result;
    }
    // The summary goes out before the details: 3 mismatches and 1 unread value give "несовпадений
    // 3, без ответа 1".
    Q_EMIT verificationReported(tr("Запись проверена: несовпадений %1, без ответа %2")
                                    .arg(verification.mismatches.size())
                                    .arg(verification.unreadIds.size()));
    Q_EMIT verificationFailed(verification);
    return result;
}

} // namespace zr
