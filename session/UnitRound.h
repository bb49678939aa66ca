#pragma once

#include "device/CheckedWrite.h"
#include "device/DeviceIdentifier.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace zr {
class ConfigDocument;
class DeviceEngine;
} // namespace zr

namespace zr::session {

class UnitValues;

// The catalogue position of the model whose root element the document has; 0 when none.
int modelPositionOf(const ConfigDocument& document);
// The model's short name ("ZR740"), empty for position 0.
QString modelNameOf(int position);

// What a unit's round on a production line writes, and how.
struct UnitPlan
{
    // The configuration file every unit gets (loaded and checked by the caller); none: the
    // engine's context's document, which the backup also takes its file type from. One per
    // port: a unit's own values are put over it for its round and taken off again at its end.
    ConfigDocument* document = nullptr;
    QString configFile; // the file's path, for the journal's file name and checksum
    // Each unit's own values (optional). With them, a unit whose IMEI has no row is not written.
    const UnitValues* unitValues = nullptr;
    QString backupFolder; // empty: no backup
    bool verify = true;
    bool skipEqual = false;
    int identifyWaitMs = 3000;
};

enum class UnitPhase
{
    WaitingForDevice,
    Identifying,
    BackingUp,
    Writing,
    Verifying,
    Done,
};

// The results of a unit's round, as the report, the table and the journal name them.
namespace UnitResults {
inline constexpr const char* Ok = "ok";
inline constexpr const char* Mismatch = "mismatch";
inline constexpr const char* Unconfirmed = "unconfirmed";
inline constexpr const char* WrongModel = "wrong-model";
inline constexpr const char* NoUnitValues = "no-unit-values";
inline constexpr const char* PortError = "port-error";
} // namespace UnitResults

// One unit's outcome: a row of the report, of the results table and of the journal.
struct UnitResult
{
    QString port;
    QString imei;
    QString model;
    QString firmware;
    QString result; // one of UnitResults
    QStringList failedIds;
    QString backup;
    double seconds = 0;
    QString message;      // why, when the result is not ok
    int sent = -1;        // with skipEqual: the parameters written (the others held the values)
    QString configSha256; // of the unit's own configuration: the file, with its row put over it

    bool isOk() const { return result == QLatin1String(UnitResults::Ok); }
};

// One unit's round on a production line: identify, check the model against the file's, put the
// unit's own values over the file, back up, write, read back, and tell the outcome as a
// UnitResult. The engine's port must be open. start() returns at once; finished() follows every
// start, also after cancel(). Journaling the result is the caller's (see StationLoop).
class UnitRound final : public QObject
{
    Q_OBJECT
public:
    UnitRound(DeviceEngine& engine, const UnitPlan& plan, QObject* parent = nullptr);
    ~UnitRound() override;

    void setPortName(const QString& port) { m_port = port; }
    // Identifies the device first.
    void start();
    // The device was identified already (a station looks before it starts a round).
    void start(const DeviceIdentifier::Identity& identity);
    // Stop: the step running ends, nothing more is sent; finished() follows.
    void cancel();
    bool isRunning() const { return m_phase != UnitPhase::Done && m_running; }
    UnitPhase phase() const { return m_phase; }
    const UnitResult& result() const { return m_result; }

    // The SHA-256 (hex) of the document as the file writer gives it.
    static QString sha256Of(const ConfigDocument& document);

Q_SIGNALS:
    void phaseChanged(zr::session::UnitPhase phase);
    void identified(const QString& imei, const QString& model);
    // Parameters done of the step running (backup, write or read-back).
    void progress(int done, int total);
    void finished(const zr::session::UnitResult& result);

private:
    void begin();
    void identityKnown(const DeviceIdentifier::Identity& identity);
    void writeFinished(const CheckedWrite::Result& result);
    void setPhase(UnitPhase phase);
    ConfigDocument& document() const;
    void finish(const QString& result, const QString& message);

    DeviceEngine& m_engine;
    UnitPlan m_plan;
    QString m_port;
    DeviceIdentifier m_identifier;
    CheckedWrite m_write;
    UnitPhase m_phase = UnitPhase::Done;
    bool m_running = false;
    bool m_lost = false;
    bool m_cancelled = false;
    QString m_lostReason;
    QHash<QString, QString> m_previous; // the file's values the unit's row replaced
    QElapsedTimer m_clock;
    UnitResult m_result;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace zr::session
