/*
 * Serves a bulk transfer as its answer rounds from construction to destruction, so the transfer
 * must outlive it. begin() resets the count, nextRound() notes how often each id is missing and
 * names the ids to ask, and roundEnded() compares the new list with those notes to tell which ids
 * answered.
 */
#include "device/UnansweredRetry.h"

#include "base/LogSink.h"

namespace zr {

UnansweredRetry::UnansweredRetry(BulkTransfer& bulk, LogSink& log, QObject* parent)
    : QObject(parent), m_bulk(bulk), m_log(log)
{
    m_bulk.setAnswerRounds(this);
}

UnansweredRetry::~UnansweredRetry()
{
    m_bulk.setAnswerRounds(nullptr);
}

void UnansweredRetry::begin(int /*operation*/)
{
    m_recovered.clear();
    m_round = 0;
}

QStringList UnansweredRetry::nextRound(const QStringList& unanswered)
{
    m_asked.clear();
    // With two rounds set, the third call returns an empty list; with zero, the first does.
    if (++m_round > m_rounds)
        return {};
    QStringList ids = unanswered;
    ids.removeDuplicates();
    if (ids.isEmpty())
        return {};
    // Counted before duplicates are dropped: "A A B" is asked as "A B" but noted as A 2, B 1.
    m_before.clear();
    for (const QString& id : unanswered)
        ++m_before[id];
    m_log.write(LogChannel::Replies, LogKind::Operation,
                tr("Повторный запрос параметров без ответа (%1 из %2): <detail>%3")
                    .arg(m_round)
                    .arg(m_rounds)
                    .arg(ids.join(QLatin1Char(' '))),
                true);
    m_asked = ids;
    return ids;
}

QStringList UnansweredRetry::roundEnded(const QStringList& unanswered)
{
    QStringList answered;
    for (const QString& id : std::as_const(m_asked)) {
        // An id the document holds twice was asked once; its one answer settles both.
        if (unanswered.count(id) < m_before.value(id))
            answered.append(id);
    }
    m_recovered.append(answered);
    m_asked.clear();
    return answered;
}

} // namespace zr
