#pragma once

#include "device/BulkTransfer.h"
#include "device/ConfigBackup.h"
#include "device/WriteVerifier.h"

#include <QObject>
#include <QStringList>

namespace zr {

class ConfigElement;
class DeviceEngine;

// A write with its optional safety steps around it: a backup of the device's values first
// (whose failure stops everything before a byte is written), the bulk write itself with the
// engine's retries, and a read-back of what was written. start() returns at once; each step
// starts when the last one has finished, and finished() follows every start.
class CheckedWrite final : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString backupFolder; // empty: no backup
        QString imei;         // names the backup's folder
        bool verify = false;
        // The read-back's unread parameters are named by the caller, not one by one in the log.
        bool quietReadBack = false;
    };
    struct Result
    {
        bool started = false;                   // the write was sent (false: refused, or the backup failed)
        bool stopped = false;                   // by the operator: during the backup, the write or the read-back
        zr::Result<QString> backup = Failure{}; // the backup's file; no text when none was asked for
        BulkTransfer::Outcome write;            // the bulk write's own outcome
        QStringList unconfirmedIds;
        bool verified = false; // the read-back ran
        WriteVerifier::Result verification;
    };

    explicit CheckedWrite(DeviceEngine& engine, QObject* parent = nullptr);

    void start(ConfigElement* root, const Options& options);
    // Stop: the step running ends as stopped, and no step follows it.
    void cancel();
    bool isRunning() const { return m_step != Step::Idle; }
    const Result& result() const { return m_result; }

Q_SIGNALS:
    void finished(const zr::CheckedWrite::Result& result);

private:
    enum class Step
    {
        Idle,
        Backup,
        Write,
        Verify,
    };

    void startWrite();
    void backupFinished(const zr::Result<QString>& file);
    void writeFinished(const zr::BulkTransfer::Outcome& outcome);
    void verifyFinished(const zr::WriteVerifier::Result& verification);
    void finish();
    void finishLater();

    DeviceEngine& m_engine;
    ConfigBackup m_backup;
    WriteVerifier m_verifier;
    Step m_step = Step::Idle;
    ConfigElement* m_root = nullptr;
    Options m_options;
    Result m_result;
    QMetaObject::Connection m_writeConnection;
};

} // namespace zr
