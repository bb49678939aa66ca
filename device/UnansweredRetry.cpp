#include "device/UnansweredRetry.h"

#include "base/LogSink.h"
#include "device/DeviceContext.h"

namespace zr {

UnansweredRetry::UnansweredRetry(BulkTransfer& bulk, DeviceContext& context, LogSink& log, QObject* parent)
    : QObject(parent), m_bulk(bulk), m_context(context), m_log(log)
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

QStringList UnansweredRetry::nextRound()
{
    m_asked.clear();
    if (++m_round > m_rounds || m_context.stopRequested)
        return {};
    QStringList ids = m_context.unansweredIds;
    ids.removeDuplicates();
    if (ids.isEmpty())
        return {};
    m_before.clear();
    for (const QString& id : std::as_const(m_context.unansweredIds))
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

void UnansweredRetry::roundEnded()
{
    for (const QString& id : std::as_const(m_asked)) {
        // An id the document holds twice was asked once; its one answer settles both.
        if (m_context.unansweredIds.count(id) < m_before.value(id)) {
            m_context.unansweredIds.removeAll(id);
            m_recovered.append(id);
        }
    }
    m_asked.clear();
}

} // namespace zr
