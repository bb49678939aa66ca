#include "device/CheckedWrite.h"

#include "base/LogSink.h"
#include "device/DeviceContext.h"
#include "device/DeviceEngine.h"

namespace zr {

CheckedWrite::CheckedWrite(DeviceEngine& engine, QObject* parent)
    : QObject(parent), m_engine(engine), m_backup(engine.bulk(), engine.context(), engine.link().logSink()),
      m_verifier(engine.bulk(), engine.context(), engine.link().logSink())
{
    connect(&m_backup, &ConfigBackup::finished, this, &CheckedWrite::backupFinished);
    connect(&m_verifier, &WriteVerifier::finished, this, &CheckedWrite::verifyFinished);
}

void CheckedWrite::start(ConfigElement* root, const Options& options)
{
    if (isRunning())
        return;
    m_root = root;
    m_options = options;
    m_result = Result();
    if (!options.backupFolder.isEmpty()) {
        m_step = Step::Backup;
        m_backup.start(root, options.backupFolder, options.imei);
        return;
    }
    startWrite();
}

void CheckedWrite::cancel()
{
    switch (m_step) {
    case Step::Backup:
        m_backup.cancel();
        break;
    case Step::Write:
        m_engine.bulk().cancel();
        break;
    case Step::Verify:
        m_verifier.cancel();
        break;
    case Step::Idle:
        break;
    }
}

void CheckedWrite::backupFinished(const zr::Result<QString>& file)
{
    if (m_step != Step::Backup)
        return;
    m_result.backup = file;
    if (!file) {
        m_result.stopped = m_backup.stopped();
        m_engine.link().logSink().write(LogChannel::Replies, LogKind::Error,
                                        tr("Запись отменена: нет резервной копии (%1)").arg(file.error()), true);
        finish();
        return;
    }
    startWrite();
}

void CheckedWrite::startWrite()
{
    m_step = Step::Write;
    BulkTransfer& bulk = m_engine.bulk();
    m_writeConnection = connect(&bulk, &BulkTransfer::finished, this, &CheckedWrite::writeFinished);
    if (bulk.start(BulkTransfer::Operation::Write, m_root))
        return;
    disconnect(m_writeConnection);
    finishLater();
}

void CheckedWrite::writeFinished(const BulkTransfer::Outcome& written)
{
    disconnect(m_writeConnection);
    m_result.write = written;
    m_result.started = written.started;
    m_result.stopped = written.stopped;
    m_result.unconfirmedIds = written.failedIds;
    if (!written.started || written.stopped || written.deviceSilent || !m_options.verify ||
        !m_engine.link().Connected()) {
        finish();
        return;
    }
    m_step = Step::Verify;
    m_verifier.setReadFailureLines(!m_options.quietReadBack);
    m_verifier.start(m_root);
}

void CheckedWrite::verifyFinished(const WriteVerifier::Result& verification)
{
    if (m_step != Step::Verify)
        return;
    m_result.verification = verification;
    m_result.verified = true;
    m_result.stopped = verification.stopped;
    finish();
}

void CheckedWrite::finish()
{
    m_step = Step::Idle;
    Q_EMIT finished(m_result);
}

// A write refused at its start (no port, nothing to write) is told once the caller has returned.
void CheckedWrite::finishLater()
{
    QMetaObject::invokeMethod(this, &CheckedWrite::finish, Qt::QueuedConnection);
}

} // namespace zr
