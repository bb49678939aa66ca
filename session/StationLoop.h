#pragma once

#include "session/UnitRound.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

namespace zr {
class DeviceEngine;
}

namespace zr::session {

// One port of a production line: opens the port, runs a unit's round on the tracker found there
// and, in station mode, goes on watching the port for the next one. start() returns at once.
//
// A station tells a tracker that comes back from one that stays plugged in: the port going away,
// or no device answering, between two looks is a tracker unplugged. One that stays is left
// alone; one that comes back is given a round again, unless its last round here was ok (said
// once by alreadyDone(), then skipped). A tracker without an IMEI can only be told apart so.
// An empty port is waited at (waiting(), once), not an error.
//
// Without station mode the loop ends after the first tracker, or with a port-error result when
// the port cannot be used.
class StationLoop final : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        bool station = true;
        int pollMs = 1000;
        // Each result is appended to this journal when set (empty journal: none is kept here;
        // "default" rows go to the default file only when journalDefault is set).
        bool keepJournal = false;
        QString journal;        // a journal location as Journal::open takes it
        QString stationName;    // the journal's station column
        QString configFileName; // the journal's file name column
    };

    StationLoop(DeviceEngine& engine, const UnitPlan& plan, const Options& options, QObject* parent = nullptr);
    ~StationLoop() override;

    void setPortName(const QString& port);
    QString portName() const { return m_port; }
    // Asked before each opening of the port: empty when it may be opened, else why not (another
    // process holds the device the port's name leads to now).
    void setOpenGuard(std::function<QString()> guard) { m_guard = std::move(guard); }

    void start();
    // Stop: a round running ends as stopped (its result still comes), and the loop ends.
    void stop();
    bool isRunning() const { return m_running; }
    const UnitRound& round() const { return m_round; }
    // Every result of this loop, in order.
    const QList<UnitResult>& results() const { return m_results; }

Q_SIGNALS:
    void phaseChanged(zr::session::UnitPhase phase);
    void identified(const QString& imei, const QString& model);
    void progress(int done, int total);
    // A unit's round ended (or the port could not be used: a port-error row).
    void unitFinished(const zr::session::UnitResult& result);
    // The journal row of a result could not be written: why.
    void journalFailed(const zr::session::UnitResult& result, const QString& why);
    // The tracker plugged in was given an ok round here already: skipped.
    void alreadyDone(const QString& imei);
    // Nothing on the port: waited at (said once until a tracker shows).
    void waiting();
    void finished();

private:
    void look();
    void identityKnown(const DeviceIdentifier::Identity& identity);
    void roundFinished(const UnitResult& result);
    void lookLater();
    void portFailed(const QString& message);
    void record(const UnitResult& result);
    void end();

    DeviceEngine& m_engine;
    UnitPlan m_plan;
    Options m_options;
    QString m_port;
    std::function<QString()> m_guard;
    UnitRound m_round;
    DeviceIdentifier m_identifier;
    QTimer m_poll;
    QList<UnitResult> m_results;
    QHash<QString, QString> m_resultOf; // by IMEI, the last result of each tracker given a round here
    QString m_presentImei;
    QString m_lostReason;
    bool m_present = false;
    bool m_firstLook = true;
    bool m_waitSaid = false;
    bool m_running = false;
    bool m_stopping = false;
};

} // namespace zr::session
