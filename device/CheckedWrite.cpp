/*
 * Chains asynchronous steps over one element, with m_step naming the step under way. The finished
 * signal of each step lands in a handler that records its outcome in m_result and then either
 * starts the next step or ends the run through finish(). start() fills m_order and m_file, which
 * writeDiffering() later compares with the device's values. The backup, the comparison read, the
 * write and the read-back all use the engine's one BulkTransfer, so they run strictly one after
 * another.
 */
#include "device/CheckedWrite.h"

#include "base/LogSink.h"
#include "device/DeviceContext.h"
#include "device/DeviceEngine.h"
#include "document/Parameter.h"

#include <QSet>

namespace zr {

CheckedWrite::CheckedWrite(DeviceEngine& engine, QObject* parent)
    : QObject(parent), m_engine(engine), m_backup(engine.bulk(), engine.context(), engine.link().logSink()),
      m_verifier(engine.bulk(), engine.context(), engine.link().logSink()), m_reader(engine.bulk(), engine.context())
{
    connect(&m_backup, &ConfigBackup::finished, this, &CheckedWrite::backupFinished);
    connect(&m_reader, &CopyReader::finished, this, &CheckedWrite::compareFinished);
    connect(&m_verifier, &WriteVerifier::finished, this, &CheckedWrite::verifyFinished);
}

// Ignored while a run is under way. The root is kept as a bare pointer and used again by later
// steps, so it has to outlive the run.
void CheckedWrite::start(ConfigElement* root, const Options& options)
{
    if (isRunning())
        return;
    m_root = root;
    m_options = options;
    m_result = Result();
    // What the write sends: every id once, with the value of its first entry.
    WrittenValues written = WrittenValues::of(root);
    m_order = std::move(written.order);
    m_file = std::move(written.values);
    m_readSettled = 0;
    m_result.parameters = static_cast<int>(m_order.size());
    // Assumes a full write; only writeDiffering() replaces this with a smaller count.
    m_result.sent = m_result.parameters;
    if (!options.backupFolder.isEmpty()) {
        // Set before the backup starts, because backupFinished() drops a signal that arrives in
        // any other step.
        m_step = Step::Backup;
        m_backup.start(root, options.backupFolder, options.imei);
        return;
    }
    if (options.skipEqual) {
        startCompare();
        return;
    }
    startWrite();
}

// Only passes the stop on to the step's worker. The step stays as it is until that worker's
// finished signal reaches its handler, which then ends the run.
void CheckedWrite::cancel()
{
    switch (m_step) {
    case Step::Backup:
        m_backup.cancel();
        break;
    case Step::Compare:
        m_reader.cancel();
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
        // Tells a backup the operator stopped from one that failed; either way nothing has been
        // sent.
        m_result.stopped = m_backup.stopped();
        m_engine.link().logSink().write(LogChannel::Replies, LogKind::Error,
                                        tr("Запись отменена: нет резервной копии (%1)").arg(file.error()), true);
        finish();
        return;
    }
    // Kept now because the write runs on the same BulkTransfer next; startVerify() needs the
    // figure from the read.
    m_readSettled = m_engine.bulk().lastAutoSettled();
    // The backup has just read what the device holds: nothing more is asked before the write.
    if (m_options.skipEqual) {
        writeDiffering(m_backup.deviceValues());
        return;
    }
    startWrite();
}

void CheckedWrite::startCompare()
{
    m_step = Step::Compare;
    m_engine.link().logSink().write(LogChannel::Replies, LogKind::Operation,
                                    tr("Чтение значений устройства для сравнения с записываемыми"), true);
    m_reader.start(m_root);
}

void CheckedWrite::compareFinished()
{
    if (m_step != Step::Compare)
        return;
    const CopyReader::Result read = m_reader.takeResult();
    // Without a complete read there is nothing to compare with, so the run ends before the write
    // and started stays false.
    if (!read.started || read.stopped) {
        m_result.stopped = read.stopped;
        finish();
        return;
    }
    m_readSettled = m_engine.bulk().lastAutoSettled();
    // A substitute is not what the device holds: an id it did not answer is written.
    QHash<QString, QString> held;
    QStringList collected;
    ConfigDocument::collectParams(read.copyRoot, collected);
    for (const QString& item : std::as_const(collected)) {
        // Splits at the first "=", so a value may itself contain one: "12=a=b" gives id 12 and
        // value "a=b".
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        const QString id = item.left(eq);
        if (!held.contains(id) && !read.unansweredIds.contains(id))
            held.insert(id, item.mid(eq + 1));
    }
    writeDiffering(held);
}

// With 1=5, 2=8 and 3=0 to write, and a device that holds 1=5 and 2=7 and gave nothing for 3, the
// set becomes 2 and 3, and sent is 2 of 3.
void CheckedWrite::writeDiffering(const QHash<QString, QString>& held)
{
    QSet<QString> differing;
    for (const QString& id : std::as_const(m_order)) {
        const auto found = held.constFind(id);
        // The texts must match exactly: "1" and "01" count as different and the parameter is sent.
        if (found == held.cend() || *found != m_file.value(id))
            differing.insert(id);
    }
    m_result.sent = static_cast<int>(differing.size());
    m_engine.link().logSink().write(LogChannel::Replies, LogKind::Operation,
                                    tr("Записываются только отличающиеся от устройства параметры: %1 из %2")
                                        .arg(m_result.sent)
                                        .arg(m_result.parameters),
                                    true);
    if (differing.isEmpty()) {
        // Nothing to send: the read-back says whether the device holds the values.
        m_result.started = true;
        // No bulk outcome will arrive to fill this in, so it is set by hand to agree with started.
        m_result.write.started = true;
        if (m_engine.link().isConnected())
            startVerify();
        else
            finishLater();
        return;
    }
    m_step = Step::Write;
    BulkTransfer& bulk = m_engine.bulk();
    // Connected for the write alone, since the helpers were given the same BulkTransfer and its
    // signal must not reach writeFinished() on their account.
    m_writeConnection = connect(&bulk, &BulkTransfer::finished, this, &CheckedWrite::writeFinished);
    if (bulk.start(BulkTransfer::Operation::Write, m_root, differing))
        return;
    disconnect(m_writeConnection);
    finishLater();
}

void CheckedWrite::startWrite()
{
    m_step = Step::Write;
    BulkTransfer& bulk = m_engine.bulk();
    m_writeConnection = connect(&bulk, &BulkTransfer::finished, this, &CheckedWrite::writeFinished);
    if (bulk.start(BulkTransfer::Operation::Write, m_root))
        return;
    // A refused write must not leave the connection behind, or the end of a later bulk operation
    // would be taken for this one's.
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
    // The read-back needs a write that ran to its end, a device that still answers and an open
    // port. Unconfirmed ids do not prevent it, and skipEqual asks for it even when verify is
    // false.
    if (!written.started || written.stopped || written.deviceSilent || !(m_options.verify || m_options.skipEqual) ||
        !m_engine.link().isConnected()) {
        finish();
        return;
    }
    startVerify();
}

void CheckedWrite::startVerify()
{
    // The read-back's lines are the read's: it starts within the limit the read found, if any.
    m_engine.bulk().setAutoCeiling(m_readSettled);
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
    m_engine.bulk().setAutoCeiling(0);
    // Idle before the signal, so that a slot sees isRunning() already false.
    m_step = Step::Idle;
    Q_EMIT finished(m_result);
}

// A write refused at its start (no port, nothing to write) is told once the caller has returned.
void CheckedWrite::finishLater()
{
    // Until the queued call runs, the step is not Idle and a new start() is still ignored.
    QMetaObject::invokeMethod(this, &CheckedWrite::finish, Qt::QueuedConnection);
}

} // namespace zr
