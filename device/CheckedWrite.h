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
// engine's retries, and a read-back of what was written.
class CheckedWrite final : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString backupFolder; // empty: no backup
        QString imei;         // names the backup's folder
        bool verify = false;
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

    Result run(ConfigElement* root, const Options& options);

private:
    DeviceEngine& m_engine;
};

} // namespace zr
