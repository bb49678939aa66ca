#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace zr {

class ResponseDispatcher;
class SerialLink;

// One command to the device and what it says back. start...() sends the password command and
// then the command, each as a line of its own, and returns at once; the exchange then collects
// the lines the device sends until the first of them (or, listening for the whole allowance,
// until the allowance ends), the allowance passing without one, cancel() or the port closing,
// and tells them by finished(). The receiver shows and applies every reply as it always does;
// the exchange only listens. Exchanges do not wait for one another: several may run at once,
// ordered by nothing but the port's own order, and none touches what a bulk operation awaits.
class CommandExchange final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultAllowanceMs = 1000;

    struct Outcome
    {
        bool stopped = false;    // ended by cancel()
        bool portClosed = false; // the port closed while it listened
        // The device's lines while it listened, as the log file records them (trimmed, the
        // password masked), and how many of them hold "error" in any letter case.
        QStringList replies;
        int errorReplies = 0;
        bool answered() const { return !replies.isEmpty(); }
    };

    CommandExchange(SerialLink& link, ResponseDispatcher& receiver, QObject* parent = nullptr);
    ~CommandExchange() override;

    // Milliseconds from the sending that the exchange listens at most (kDefaultAllowanceMs).
    void setAllowance(int ms) { m_allowanceMs = ms < 0 ? 0 : ms; }
    int allowance() const { return m_allowanceMs; }
    // Whether it listens for the whole allowance instead of ending at the first line.
    void setListenWhole(bool whole) { m_listenWhole = whole; }

    // The quick command of the command table's row for this action ("AGetStatus"). False when
    // the port is closed or the table holds no such row: nothing is sent, nothing reported, and
    // no finished() follows.
    bool startQuick(const QString& action);
    // The operator's text as typed (not trimmed) followed by ";" ("getver;" goes out as
    // "getver;;"). False, as above, for an empty text or a closed port.
    bool startCustom(const QString& text);
    // Stop: finished() follows, with what was collected so far.
    void cancel();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void finished(const zr::CommandExchange::Outcome& outcome);

private:
    bool start(const QString& command);
    void lineReceived(const QString& line, bool error);
    void endLater();
    void finish();

    SerialLink& m_link;
    ResponseDispatcher& m_receiver;
    int m_allowanceMs = kDefaultAllowanceMs;
    bool m_listenWhole = false;
    bool m_running = false;
    bool m_ending = false; // its end is decided; nothing more is collected
    Outcome m_outcome;
    QTimer m_allowance;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace zr
