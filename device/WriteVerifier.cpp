/*
 * Checks a write by reading the same ids back and comparing. start() takes a snapshot of the sent
 * values and starts the reader; the reader's finished signal leads to readFinished(), which sorts
 * each id into matching, mismatched or unread, logs the outcome and emits the result. The
 * snapshot, the root pointer and the failure-line setting on the shared transfer carry over from
 * one step to the other, so one check has to end before the next starts.
 */
#include "device/WriteVerifier.h"

#include "base/LogSink.h"
#include "device/CopyReader.h"
#include "device/DeviceContext.h"
#include "document/ConfigDocument.h"
#include "document/Parameter.h"
#include "document/ValueValidation.h"

#include <QHash>

namespace zr {

// Mismatches come first, then unread ids. Unknown ids are already among the unread ones, so adding
// them too would list them twice.
QStringList WriteVerifier::Result::failedIds() const
{
    QStringList ids;
    for (const Mismatch& m : mismatches)
        ids.append(m.id);
    ids += unreadIds;
    return ids;
}

WriteVerifier::WriteVerifier(BulkTransfer& bulk, DeviceContext& context, LogSink& log, QObject* parent)
    : QObject(parent), m_log(log), m_bulk(bulk), m_reader(bulk, context)
{
    connect(&m_reader, &CopyReader::finished, this, &WriteVerifier::readFinished);
}

QString WriteVerifier::displayName(const ConfigElement* element)
{
    return ConstParameter(element).displayName();
}

// The root is kept as a plain pointer and searched again when the read ends, so the element must
// stay alive until finished() is emitted.
void WriteVerifier::start(ConfigElement* writtenRoot)
{
    // What the write sent: every id once, with the value of its first entry.
    m_writtenRoot = writtenRoot;
    WrittenValues written = WrittenValues::of(writtenRoot);
    m_order = std::move(written.order);
    m_sent = std::move(written.values);
    m_log.write(LogChannel::Replies, LogKind::Operation, tr("Проверка записи: чтение записанных параметров"), true);
    m_bulk.setFailureLines(m_readFailureLines);
    m_reader.start(writtenRoot);
}

void WriteVerifier::readFinished()
{
    Result result;
    const CopyReader::Result read = m_reader.takeResult();
    // Restored ahead of the early return below, so a read that was stopped or never started does
    // not leave the transfer silent for later operations.
    m_bulk.setFailureLines(true);
    result.started = read.started;
    result.stopped = read.stopped;
    if (!read.started || read.stopped) {
        Q_EMIT finished(result);
        return;
    }
    const QStringList& order = m_order;
    const QHash<QString, QString>& sent = m_sent;
    ConfigElement* writtenRoot = m_writtenRoot;
    for (const QString& id : order) {
        // Unanswered ids are not counted as checked: of 10 sent with 2 unanswered, checked ends at
        // 8.
        if (read.unansweredIds.contains(id)) {
            result.unreadIds.append(id);
            if (read.unknownIds.contains(id))
                result.unknownIds.append(id);
            continue;
        }
        ++result.checked;
        const ConfigElement* held = ConfigDocument::findParamElement(read.copyRoot, id);
        const QString value = held ? held->attribute(xml::ParamValue) : QString();
        const ConfigElement* element = ConfigDocument::findParamElement(writtenRoot, id);
        // An id absent from the copy is a mismatch even when an empty text was sent; the empty
        // value above serves only the report.
        if (held && SameParamValue(element, value, sent.value(id)))
            continue;
        Mismatch mismatch{id, element ? displayName(element) : QString(), sent.value(id), value};
        m_log.write(LogChannel::Replies, LogKind::Error,
                    tr("Параметр <detail>%1 (%2)<main> не совпадает: записано <detail>\"%3\"<main>"
                       ", в устройстве <detail>\"%4\"")
                        .arg(mismatch.id, mismatch.name, mismatch.sent, mismatch.read),
                    true);
        result.mismatches.append(mismatch);
    }
    // Here no id is unread, so checked equals the number of ids sent.
    if (result.ok()) {
        m_log.write(LogChannel::Replies, LogKind::Operation,
                    tr("Проверка записи: все %1 параметров совпадают").arg(result.checked), true);
    } else {
        m_log.write(LogChannel::Replies, LogKind::Error,
                    tr("Проверка записи: несовпадений - %1, без ответа - %2")
                        .arg(result.mismatches.size())
                        .arg(result.unreadIds.size()),
                    true);
    }
    Q_EMIT finished(result);
}

} // namespace zr
