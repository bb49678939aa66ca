/*
 * Holds the ids of one expected read until the bulk transfer finishes, then sorts them by its
 * outcome for the tree model and reports an early end as text. A finished signal with no
 * expectation pending is ignored, so expect() has to precede the start.
 */
#include "ui/mainwindow/ReadReporter.h"

#include "device/SerialLink.h"
#include "document/ConfigDocument.h"
#include "document/ParamIndex.h"
#include "document/Parameter.h"
#include "ui/tree/ParameterTreeModel.h"

#include <QSet>

namespace zr {

ReadReporter::ReadReporter(BulkTransfer& bulk, SerialLink& link, ParameterTreeModel& model, QObject* parent)
    : QObject(parent), m_model(model)
{
    connect(&bulk, &BulkTransfer::finished, this, &ReadReporter::readFinished);
    connect(&link, &SerialLink::portLost, this, [this] {
        if (m_expected)
            m_linkLost = true;
    });
}

void ReadReporter::expect(const ConfigElement* root)
{
    m_ids.clear();
    // Stored in normalised form, because readFinished() compares them as plain strings with the
    // ids of the outcome.
    forEachParameter(
        root, [this](const ConstParameter& parameter) { m_ids.append(ParamIndex::normalisedId(parameter.id())); });
    m_expected = true;
    m_linkLost = false;
}

void ReadReporter::forget()
{
    m_expected = false;
    m_ids.clear();
}

void ReadReporter::readFinished(const BulkTransfer::Outcome& outcome)
{
    if (!m_expected)
        return;
    m_expected = false;
    // A silent device got no substitutes: its values were never read, nor marked as read.
    if (!outcome.deviceSilent) {
        // With ids 1, 2 and 3, where 2 failed and 3 was never sent, the model gets 2 as unread and
        // 1 as read; 3 is in neither list.
        const QSet<QString> notRead(outcome.failedIds.cbegin(), outcome.failedIds.cend());
        const QSet<QString> notSent(outcome.neverSentIds.cbegin(), outcome.neverSentIds.cend());
        QStringList read;
        for (const QString& id : std::as_const(m_ids))
            if (!notRead.contains(id) && !notSent.contains(id))
                read << id;
        m_model.updateUnread(outcome.failedIds, read);
        Q_EMIT marksChanged();
    }
    m_ids.clear();
    if (outcome.deviceSilent)
        return;
    // Tested first, so a read that was both lost and stopped is reported as lost.
    if (m_linkLost)
        Q_EMIT statusReported(tr("Связь потеряна: прочитано %1 из %2").arg(outcome.answered()).arg(outcome.total));
    else if (outcome.stopped)
        Q_EMIT statusReported(tr("Чтение остановлено: %1 из %2").arg(outcome.answered()).arg(outcome.total));
}

} // namespace zr
