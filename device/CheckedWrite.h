#pragma once

#include "device/BulkTransfer.h"
#include "device/ConfigBackup.h"
#include "device/CopyReader.h"
#include "device/WriteVerifier.h"

#include <QHash>
#include <QObject>
#include <QStringList>

namespace zr {

class ConfigElement;
class DeviceEngine;

// A write with its optional safety steps around it: a backup of the device's values first
// (whose failure stops everything before a byte is written), the bulk write itself with the
// engine's retries, and a read-back of what was written. start() returns at once; each step
// starts when the last one has finished, and finished() follows every start.
//
// With skipEqual the write sends only the parameters whose value in the device differs from
// the one to be written, compared as the read-back compares. The device's values come from the
// backup, or from a read into a copy when no backup is asked for; an id the device did not
// answer counts as differing. The read-back then runs whatever `verify` says and checks every
// parameter, so its result says whether the device holds every value.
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
        bool skipEqual = false;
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
        int parameters = 0; // distinct parameters under the element written
        int sent = 0;       // of them, sent to the device (all but those skipEqual found equal)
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
        Compare,
        Write,
        Verify,
    };

    void startWrite();
    void startCompare();
    void compareFinished();
    void writeDiffering(const QHash<QString, QString>& held);
    void startVerify();
    void backupFinished(const zr::Result<QString>& file);
    void writeFinished(const zr::BulkTransfer::Outcome& outcome);
    void verifyFinished(const zr::WriteVerifier::Result& verification);
    void finish();
    void finishLater();

    DeviceEngine& m_engine;
    ConfigBackup m_backup;
    WriteVerifier m_verifier;
    CopyReader m_reader;
    Step m_step = Step::Idle;
    ConfigElement* m_root = nullptr;
    Options m_options;
    Result m_result;
    QMetaObject::Connection m_writeConnection;
    QStringList m_order;            // the ids under the element, each once, in document order
    QHash<QString, QString> m_file; // the value each is written with
    int m_readSettled = 0;          // where the read before the write found the device's limit
};

} // namespace zr
