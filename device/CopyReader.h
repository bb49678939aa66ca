#pragma once

#include "device/BulkTransfer.h"
#include "document/ConfigDocument.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace zr {

class ConfigElement;
class DeviceContext;

// Reads the device's values for the parameters under an element into a copy of the context's
// document; the document itself, its values and its modified flag stay as they were. The copy
// stands in the context's place only while the read waits, so the receiver stores into it as in
// any read; its valueStored signals during that time speak of the copy.
//
// start() returns at once; finished() follows every start, also one that could not begin.
class CopyReader final : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        bool started = false;
        bool stopped = false;
        bool deviceSilent = false;            // answered none of the first lines: nothing was read
        QStringList unansweredIds;            // given a substitute in the copy
        QStringList unknownIds;               // of those, the ids the device does not know
        std::unique_ptr<ConfigDocument> copy; // the document with the device's values
        ConfigElement* copyRoot = nullptr;    // in the copy, the element matching the one read
    };

    CopyReader(BulkTransfer& bulk, DeviceContext& context, QObject* parent = nullptr);
    ~CopyReader() override;

    void start(ConfigElement* root);
    void cancel();
    bool isRunning() const { return m_running; }
    // The last read's result, taken out of the reader.
    Result takeResult() { return std::move(m_result); }

    // A deep copy of the declaration and every element with its attributes in order.
    static void copyDocument(const ConfigDocument& from, ConfigDocument& to);
    // The element of `copy` at the position `element` has in its own document; null when the
    // copy has no such position.
    static ConfigElement* counterpart(const ConfigElement* element, const ConfigDocument& copy);

Q_SIGNALS:
    void finished();

private:
    void readFinished(const zr::BulkTransfer::Outcome& outcome);

    BulkTransfer& m_bulk;
    DeviceContext& m_context;
    Result m_result;
    bool m_running = false;
    bool m_modified = false; // the document's flag before the read
    QMetaObject::Connection m_connection;
};

} // namespace zr
