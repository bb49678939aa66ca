#pragma once

#include "device/PendingIds.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace zr {

class ConfigElement;
class DeviceContext;
class EngineNotifier;
class LogSink;
class ResponseDispatcher;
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
    // kAutoInFlight finds the most the device copes with during each operation (see BulkTransfer).
    int RequestsInFlight = 1;

    static constexpr int kAutoInFlight = 0;
    static constexpr int kAutoFirst = 2;
    static constexpr int kAutoWidest = 4;
    // Lines sent at one setting and answered in full before the next wider one is tried.
    static constexpr int kAutoProofLines = 4;
};

// Rounds that ask the ids an operation left unanswered once more, between its last line and its
// report (UnansweredRetry). The operation runs each round's lines itself.
class AnswerRounds
{
public:
    virtual ~AnswerRounds() = default;
    // The operation's lines are over and it was neither stopped nor met a silent device.
    virtual void begin(int operation) = 0;
    // The ids of the next round, chosen among the operation's unanswered ids (in the order
    // sent, an id as often as it is unanswered); none when the rounds are over.
    virtual QStringList nextRound(const QStringList& unanswered) = 0;
    // The lines of the round nextRound() gave are over: the ids the round got answered, which
    // the operation no longer counts unanswered.
    virtual QStringList roundEnded(const QStringList& unanswered) = 0;
};

// The bulk read and write of parameters: request lines packed by the settings, each line's
// answers ticked off by the receiver, progress, Stop, and the end report. Values are stored by
// the receiver; this class only sends, counts and reports.
//
// An operation never waits inside the event loop: start() sends the first lines and returns;
// the receiver's replies, the lines' deadlines, Stop and a closed port each move it on, and
// finished() tells its outcome. One engine runs one operation at a time.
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
        // Of failedIds, those the device said it does not know ("Invalid param ID"): answered,
        // not silent.
        QStringList unknownIds;
        QStringList neverSentIds; // left when it stopped, each once, in document order
        QList<Mismatch> mismatches;
        // With requests in flight found automatically, the setting the operation ended at.
        int settledInFlight = 0;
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

    // While it runs the operation registers the ids it waits for with the receiver.
    BulkTransfer(DeviceContext& context, SerialLink& link, ResponseDispatcher& receiver, LogSink& log,
                 EngineNotifier* notifier = nullptr, QObject* parent = nullptr);
    ~BulkTransfer() override;

    // Asked between the last line of an operation that was neither stopped nor met a silent
    // device and its report, while it still counts as running. Each round's ids are asked again
    // after the password command, each on a line of its own, a write with the value it sent, as
    // many lines at a time as requests may be in flight. An answered id counts as answered as
    // in the operation itself; an id the operation refused to send is skipped. Not owned.
    void setAnswerRounds(AnswerRounds* rounds) { m_rounds = rounds; }

    void setSettings(const BulkSettings& settings) { m_settings = settings; }
    const BulkSettings& settings() const { return m_settings; }
    // With requests in flight found automatically: the widest setting the next operations try
    // (0: BulkSettings::kAutoWidest). A step that follows one which found the device's limit
    // starts within it instead of losing a line to find it again.
    void setAutoCeiling(int widest) { m_autoCeiling = widest; }
    // The setting the last operation settled at when a line of it came back short; 0 otherwise.
    int lastAutoSettled() const { return m_lastAutoSettled; }

    // root is the start element: the document's root for a whole read, a tree node's element
    // for a per-node read. It is used only to collect the ids; every later lookup goes through
    // the context's document as it stands then: a document replaced while the operation runs
    // (a template loaded by identification) gets the values and the report of the ids it holds.
    // False when the start is refused (the port, the document or the subtree; the reason is
    // logged) or another operation runs: no finished() follows then.
    bool start(Operation operation, ConfigElement* root);
    // Only the parameters under root whose ids are in onlyIds; refused like an empty subtree
    // when none are.
    bool start(Operation operation, ConfigElement* root, const QSet<QString>& onlyIds);
    // The whole document.
    bool startRead();
    bool startWrite();
    // Stop: the lines in flight end now, nothing more is sent, and finished() follows.
    void cancel();
    // A write confirmation from the receiver: a value other than the one sent is reported.
    void confirmationReceived(const QString& id, const QString& value);
    // A value refusal from the receiver: the id stays unconfirmed, but the device is answering.
    void refusalReceived(const QString& id);
    // The device does not know the id ("Invalid param ID"): it stays unanswered, and the outcome
    // names it among unknownIds.
    void unknownIdReceived(const QString& id);
    // Whether the end report names each failed id in the log (the default), or only says that
    // there were errors, for a caller that names them in its own words.
    void setFailureLines(bool on) { m_failureLines = on; }
    // The receiver has handled reply lines: a waiting operation checks whether a line is done.
    void repliesHandled();

    Operation operation() const { return m_operation; }
    bool isRunning() const { return m_operation != Operation::None; }

    // The lines of the last operation with the allowance each got, in the order sent.
    const QList<SentLine>& sentLines() const { return m_sentLines; }

    static int progressPercent(int position, int count);

Q_SIGNALS:
    // The outcome of a started operation, once it has been reported and no longer runs.
    void finished(const zr::BulkTransfer::Outcome& outcome);
    // Parameters whose line has been retired, of all the operation's parameters.
    void progress(int done, int total);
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
        int inFlight = 0;        // the requests in flight allowed when it was sent
        bool retired = false;
    };

    enum class Pass
    {
        None,
        Lines, // the operation's own lines
        Again, // a round of ids asked again
    };

    bool checkStart(ConfigElement* root, Operation operation, QList<Entry>& entries);
    bool startEntries(Operation operation, QList<Entry> entries);
    bool autoInFlight() const { return m_settings.RequestsInFlight == BulkSettings::kAutoInFlight; }
    void judgeInFlight(const InFlightLine& line);
    void ownLinesOver();
    void startLostRound(const QStringList& ids);
    void lostRoundEnded();
    void portClosing();
    void enterRunning(Operation operation);
    void leaveRunning(Operation operation);
    qint64 lineAllowance(int furtherIds) const;
    void sendLine(InFlightLine line, const QString& text, qint64 allowanceMs);
    void keepPending();
    int requestsInFlight() const;
    int autoWidest() const;
    int awaiting() const;
    void matchAnswers();
    bool lineDone(const InFlightLine& line) const;
    bool anyLineDone();
    void settleLines();
    void showProgress(int reached);

    // The steps of a pass: send what may be sent, wait for a line to be done, take its answers.
    void advance();
    bool fillLines();
    bool fillAgainLines();
    void retireLines();
    void beginWait();
    void wake();
    void wakeLater();
    void armWait();
    void linesOver();
    void nextRound();
    void finish();

    int readHoldMs() const;
    QHash<QString, QString> substituteUnanswered(const QStringList& ids);
    void report(Operation operation, const QStringList& failedIds, const QStringList& refusedIds,
                const QList<Mismatch>& mismatches, const QHash<QString, QString>& substitutes);
    QString lineCommand(Operation operation, const Entry& entry, bool first) const;

    DeviceContext& m_context;
    SerialLink& m_link;
    ResponseDispatcher& m_receiver;
    LogSink& m_log;
    EngineNotifier* m_notifier;
    BulkSettings m_settings;
    Operation m_operation = Operation::None;
    AnswerRounds* m_rounds = nullptr;

    // The running operation: the ids it waits for (which the receiver ticks off), whether Stop
    // was asked for, and where it stands.
    PendingIds m_pending;
    bool m_stopRequested = false;
    Pass m_pass = Pass::None;
    QList<Entry> m_entries;
    int m_position = 0;
    QStringList m_refused;
    QList<InFlightLine> m_lines; // sent and not yet retired, in the order sent
    int m_linesRetired = 0;
    qsizetype m_idsSent = 0;
    bool m_anyAnswer = false;
    bool m_silent = false;
    QDateTime m_started;
    QStringList m_againIds; // of the round being asked
    qsizetype m_againNext = 0;

    // Requests in flight found automatically: the setting now, the widest at which every line
    // was answered, the lines answered in full at the setting now, and whether it is settled.
    int m_autoInFlight = BulkSettings::kAutoFirst;
    int m_autoCeiling = 0;
    int m_lastAutoSettled = 0;
    int m_autoProven = 0;
    int m_autoAnswered = 0;
    bool m_autoSettled = false;
    // The round that asks again, one line each, what lines lost before the setting settled.
    bool m_lostRound = false;
    QHash<QString, int> m_lostBefore;
    QList<Mismatch> m_lostMismatches; // set aside while their ids are sent again
    QSet<QString> m_lostConfirmed;

    // The wait for a line to be done: the earliest deadline of the lines in flight.
    bool m_waiting = false;
    bool m_wakeQueued = false;
    bool m_advancing = false;
    QDeadlineTimer m_waitDeadline;
    QTimer m_waitTimer;

    qsizetype m_lastLineBytes = 0; // on the wire, of the last request line sent
    QList<SentLine> m_sentLines;
    QHash<QString, QString> m_sentValues; // of the running write, by id
    QList<Mismatch> m_mismatches;
    bool m_refusalSeen = false; // the running write got a refusal for one of its ids
    QStringList m_unknown;      // ids the device said it does not know, during the running operation
    bool m_failureLines = true;
};

} // namespace zr
