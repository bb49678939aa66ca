#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class QEventLoop;

namespace zr {

class ConfigElement;
class DeviceContext;
class EngineNotifier;
class LogSink;
class SerialLink;

// Request packing and answer waits; read at every line, so a change made while an operation
// waits applies from its next line.
struct BulkSettings
{
    int ParamsCount = 3; // further ids per line
    int ParamsLen = 250; // bytes a line may reach before another command is refused
    int WaitTime = 10;   // milliseconds per further id
    // Request lines sent before the first of them is answered. 1 is send-and-wait; more keeps
    // the line busy both ways, but a device with a small input buffer may lose lines.
    int RequestsInFlight = 1;
};

// The bulk read and write of parameters: request lines packed by the settings, a wait for
// the receiver to tick each line's ids off, progress, Stop, and the end report. Values are
// stored by the receiver; this class only sends, waits, counts and reports.
class BulkTransfer final : public QObject
{
    Q_OBJECT
public:
    enum class Operation
    {
        None,
        Read,
        Write,
    };

    // A write the device confirmed with another value than the one sent.
    struct Mismatch
    {
        QString id;
        QString sent;
        QString confirmed;
    };

    struct Outcome
    {
        bool started = false; // false when refused by the port, document or subtree check
        bool stopped = false; // ended by Stop, Close or a lost port
        // The device answered none of the first request lines: the operation stopped there,
        // nothing was substituted, and the operator was told what to check.
        bool deviceSilent = false;
        QStringList failedIds; // reported at the end: unanswered, unconfirmed or refused
        QList<Mismatch> mismatches;
        int total = 0;      // parameters of the operation
        int asked = 0;      // placed in a line (or refused on the way), answered or not
        int neverAsked = 0; // left when it stopped
        int answered() const { return asked - static_cast<int>(failedIds.size()); }
    };

    // Request lines in a row that may go unanswered, from the start, before the operation
    // decides that the device does not answer at all (a wrong password, speed or port).
    static constexpr int kSilentLineLimit = 3;
    // With more than one request in flight the engine lets received bytes gather for a while
    // (SerialLink::holdReads) instead of waking for every reply line, as long as the device
    // still has requests to answer when it wakes: see readHoldMs. A hold is far below any line's
    // allowance, and a line's deadline is judged after taking what has arrived.
    static constexpr int kShortestAnswerBytes = 22; // "Param ID: XXXX Val: " and CR LF
    static constexpr int kReadHoldMarginMs = 3;
    static constexpr int kMaxReadHoldMs = 40;

    struct SentLine
    {
        QString line;
        qint64 allowanceMs = 0;
    };

    BulkTransfer(DeviceContext& context, SerialLink& link, LogSink& log, EngineNotifier* notifier = nullptr,
                 QObject* parent = nullptr);
    ~BulkTransfer() override;

    // Runs after the last line of an operation that was neither stopped nor met a silent device,
    // while it still counts as running and before its unanswered ids are substituted and reported
    // (a step that asks for them again).
    using FinishingStep = std::function<void(Operation operation)>;
    void setFinishingStep(FinishingStep step) { m_finishingStep = std::move(step); }

    // Within the running operation, sends the password command, then asks each id again on a
    // line of its own, a write with the value it sent, as many lines at a time as requests may be
    // in flight. An answered id leaves
    // UnansweredIds as in the operation itself; an id the operation refused to send is skipped.
    void askAgain(const QStringList& ids);

    void setSettings(const BulkSettings& settings) { m_settings = settings; }
    const BulkSettings& settings() const { return m_settings; }

    // root is the start element: the document's root for a whole read, a tree node's element
    // for a per-node read. It is used only to collect the ids; every later lookup goes through
    // the document's current root, which may be replaced while the operation waits.
    Outcome BulkRead(ConfigElement* root);
    Outcome BulkWrite(ConfigElement* root);
    Outcome AGetConfigExecute();
    Outcome APutConfigExecute();
    void AStopOperationExecute();
    // A write confirmation from the receiver: a value other than the one sent is reported.
    void confirmationReceived(const QString& id, const QString& value);
    // A value refusal from the receiver: the id stays unconfirmed, but the device is answering.
    void refusalReceived(const QString& id);
    // The receiver has handled reply lines: a waiting operation checks whether a line is done.
    void repliesHandled();

    Operation operation() const { return m_operation; }
    bool isRunning() const { return m_operation != Operation::None; }

    // The lines of the last operation with the allowance each got, in the order sent.
    const QList<SentLine>& sentLines() const { return m_sentLines; }

    static int progressPercent(int position, int count);

Q_SIGNALS:
    // The window locks the document views, the quick commands and the four read and write
    // actions, enables Stop and puts the operation's progress bar over its button.
    void runningChanged(bool running, zr::BulkTransfer::Operation operation);
    void progressChanged(int percent);
    void statusTextChanged(const QString& text);
    void lineSent(const QString& line, qint64 allowanceMs);

private:
    struct Entry
    {
        QString id;
        QString value;
    };

    // A request line from its sending until it is answered, its allowance ends, or a stop.
    struct InFlightLine
    {
        QStringList ids;
        QStringList pending;     // ids of the line still unanswered
        QDeadlineTimer deadline; // counted from the line's own sending
        int reached = 0;         // the position after the line, for progress
        bool retired = false;
    };

    Outcome run(Operation operation, ConfigElement* root);
    bool checkStart(ConfigElement* root, Operation operation, QList<Entry>& entries);
    void enterRunning(Operation operation);
    void leaveRunning(Operation operation);
    qint64 lineAllowance(int furtherIds) const;
    void sendLine(QList<InFlightLine>& lines, InFlightLine line, const QString& text, qint64 allowanceMs);
    void keepPending(const QList<InFlightLine>& lines);
    int requestsInFlight() const;
    static int awaiting(const QList<InFlightLine>& lines);
    void matchAnswers(QList<InFlightLine>& lines) const;
    bool lineDone(const InFlightLine& line) const;
    void settleLines(QList<InFlightLine>& lines);
    void waitForAnswers(QList<InFlightLine>& lines);
    void armWait();
    int readHoldMs(const QList<InFlightLine>& lines) const;
    QStringList takeUnanswered();
    QHash<QString, QString> substituteUnanswered(const QStringList& ids);
    void report(Operation operation, const QStringList& failedIds, const QStringList& refusedIds,
                const QList<Mismatch>& mismatches, const QHash<QString, QString>& substitutes);
    QString lineCommand(Operation operation, const Entry& entry, bool first) const;

    DeviceContext& m_context;
    SerialLink& m_link;
    LogSink& m_log;
    EngineNotifier* m_notifier;
    BulkSettings m_settings;
    Operation m_operation = Operation::None;
    QEventLoop* m_wait = nullptr;
    std::function<bool()> m_waitOver;           // while waiting: whether a line in flight is done
    QList<InFlightLine>* m_waitLines = nullptr; // while waiting: the lines in flight
    QDeadlineTimer m_waitDeadline;              // while waiting: the earliest line's deadline
    QTimer m_waitTimer;
    qsizetype m_lastLineBytes = 0; // on the wire, of the last request line sent
    QList<SentLine> m_sentLines;
    QHash<QString, QString> m_sentValues; // of the running write, by id
    QList<Mismatch> m_mismatches;
    bool m_refusalSeen = false; // the running write got a refusal for one of its ids
    FinishingStep m_finishingStep;
};

} // namespace zr
