#pragma once

#include "base/Outcome.h"
#include "device/CopyReader.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

namespace zr {

class ConfigDocument;
class ConfigElement;
class DeviceContext;
class LogSink;

// Keeps what a device held before a write: reads its current values for the parameters about
// to be written into a copy of the document and saves that copy as an ordinary configuration
// file, <folder>/<IMEI>/<yyyyMMdd-HHmmss>.<extension of the model>, which `write` can restore.
// The file's name is claimed when the values have been read, and never replaces another file.
// start() returns at once; finished() follows every start.
class ConfigBackup final : public QObject
{
    Q_OBJECT
public:
    ConfigBackup(BulkTransfer& bulk, DeviceContext& context, LogSink& log, QObject* parent = nullptr);

    // `imei` as identified; empty when the device gave none. `when` names the file (UTC).
    void start(ConfigElement* root, const QString& folder, const QString& imei,
               const QDateTime& when = QDateTime::currentDateTimeUtc());
    void cancel() { m_reader.cancel(); }
    // The last backup failed because the read was stopped (by the operator), not by a fault.
    bool stopped() const { return m_stopped; }
    // What the last backup read from the device, by id: the values its file holds.
    const QHash<QString, QString>& deviceValues() const { return m_values; }

    // "cf740" and so on, from the document's root element; "xml" for a root no model has.
    static QString fileExtension(const ConfigDocument& document);
    // The path of a new backup file; a name already taken gets "-2", "-3", ... added.
    static QString backupPath(const QString& folder, const QString& imei, const QString& extension,
                              const QDateTime& when);
    // The same name, created empty at once (in a folder that exists), so that no other backup
    // can take it: backups made at the same moment get names of their own.
    static Result<QString> claimBackupFile(const QString& folder, const QString& imei, const QString& extension,
                                           const QDateTime& when);

Q_SIGNALS:
    // The file written, or why there is none: the write must not go ahead then.
    void finished(const zr::Result<QString>& file);

private:
    void readFinished();
    void finishLater(const Result<QString>& file);

    DeviceContext& m_context;
    LogSink& m_log;
    CopyReader m_reader;
    bool m_stopped = false;
    QString m_folder;
    QString m_imei;
    QString m_extension;
    QDateTime m_when;
    QHash<QString, QString> m_values;
};

} // namespace zr
