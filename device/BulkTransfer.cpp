#include "device/BulkTransfer.h"

#include "base/LogSink.h"
#include "device/DeviceCommands.h"
#include "device/DeviceContext.h"
#include "device/EngineNotifier.h"
#include "device/ResponseDispatcher.h"
#include "device/SerialLink.h"
#include "document/ConfigDocument.h"
#include "document/Parameter.h"
#include "document/ValueValidation.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <QTime>
#include <QTimer>
#include <QVarLengthArray>
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace zr {

namespace {

// A ";", CR or LF inside a command would end it early and let the device run whatever follows,
// so text holding one never goes on the wire.
bool breaksCommand(const QString& text)
{
    return text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

qsizetype utf8Length(const QString& text)
{
    // Nearly every piece is ASCII, one byte a character; only the others are encoded to count.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.size();
    return text.toUtf8().size();
}

QString elapsedText(qint64 ms)
{
    return QTime(0, 0)
        .addMSecs(static_cast<int>(std::clamp<qint64>(ms, 0, 86399999)))
        .toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

BulkTransfer::BulkTransfer(DeviceContext& context, SerialLink& link, ResponseDispatcher& receiver, LogSink& log,
                           EngineNotifier* notifier, QObject* parent)
    : QObject(parent), m_context(context), m_link(link), m_receiver(receiver), m_log(log), m_notifier(notifier)
{
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_waitTimer, &QTimer::timeout, this, &BulkTransfer::armWait);
    // A closed port ends the wait: Close and a lost port ask for a stop first.
    connect(&m_link, &SerialLink::portClosed, this, &BulkTransfer::wakeLater);
    connect(&m_link, &SerialLink::closeRequested, this, &BulkTransfer::portClosing);
}

BulkTransfer::~BulkTransfer() = default;

int BulkTransfer::progressPercent(int position, int count)
{
    if (count <= 0)
        return 0;
    // The order of the operations matters for where halves fall: 100 / count first.
    const double exact = 100.0 / count * position;
    return static_cast<int>(std::nearbyint(exact)); // the default rounding mode sends halves to even
}

bool BulkTransfer::startRead()
{
    return start(Operation::Read, m_context.document().rootElement());
}

bool BulkTransfer::startWrite()
{
    return start(Operation::Write, m_context.document().rootElement());
}

void BulkTransfer::cancel()
{
    m_pending.clearInFlight();
    m_stopRequested = true;
    wakeLater();
}

// Closing the port ends the running operation as Stop does.
void BulkTransfer::portClosing()
{
    if (isRunning())
        cancel();
}

void BulkTransfer::confirmationReceived(const QString& id, const QString& value)
{
    if (m_operation != Operation::Write)
        return;
    if (m_lostRound)
        m_lostConfirmed.insert(id);
    const auto sent = m_sentValues.constFind(id);
    // Blanks around a value are the device's to trim, and a whole number may come back in another
    // notation than the one sent; anything else it changed is reported.
    if (sent == m_sentValues.cend() ||
        SameParamValue(m_context.document().findParam(id), sent->trimmed(), value.trimmed()))
        return;
    for (const Mismatch& known : std::as_const(m_mismatches))
        if (known.id == id && known.confirmed == value)
            return;
    m_mismatches.append(Mismatch{id, *sent, value});
}

void BulkTransfer::refusalReceived(const QString& id)
{
    if (m_operation == Operation::Write && m_sentValues.contains(id))
        m_refusalSeen = true;
}

void BulkTransfer::unknownIdReceived(const QString& id)
{
    if (isRunning() && !m_unknown.contains(id))
        m_unknown.append(id);
}

bool BulkTransfer::checkStart(ConfigElement* root, Operation operation, QList<Entry>& entries)
{
    if (!m_link.isConnected()) {
        m_log.write(LogChannel::Replies, LogKind::Error, tr("Откройте порт!!!"), true);
        return false;
    }
    if (m_context.document().isEmpty()) {
        m_log.write(LogChannel::Replies, LogKind::Error, tr("Загрузите шаблон или конфигурацию !!!!"), true);
        if (m_notifier)
            m_notifier->showRepliesPage();
        return false;
    }
    QStringList collected;
    ConfigDocument::collectParams(root, collected);
    if (collected.isEmpty()) {
        if (operation == Operation::Read) {
            m_log.write(LogChannel::Replies, LogKind::Error,
                        tr("Нечего читать - загрузите валидный файл конфигурации!!!!"), true);
        } else {
            m_log.write(LogChannel::Replies, LogKind::Error,
                        tr("Нечего сохранять - настройки после чтения конфигурации из устройства не менялись"), true);
            m_log.write(LogChannel::Replies, LogKind::Error, tr("или загрузите валидный файл конфигурации!!!!"), true);
        }
        if (m_notifier)
            m_notifier->showRepliesPage();
        return false;
    }
    entries.reserve(collected.size());
    for (const QString& item : collected) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        entries.append(Entry{item.left(eq), item.mid(eq + 1)});
    }
    return true;
}

void BulkTransfer::enterRunning(Operation operation)
{
    m_operation = operation;
    m_stopRequested = false;
    Q_EMIT runningChanged(true, operation);
    if (operation == Operation::Read)
        Q_EMIT statusTextChanged(tr("Получаем настройки"));
    Q_EMIT progressChanged(0);
    m_pending.clear();
    m_receiver.setAwaiter(&m_pending);
}

void BulkTransfer::leaveRunning(Operation operation)
{
    m_pending.setStoresValues(false);
    if (m_receiver.awaiter() == &m_pending)
        m_receiver.setAwaiter(nullptr);
    m_operation = Operation::None;
    Q_EMIT progressChanged(0);
    Q_EMIT runningChanged(false, operation);
}

QString BulkTransfer::lineCommand(Operation operation, const Entry& entry, bool first) const
{
    if (operation == Operation::Read)
        return DeviceCommands::readBatchPiece(entry.id, first);
    return DeviceCommands::writeBatchPiece(entry.id, entry.value);
}

bool BulkTransfer::start(Operation operation, ConfigElement* root)
{
    if (isRunning() || operation == Operation::None)
        return false;
    QList<Entry> entries;
    if (!checkStart(root, operation, entries))
        return false;
    return startEntries(operation, std::move(entries));
}

bool BulkTransfer::start(Operation operation, ConfigElement* root, const QSet<QString>& onlyIds)
{
    if (isRunning() || operation == Operation::None)
        return false;
    QList<Entry> entries;
    if (!checkStart(root, operation, entries))
        return false;
    entries.removeIf([&onlyIds](const Entry& e) { return !onlyIds.contains(e.id); });
    if (entries.isEmpty()) {
        m_log.write(LogChannel::Replies, LogKind::Error,
                    operation == Operation::Read ? tr("Нечего читать: ни один из выбранных параметров не найден")
                                                 : tr("Нечего записывать: ни один из выбранных параметров не найден"),
                    true);
        return false;
    }
    return startEntries(operation, std::move(entries));
}

bool BulkTransfer::startEntries(Operation operation, QList<Entry> entries)
{
    m_sentLines.clear();

    const bool reading = operation == Operation::Read;
    if (!reading) {
        // Every entry sends the value of the first entry with its id.
        QHash<QString, QString> firstValue;
        for (const Entry& e : entries) {
            if (!firstValue.contains(e.id))
                firstValue.insert(e.id, e.value);
        }
        for (Entry& e : entries)
            e.value = firstValue.value(e.id);
        m_sentValues = firstValue;
    }
    m_mismatches.clear();
    m_refusalSeen = false;
    m_unknown.clear();
    m_entries = std::move(entries);
    m_position = 0;
    m_refused.clear();
    m_lines.clear();
    m_linesRetired = 0;
    m_idsSent = 0;
    m_anyAnswer = false;
    m_silent = false;
    m_autoInFlight = std::min(BulkSettings::kAutoFirst, autoWidest());
    m_autoProven = 0;
    m_autoAnswered = 0;
    m_autoSettled = false;
    m_lostRound = false;
    m_lostMismatches.clear();

    enterRunning(operation);
    m_started = QDateTime::currentDateTime();
    m_log.write(LogChannel::Replies, LogKind::Operation,
                reading ? tr("Запрос параметров в трассере") : tr("Запись параметров в трассер"), true);
    m_link.sendPassword();
    if (reading)
        m_pending.setStoresValues(true);
    m_pass = Pass::Lines;
    advance();
    return true;
}

void BulkTransfer::showProgress(int reached)
{
    const int count = static_cast<int>(m_entries.size());
    const int percent = progressPercent(reached, count);
    Q_EMIT statusTextChanged(m_operation == Operation::Read ? tr("Чтение конфигурации - %1 %").arg(percent)
                                                            : tr("Запись конфигурации - %1 %").arg(percent));
    Q_EMIT progressChanged(percent);
    Q_EMIT progress(reached, count);
}

// Runs the pass until it must wait for the device or is over. Each wake-up (a reply, a deadline,
// Stop, a closed port) comes back here through wake(); a call made while it runs (a signal it
// emits may stop the operation) is taken up by the running one.
void BulkTransfer::advance()
{
    if (m_advancing)
        return;
    m_advancing = true;
    while (m_pass != Pass::None && !m_waiting) {
        const bool lines = m_pass == Pass::Lines;
        const bool over = lines ? fillLines() : fillAgainLines();
        if (over) {
            m_advancing = false;
            linesOver();
            return;
        }
        if (m_lines.isEmpty()) {
            if (lines)
                showProgress(m_position);
            continue;
        }
        if (!anyLineDone()) {
            // A deadline already reached wakes it at once, and the loop goes on.
            beginWait();
            continue;
        }
        retireLines();
    }
    m_advancing = false;
}

// Sends request lines while fewer than the allowed number await answers. True when the pass is
// over: stopped, a silent device, or every entry sent and every line retired.
bool BulkTransfer::fillLines()
{
    const int count = static_cast<int>(m_entries.size());
    if (m_silent || m_stopRequested || (m_position >= count && m_lines.isEmpty()))
        return true;
    const bool reading = m_operation == Operation::Read;
    auto refuse = [this](const Entry& e) {
        m_refused.append(e.id);
        m_pending.leaveUnanswered(e.id);
    };
    auto unsafe = [reading](const Entry& e) { return breaksCommand(e.id) || (!reading && breaksCommand(e.value)); };
    while (!m_stopRequested && m_position < count && awaiting() < requestsInFlight()) {
        if (m_lines.isEmpty())
            m_pending.clearInFlight();
        while (m_position < count && unsafe(m_entries.at(m_position)))
            refuse(m_entries.at(m_position++));
        if (m_position == count) {
            // Only refused entries were left: the last line's progress covers them.
            if (!m_lines.isEmpty())
                m_lines.last().reached = m_position;
            break;
        }
        InFlightLine sent;
        auto take = [&](const Entry& e) {
            sent.ids.append(e.id);
            m_pending.expect(e.id);
        };
        const Entry& first = m_entries.at(m_position++);
        take(first);
        QString line = lineCommand(m_operation, first, true);
        qsizetype lineBytes = utf8Length(line);
        int further = 0;
        while (!m_stopRequested && m_position < count && further < m_settings.ParamsCount) {
            const Entry& next = m_entries.at(m_position);
            if (unsafe(next)) {
                refuse(next);
                ++m_position;
                continue;
            }
            const QString piece = lineCommand(m_operation, next, false);
            const qsizetype pieceBytes = utf8Length(piece);
            if (lineBytes + pieceBytes >= m_settings.ParamsLen)
                break;
            line += piece;
            lineBytes += pieceBytes;
            take(next);
            ++further;
            ++m_position;
        }
        sent.reached = m_position;
        m_idsSent += sent.ids.size();
        sendLine(std::move(sent), line, lineAllowance(further));
    }
    return false;
}

// A round of ids asked again: one id a line.
bool BulkTransfer::fillAgainLines()
{
    if (m_stopRequested || (m_againNext >= m_againIds.size() && m_lines.isEmpty()))
        return true;
    const bool reading = m_operation == Operation::Read;
    while (!m_stopRequested && m_againNext < m_againIds.size() && awaiting() < requestsInFlight()) {
        const QString& id = m_againIds.at(m_againNext++);
        if (!reading && !m_sentValues.contains(id))
            continue;
        const Entry entry{id, m_sentValues.value(id)};
        if (breaksCommand(entry.id) || (!reading && breaksCommand(entry.value)))
            continue;
        InFlightLine line;
        line.ids = QStringList{id};
        m_pending.awaitAgain(id);
        sendLine(std::move(line), lineCommand(m_operation, entry, true), lineAllowance(0));
    }
    return false;
}

// After a wait: the lines that are done are retired, in the order sent for the operation's own
// lines, so progress never runs ahead of a line that still waits.
void BulkTransfer::retireLines()
{
    settleLines();
    if (m_pass == Pass::Again) {
        m_lines.erase(std::remove_if(m_lines.begin(), m_lines.end(), [](const auto& l) { return l.retired; }),
                      m_lines.end());
        keepPending();
        return;
    }
    while (!m_lines.isEmpty() && m_lines.first().retired) {
        const InFlightLine& done = m_lines.first();
        ++m_linesRetired;
        // Any id ticked off, in this line or late from an earlier one, is an answer; so is a
        // refused value, which leaves its id unconfirmed.
        if (!m_stopRequested && (done.pending.size() < done.ids.size() ||
                                 m_pending.unanswered().size() < m_idsSent + m_refused.size() || m_refusalSeen))
            m_anyAnswer = true;
        if (!m_anyAnswer && !m_stopRequested && m_linesRetired >= kSilentLineLimit) {
            m_silent = true;
            return;
        }
        if (autoInFlight())
            judgeInFlight(done);
        showProgress(done.reached);
        m_lines.removeFirst();
    }
    if (awaiting() > 0)
        keepPending();
}

// With requests in flight found automatically, each line the operation retires judges the
// setting it was sent at: lines answered in full widen it, one at a time, up to the widest; the
// first line left short settles it, for the rest of the operation, at the widest setting at which
// every line was answered (1 when none was), and what was lost is asked again at the end.
void BulkTransfer::judgeInFlight(const InFlightLine& line)
{
    if (m_autoSettled || m_stopRequested)
        return;
    if (line.pending.isEmpty()) {
        if (line.inFlight != m_autoInFlight || ++m_autoAnswered < BulkSettings::kAutoProofLines)
            return;
        m_autoProven = m_autoInFlight;
        m_autoAnswered = 0;
        if (m_autoInFlight < autoWidest())
            ++m_autoInFlight;
        return;
    }
    const int failedAt = line.inFlight;
    m_autoInFlight = m_autoProven < failedAt ? std::max(1, m_autoProven) : std::max(1, failedAt - 1);
    m_autoSettled = true;
    m_log.write(LogChannel::Replies, LogKind::Operation,
                tr("Строка запросов при %1 одновременных запросах получила не все ответы: дальше не больше %2")
                    .arg(failedAt)
                    .arg(m_autoInFlight),
                true);
}

// The pass's lines are over: the next round of ids asked again, or the end of the operation.
void BulkTransfer::linesOver()
{
    m_link.holdReads(0);
    m_waiting = false;
    m_waitTimer.stop();
    if (m_pass == Pass::Again) {
        m_pending.clearInFlight();
        if (m_lostRound) {
            lostRoundEnded();
            ownLinesOver();
            return;
        }
        if (m_rounds) {
            const QStringList answered = m_rounds->roundEnded(m_pending.unanswered());
            for (const QString& id : answered)
                m_pending.settle(id);
        }
        nextRound();
        return;
    }
    // Lines the device may have lost while the setting was too wide: their unanswered ids, and
    // the ids confirmed with another value (a line that lost its end runs into the next one).
    if (autoInFlight() && m_autoSettled && !m_stopRequested && !m_silent) {
        QStringList lost = m_pending.unanswered();
        for (const Mismatch& m : std::as_const(m_mismatches))
            lost.append(m.id);
        lost.removeDuplicates();
        for (const QString& id : std::as_const(m_refused))
            lost.removeAll(id);
        if (!lost.isEmpty()) {
            startLostRound(lost);
            return;
        }
    }
    ownLinesOver();
}

// The operation's own lines, and what they lost, are over: the rounds of asking again, or the end.
void BulkTransfer::ownLinesOver()
{
    if (m_rounds && !m_stopRequested && !m_silent) {
        m_rounds->begin(static_cast<int>(m_operation));
        nextRound();
        return;
    }
    finish();
}

void BulkTransfer::startLostRound(const QStringList& ids)
{
    m_lostRound = true;
    m_lostBefore.clear();
    for (const QString& id : m_pending.unanswered())
        ++m_lostBefore[id];
    m_lostConfirmed.clear();
    m_lostMismatches.clear();
    for (auto it = m_mismatches.begin(); it != m_mismatches.end();) {
        if (ids.contains(it->id)) {
            m_lostMismatches.append(*it);
            it = m_mismatches.erase(it);
        } else {
            ++it;
        }
    }
    m_log.write(LogChannel::Replies, LogKind::Operation,
                tr("Повторный запрос параметров, потерянных устройством, по одному в строке: <detail>%1")
                    .arg(ids.join(QLatin1Char(' '))),
                true);
    m_pass = Pass::Again;
    m_againIds = ids;
    m_againNext = 0;
    m_lines.clear();
    m_pending.clearInFlight();
    // A line the device lost the end of may have left its start in the device's buffer, where
    // the first id asked again would run into it and be lost for good.
    m_link.sendLineEnd();
    advance();
}

void BulkTransfer::lostRoundEnded()
{
    for (const QString& id : std::as_const(m_againIds)) {
        // An id the document holds twice was asked once; its one answer settles both.
        if (m_pending.unanswered().count(id) < m_lostBefore.value(id))
            m_pending.settle(id);
    }
    // A value sent again and not confirmed keeps the confirmation it had.
    for (const Mismatch& m : std::as_const(m_lostMismatches)) {
        if (!m_lostConfirmed.contains(m.id))
            m_mismatches.append(m);
    }
    m_lostMismatches.clear();
    m_lostConfirmed.clear();
    m_lostBefore.clear();
    m_againIds.clear();
    m_lostRound = false;
}

void BulkTransfer::nextRound()
{
    const QStringList ids = m_stopRequested ? QStringList() : m_rounds->nextRound(m_pending.unanswered());
    if (ids.isEmpty()) {
        finish();
        return;
    }
    m_pass = Pass::Again;
    m_againIds = ids;
    m_againNext = 0;
    m_lines.clear();
    m_pending.clearInFlight();
    // Ids go unanswered above all when the device restarted or locked itself meanwhile; either
    // way it wants the password again before it answers. A line end first ends the start of a
    // line the device may hold without its end, which the password would otherwise run into.
    m_link.sendLineEnd();
    m_link.sendPassword();
    advance();
}

void BulkTransfer::finish()
{
    const Operation operation = m_operation;
    const bool reading = operation == Operation::Read;
    m_pass = Pass::None;
    m_lines.clear();
    m_againIds.clear();

    Outcome outcome;
    outcome.started = true;
    outcome.stopped = m_stopRequested;
    outcome.deviceSilent = m_silent;
    outcome.settledInFlight = autoInFlight() ? m_autoInFlight : 0;
    m_lastAutoSettled = autoInFlight() && m_autoSettled ? m_autoInFlight : 0;
    outcome.total = static_cast<int>(m_entries.size());
    outcome.asked = m_position;
    outcome.neverAsked = outcome.total - m_position;
    QSet<QString> listed;
    for (qsizetype i = m_position; i < m_entries.size(); ++i)
        if (const QString& id = m_entries.at(i).id; !listed.contains(id)) {
            listed.insert(id);
            outcome.neverSentIds.append(id);
        }
    m_entries.clear();

    leaveRunning(operation);
    const QString elapsed = elapsedText(m_started.msecsTo(QDateTime::currentDateTime()));
    if (reading) {
        m_log.write(LogChannel::Replies, LogKind::Operation,
                    tr("Чтение конфигурации окончено. Затраченное время - %1").arg(elapsed), true);
        Q_EMIT statusTextChanged(tr("Чтение конфигурации окончено"));
    } else {
        Q_EMIT statusTextChanged(tr("Запись конфигурации окончена"));
        m_log.write(LogChannel::Replies, LogKind::Operation,
                    tr("Запись конфигурации окончена. Затраченное время - %1").arg(elapsed), true);
    }
    if (m_silent) {
        const QString silent = tr("Устройство не отвечает на пароль и запросы: проверьте пароль, скорость порта, "
                                  "кабель и выбранный порт");
        m_log.write(LogChannel::Replies, LogKind::Error, silent, true);
        // What ended it, where the operator looks, not only that it ended.
        Q_EMIT statusTextChanged(silent);
        if (m_notifier)
            m_notifier->showRepliesPage();
    }
    outcome.failedIds = m_pending.takeUnanswered();
    for (const QString& id : std::as_const(outcome.failedIds))
        if (m_unknown.contains(id) && !outcome.unknownIds.contains(id))
            outcome.unknownIds.append(id);
    m_unknown.clear();
    outcome.mismatches = m_mismatches;
    m_sentValues.clear();
    m_mismatches.clear();
    // Nothing is substituted or reported one by one for a silent device: the values were never
    // read, not read as empty.
    if (!m_silent) {
        QHash<QString, QString> substitutes;
        if (reading)
            substitutes = substituteUnanswered(outcome.failedIds);
        report(operation, outcome.failedIds, m_refused, outcome.mismatches, substitutes);
    }
    m_refused.clear();
    Q_EMIT finished(outcome);
}

qint64 BulkTransfer::lineAllowance(int furtherIds) const
{
    // The settings file may hold a negative wait; it shortens no line below its fixed allowance.
    const qint64 perId = std::max(0, m_settings.WaitTime);
    return qint64(furtherIds) * perId + (m_operation == Operation::Read ? 500 : 1000);
}

void BulkTransfer::sendLine(InFlightLine line, const QString& text, qint64 allowanceMs)
{
    line.pending = line.ids;
    line.inFlight = requestsInFlight();
    m_lastLineBytes = text.size() + 2; // one byte a character and the line end
    m_link.sendCommand(text);
    line.deadline = QDeadlineTimer(allowanceMs, Qt::PreciseTimer);
    m_lines.append(std::move(line));
    m_sentLines.append(SentLine{text, allowanceMs});
    Q_EMIT lineSent(text, allowanceMs);
}

void BulkTransfer::keepPending()
{
    m_pending.clearInFlight();
    for (const InFlightLine& l : std::as_const(m_lines)) {
        if (!l.retired)
            m_pending.awaitAgain(l.pending);
    }
}

int BulkTransfer::autoWidest() const
{
    return m_autoCeiling > 0 ? std::min(m_autoCeiling, BulkSettings::kAutoWidest) : BulkSettings::kAutoWidest;
}

int BulkTransfer::requestsInFlight() const
{
    if (autoInFlight())
        return m_autoInFlight;
    return std::max(1, m_settings.RequestsInFlight);
}

int BulkTransfer::awaiting() const
{
    return static_cast<int>(std::count_if(m_lines.cbegin(), m_lines.cend(), [](const auto& l) { return !l.retired; }));
}

// The receiver takes an answered id's first occurrence out of the ids in flight: the ids of the
// lines awaiting answers, in the order sent. So the occurrences left of an id are its
// last ones, and each line's unanswered ids follow from counting them back from the newest line.
// It runs at every wake-up, over the few ids in flight: a list of the distinct ids with their
// counts does it without hashing any and without allocating; only settings that put many ids
// in flight need an index to the list.
void BulkTransfer::matchAnswers()
{
    struct Left
    {
        const QString* id;
        int count;
    };
    constexpr qsizetype kScanned = 32;
    const QStringList& batch = m_pending.inFlight();
    QVarLengthArray<Left, kScanned> left;
    QHash<QStringView, qsizetype> index;
    const bool indexed = batch.size() > kScanned;
    auto find = [&](const QString& id) -> Left* {
        if (indexed) {
            const auto at = index.constFind(QStringView(id));
            return at == index.cend() ? nullptr : &left[*at];
        }
        const auto at = std::find_if(left.begin(), left.end(), [&id](const Left& l) { return *l.id == id; });
        return at == left.end() ? nullptr : at;
    };
    for (const QString& id : batch) {
        if (Left* known = find(id)) {
            ++known->count;
            continue;
        }
        if (indexed)
            index.insert(QStringView(id), left.size());
        left.append(Left{&id, 1});
    }
    for (auto line = m_lines.rbegin(); line != m_lines.rend(); ++line) {
        if (line->retired)
            continue;
        const QStringList& ids = line->ids;
        QVarLengthArray<bool, kScanned> answered(ids.size());
        for (qsizetype i = ids.size() - 1; i >= 0; --i) {
            Left* known = find(ids.at(i));
            answered[i] = !known || known->count == 0;
            if (!answered[i])
                --known->count;
        }
        // Rebuilt in place: after its first answer a line's list keeps its storage.
        line->pending.clear();
        for (qsizetype i = 0; i < ids.size(); ++i) {
            if (!answered[i])
                line->pending.append(ids.at(i));
        }
    }
}

bool BulkTransfer::lineDone(const InFlightLine& line) const
{
    // Deadlines less than a millisecond away count as reached.
    return m_stopRequested || line.pending.isEmpty() || line.deadline.remainingTimeNSecs() < 1000000;
}

bool BulkTransfer::anyLineDone()
{
    matchAnswers();
    return std::any_of(m_lines.cbegin(), m_lines.cend(), [this](const auto& l) { return !l.retired && lineDone(l); });
}

void BulkTransfer::settleLines()
{
    // Replies held back by read moderation are taken before a line is judged by its deadline.
    if (std::any_of(m_lines.cbegin(), m_lines.cend(),
                    [](const auto& l) { return !l.retired && l.deadline.remainingTimeNSecs() < 1000000; }))
        m_link.takeWaiting();
    matchAnswers();
    for (InFlightLine& line : m_lines) {
        if (!line.retired && lineDone(line))
            line.retired = true;
    }
}

void BulkTransfer::beginWait()
{
    if (requestsInFlight() > 1)
        m_link.holdReads(readHoldMs());
    QDeadlineTimer deadline = QDeadlineTimer::Forever;
    for (const InFlightLine& line : std::as_const(m_lines)) {
        if (!line.retired && line.deadline < deadline)
            deadline = line.deadline;
    }
    m_waitDeadline = deadline;
    m_waiting = true;
    armWait();
}

// A line is done (or Stop, a closed port): the pass goes on from its answers.
void BulkTransfer::wake()
{
    m_wakeQueued = false;
    if (!m_waiting)
        return;
    m_waiting = false;
    m_waitTimer.stop();
    retireLines();
    advance();
}

// Stop and a closed port come from the operator's handlers and the link's own signals; the
// operation takes them up once those have returned.
void BulkTransfer::wakeLater()
{
    if (!m_waiting || m_wakeQueued)
        return;
    m_wakeQueued = true;
    QMetaObject::invokeMethod(this, &BulkTransfer::wake, Qt::QueuedConnection);
}

// The wait's timer, kept from one wait to the next and connected once: a timer made and
// connected for every request line cost more than the rest of the line's wait. QTimer takes
// an int of milliseconds; a longer allowance is served in several turns.
void BulkTransfer::armWait()
{
    if (!m_waiting)
        return;
    const qint64 leftNs = m_waitDeadline.remainingTimeNSecs();
    if (leftNs < 1000000) {
        wake();
        return;
    }
    m_waitTimer.start(static_cast<int>(std::min<qint64>((leftNs + 999999) / 1000000, INT_MAX)));
}

// The receiver has handled reply lines. The check runs right in that wake-up: a queued check
// would cost a second pass of the event loop for every reply line. Only a line that is done
// moves the operation on, once the receiver has returned (a deadline's check reads the port).
void BulkTransfer::repliesHandled()
{
    if (!m_waiting)
        return;
    if (anyLineDone())
        wakeLater();
    else if (requestsInFlight() > 1)
        m_link.holdReads(readHoldMs()); // reading the port ended the last hold
}

// How long received bytes may gather before the engine takes them, with lines in flight. The
// engine sends the next line once the oldest line in flight is answered, which may happen right
// after the hold starts; the device then still has the ids of the later lines to answer, which
// keep it busy at least as long as their shortest answers take on the wire. The next request
// line must reach it within that time, with a margin for a late wake-up.
int BulkTransfer::readHoldMs() const
{
    const qint32 baud = m_link.baudRate();
    if (baud <= 0)
        return 0;
    qsizetype laterIds = 0;
    bool oldest = true;
    for (const InFlightLine& line : m_lines) {
        if (line.retired)
            continue;
        if (!oldest)
            laterIds += line.pending.size();
        oldest = false;
    }
    const qint64 bytes = qint64(laterIds) * kShortestAnswerBytes - m_lastLineBytes;
    const double holdMs = double(bytes) * 10000.0 / baud - kReadHoldMarginMs; // ten bits a byte
    return holdMs < 1 ? 0 : int(std::min<double>(holdMs, kMaxReadHoldMs));
}

// An unanswered parameter of a read is not left holding a value the device never confirmed:
// a string becomes empty, anything else "0", whatever its limits. Returns the text the report
// shows for each substituted id.
QHash<QString, QString> BulkTransfer::substituteUnanswered(const QStringList& ids)
{
    QHash<QString, QString> shown;
    for (const QString& id : ids) {
        ConfigElement* element = m_context.document().findParam(id);
        if (!element)
            continue;
        const Parameter parameter(element);
        if (parameter.isString()) {
            parameter.setValue(QString());
            shown.insert(id, tr("[ПУСТАЯ СТРОКА]"));
        } else {
            parameter.setValue(QStringLiteral("0"));
            shown.insert(id, QStringLiteral("0"));
        }
    }
    return shown;
}

void BulkTransfer::report(Operation operation, const QStringList& failedIds, const QStringList& refusedIds,
                          const QList<Mismatch>& mismatches, const QHash<QString, QString>& substitutes)
{
    if (failedIds.isEmpty() && mismatches.isEmpty())
        return;
    const bool reading = operation == Operation::Read;
    m_log.write(LogChannel::Replies, LogKind::Error,
                reading ? tr("Были ошибки при чтении конфигурации") : tr("Были ошибки при записи конфигурации"), true);
    if (m_notifier)
        m_notifier->showRepliesPage();
    for (const Mismatch& mismatch : mismatches) {
        const ConfigElement* element = m_context.document().findParam(mismatch.id);
        if (!element)
            continue;
        m_log.write(LogChannel::Replies, LogKind::Error,
                    tr("Параметр <detail>%1 (%2%3 - %4)<main> подтверждён с другим значением: "
                       "отправлено <detail>%5<main>, подтверждено <detail>%6")
                        .arg(mismatch.id, ConstParameter(element).blockPrefix(), ConstParameter(element).name(),
                             ConstParameter(element).description(), mismatch.sent, mismatch.confirmed),
                    true);
    }
    if (!m_failureLines)
        return;
    for (const QString& id : failedIds) {
        // Ids whose element went with a replaced document are dropped without a message.
        const ConfigElement* element = m_context.document().findParam(id);
        if (!element)
            continue;
        const ConstParameter parameter(element);
        const QString prefix = parameter.blockPrefix();
        const QString name = parameter.name();
        const QString desc = parameter.description();
        if (refusedIds.contains(id)) {
            m_log.write(LogChannel::Replies, LogKind::Error,
                        reading ? tr("Параметр <detail>%1<main> не запрошен: его номер содержит "
                                     "\";\", CR или LF, и устройство выполнило бы текст после них")
                                      .arg(id)
                                : tr("Параметр <detail>%1<main> не записан: его номер или значение "
                                     "содержит \";\", CR или LF, и устройство выполнило бы текст после них")
                                      .arg(id),
                        true);
        }
        if (reading) {
            m_log.write(LogChannel::Replies, LogKind::Error,
                        tr("Ошибка получения параметра <detail>%1 (%2%3 - %4), <note>установлено "
                           "значение  -<detail> %5")
                            .arg(id, prefix, name, desc, substitutes.value(id)),
                        true);
        } else {
            m_log.write(LogChannel::Replies, LogKind::Error,
                        tr("Ошибка записи параметра <detail>%1 (%2%3 - %4) <note>в значение  - "
                           "<detail> %5")
                            .arg(id, prefix, name, desc, parameter.value()),
                        true);
        }
    }
}

} // namespace zr
