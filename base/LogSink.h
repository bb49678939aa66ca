#pragma once

#include <QString>

namespace zr {

enum class LogChannel
{
    General, // every received line ("MemoFull" in the window)
    Replies, // commands sent, recognised replies, operation messages ("SetLog" in the window)
};

// What a log line is. The engine says what it reports; each front end shows it its own way
// (the window and the terminal in the colours of LogMarkup::colourOf).
enum class LogKind
{
    Reply,     // what the device sent, and messages about it
    Sent,      // a command as it went to the device
    Port,      // the port opened or closed
    Operation, // an operation's start, steps and end
    Error,     // something went wrong
};

// Where the engine reports. The window implements it with its two rich views, the command
// line with the terminal, the tests with a recorder.
//
// A text may mark its parts: "<detail>" starts an id, a name or a value (shown as a reply is),
// "<note>" a remark inside an error, "<main>" returns to the line's own kind. LogMarkup reads them.
class LogSink
{
public:
    virtual ~LogSink() = default;
    virtual void write(LogChannel channel, LogKind kind, const QString& text, bool endLine) = 0;
};

// Where the receiver keeps every received line beyond the session (the program's log file).
class LineRecorder
{
public:
    virtual ~LineRecorder() = default;
    virtual void recordLine(const QString& text) = 0;
};

} // namespace zr
