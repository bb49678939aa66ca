#pragma once

#include "device/CopyReader.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace zr {

class BulkTransfer;
class ConfigElement;
class DeviceContext;
class LogSink;

// Reads back every id a write sent (with the packing and allowances of a read, into a copy of
// the document) and compares what the device holds with what was sent: whole numbers by their
// value, in whatever notation each is written, everything else as texts, exactly. A
// device that confirms a write and keeps its old value is caught here and nowhere else.
// start() returns at once; finished() follows every start.
class WriteVerifier final : public QObject
{
    Q_OBJECT
public:
    struct Mismatch
    {
        QString id;
        QString name; // with the IO block's name first for a parameter inside a block
        QString sent;
        QString read;
    };
    struct Result
    {
        bool started = false;
        bool stopped = false;
        int checked = 0;
        QList<Mismatch> mismatches;
        QStringList unreadIds; // not answered when read back: neither confirmed nor refuted
        // Of unreadIds, those the device said it does not know ("Invalid param ID"): an answer, not
        // silence, for a caller that words the two apart.
        QStringList unknownIds;
        bool ok() const { return started && !stopped && mismatches.isEmpty() && unreadIds.isEmpty(); }
        QStringList failedIds() const;
    };

    WriteVerifier(BulkTransfer& bulk, DeviceContext& context, LogSink& log, QObject* parent = nullptr);

    // `writtenRoot` is the element the write started from; its values are the ones sent.
    void start(ConfigElement* writtenRoot);
    void cancel() { m_reader.cancel(); }
    // Whether the read's own end report names each parameter it could not read (the default), or
    // leaves that to the caller, who names them from the result in its own words.
    void setReadFailureLines(bool on) { m_readFailureLines = on; }

    static QString displayName(const ConfigElement* element);

Q_SIGNALS:
    void finished(const zr::WriteVerifier::Result& result);

private:
    void readFinished();

    LogSink& m_log;
    BulkTransfer& m_bulk;
    CopyReader m_reader;
    bool m_readFailureLines = true;
    ConfigElement* m_writtenRoot = nullptr;
    QStringList m_order;            // the ids written, each once, in the order sent
    QHash<QString, QString> m_sent; // by id
};

} // namespace zr
