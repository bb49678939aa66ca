#include "device/UnansweredRetry.h"

#include "device/DeviceContext.h"
#include "device/LogSink.h"

#include <QHash>

namespace zr {

UnansweredRetry::UnansweredRetry(BulkTransfer& bulk, DeviceContext& context, LogSink& log, QObject* parent)
    : QObject(parent), m_bulk(bulk), m_context(context), m_log(log)
{
    m_bulk.setFinishingStep([this](BulkTransfer::Operation) { run(); });
}

void UnansweredRetry::run()
{
    m_recovered.clear();
    for (int round = 1; round <= m_rounds && !m_context.StopRequested; ++round) {
        QStringList ids = m_context.UnansweredIds;
        ids.removeDuplicates();
        if (ids.isEmpty())
            return;
        QHash<QString, int> before;
        for (const QString& id : std::as_const(m_context.UnansweredIds))
            ++before[id];
        m_log.LogWrite(LogChannel::Replies,
                       tr("Повторный запрос параметров без ответа (%1 из %2): <color clBlack>%3")
                           .arg(round)
                           .arg(m_rounds)
                           .arg(ids.join(QLatin1Char(' '))),
                       true, LogColours::clBlue);
        m_bulk.askAgain(ids);
        for (const QString& id : std::as_const(ids)) {
            // An id the document holds twice was asked once; its one answer settles both.
            if (m_context.UnansweredIds.count(id) < before.value(id)) {
                m_context.UnansweredIds.removeAll(id);
                m_recovered.append(id);
            }
        }
    }
}

} // namespace zr
