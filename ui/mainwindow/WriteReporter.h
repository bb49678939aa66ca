#pragma once

#include "device/CheckedWrite.h"

#include <QObject>
#include <QStringList>

namespace zr {

class ResponseDispatcher;
class SafeWriter;
class SerialLink;

// How a write the window started ended, told in the status bar when it did not simply finish:
// stopped or cut off from its device part way (with the values the device confirmed of those to
// write), its read-back stopped, or values the device refused. A write that went through leaves
// the engine's own message; the log keeps its lines either way.
class WriteReporter final : public QObject
{
    Q_OBJECT
public:
    WriteReporter(SafeWriter& writer, SerialLink& link, ResponseDispatcher& receiver, QObject* parent = nullptr);

Q_SIGNALS:
    void statusReported(const QString& text);

private:
    void writeFinished(const zr::CheckedWrite::Result& result);

    SafeWriter& m_writer;
    QStringList m_refusedIds; // values the device refused during the running write
    bool m_linkLost = false;
};

} // namespace zr
