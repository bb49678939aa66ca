#pragma once

#include <QString>
#include <cstdint>

namespace zr {

// A 24-bit RGB colour (0xRRGGBB). The engine links no GUI module, so colours travel as numbers.
using LogColour = std::uint32_t;

namespace LogColours {
constexpr LogColour clBlack = 0x000000;
constexpr LogColour clRed = 0xFF0000;
constexpr LogColour clGreen = 0x008000;
constexpr LogColour clBlue = 0x0000FF;
} // namespace LogColours

enum class LogChannel
{
    General, // every received line ("MemoFull" in the window)
    Replies, // commands sent, recognised replies, operation messages ("SetLog" in the window)
};

// Where the engine reports. The window implements it with its two rich views, the command
// line with the terminal, the tests with a recorder. The text may carry colour markup
// ("<color clBlue>"); the sink is expected to interpret it (see LogMarkup).
class LogSink
{
public:
    virtual ~LogSink() = default;
    virtual void LogWrite(LogChannel channel, const QString& text, bool endLine, LogColour startColour) = 0;
};

// Where the receiver keeps every received line beyond the session (the program's log file).
class LineRecorder
{
public:
    virtual ~LineRecorder() = default;
    virtual void LogToFile(const QString& text) = 0;
};

} // namespace zr
