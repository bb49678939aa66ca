/*
 * Turns the end of a bulk write into at most one status message. While the writer runs, the
 * constructor's connections gather a lost link and the ids of refused values; writeFinished()
 * takes both and picks the message.
 */
#include "ui/mainwindow/WriteReporter.h"

#include "device/ResponseDispatcher.h"
#include "device/SerialLink.h"
#include "ui/mainwindow/SafeWriter.h"

namespace zr {

WriteReporter::WriteReporter(SafeWriter& writer, SerialLink& link, ResponseDispatcher& receiver, QObject* parent)
    : QObject(parent), m_writer(writer)
{
    connect(&writer, &SafeWriter::writeFinished, this, &WriteReporter::writeFinished);
    connect(&link, &SerialLink::portLost, this, [this] {
        if (m_writer.isRunning())
            m_linkLost = true;
    });
    // An id refused several times during one write is listed once.
    connect(&receiver, &ResponseDispatcher::valueRefused, this, [this](const QString& id) {
        if (m_writer.isRunning() && !m_refusedIds.contains(id))
            m_refusedIds.append(id);
    });
}

void WriteReporter::writeFinished(const CheckedWrite::Result& result)
{
    // Copied and cleared before the early return, so that nothing gathered during one write shows
    // up in the report of the next.
    const bool linkLost = m_linkLost;
    const QStringList refused = m_refusedIds;
    m_linkLost = false;
    m_refusedIds.clear();
    const BulkTransfer::Outcome& write = result.write;
    // A write refused at its start, or a backup that failed, has said so itself.
    if (!write.started)
        return;
    // The order is the priority: a lost link hides a stop, and refused values are told only when
    // neither the write nor its check was cut short.
    if (linkLost)
        Q_EMIT statusReported(tr("Связь потеряна: записано %1 из %2").arg(write.answered()).arg(write.total));
    else if (write.stopped)
        Q_EMIT statusReported(tr("Запись остановлена: %1 из %2").arg(write.answered()).arg(write.total));
    else if (result.stopped)
        Q_EMIT statusReported(tr("Запись окончена, проверка записи остановлена"));
    else if (!refused.isEmpty())
        Q_EMIT statusReported(tr("Устройство не приняло значения: %1").arg(refused.join(QStringLiteral(", "))));
}

} // namespace zr
