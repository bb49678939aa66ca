#pragma once

#include "base/Outcome.h"
#include "document/ConfigDocument.h"
#include "session/UnitRound.h"
#include "session/UnitValues.h"
#include "settings/AppSettings.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSet>
#include <optional>

namespace zr {

class LinePort;
struct DocumentProblem;

// A run of the production line, without widgets: everything it needs is checked before any port
// opens (the configuration file as a write checks it, the units' values against it, the ports,
// the journal), then one LinePort per port runs side by side in this thread until each has ended
// or Stop.
class LineRun final : public QObject
{
    Q_OBJECT
public:
    explicit LineRun(QObject* parent = nullptr);
    ~LineRun() override;

    // Fails with what is wrong, in the operator's words; nothing is touched then.
    Outcome prepare(const LineSettings& line, const CommunicationSettings& communication);
    // After a prepare() that succeeded. Each port is announced by portAdded before it starts.
    void start();
    void stop();
    bool isRunning() const { return m_running; }
    const QList<LinePort*>& ports() const { return m_ports; }
    // The time the line has run, over every start of this object.
    qint64 runningMs() const;
    // Between two looks at an empty port or at a tracker left plugged in (tests shorten it).
    void setPollMs(int ms) { m_pollMs = ms; }

Q_SIGNALS:
    void portAdded(zr::LinePort* port);
    void unitFinished(const zr::session::UnitResult& result);
    void journalFailed(const zr::session::UnitResult& result, const QString& why);
    // Every port has ended.
    void finished();

private:
    Outcome loadConfiguration(const QString& path);
    static QString describe(const DocumentProblem& problem);
    void portFinished();

    LineSettings m_line;
    CommunicationSettings m_communication;
    ConfigDocument m_configuration;
    std::optional<session::UnitValues> m_unitValues;
    QList<LinePort*> m_ports;
    QSet<const LinePort*> m_ended;
    int m_pollMs = 1000;
    bool m_running = false;
    qint64 m_ranMs = 0;
    QElapsedTimer m_clock;
};

} // namespace zr
