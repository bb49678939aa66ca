#include "device/CheckedWrite.h"

#include "device/DeviceContext.h"
#include "device/DeviceEngine.h"
#include "device/LogSink.h"

namespace zr {

CheckedWrite::CheckedWrite(DeviceEngine& engine, QObject* parent) : QObject(parent), m_engine(engine) {}

CheckedWrite::Result CheckedWrite::run(ConfigElement* root, const Options& options)
{
    Result result;
    if (!options.backupFolder.isEmpty()) {
        ConfigBackup backup(m_engine.bulk(), m_engine.context(), m_engine.link().logSink());
        result.backup = backup.save(root, options.backupFolder, options.imei);
        if (!result.backup) {
            result.stopped = backup.stopped();
            m_engine.link().logSink().LogWrite(
                LogChannel::Replies, tr("Запись отменена: нет резервной копии (%1)").arg(result.backup.error()), true,
                LogColours::clRed);
            return result;
        }
    }
    result.write = m_engine.bulk().BulkWrite(root);
    const BulkTransfer::Outcome& written = result.write;
    result.started = written.started;
    result.stopped = written.stopped;
    result.unconfirmedIds = written.failedIds;
    if (!written.started || written.stopped || written.deviceSilent || !options.verify || !m_engine.link().Connected())
        return result;
    WriteVerifier verifier(m_engine.bulk(), m_engine.context(), m_engine.link().logSink());
    result.verification = verifier.verify(root);
    result.verified = true;
    result.stopped = result.verification.stopped;
    return result;
}

} // namespace zr
