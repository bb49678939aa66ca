#pragma once

#include "base/LogMarkup.h"
#include "base/LogSink.h"

namespace zr::cli {

class Console;

// The engine's log on the terminal: the device-replies channel always on stdout, the general
// log only when asked for (--verbose), on stderr. Colour markup becomes ANSI colours when stdout is a terminal and
// disappears otherwise, so no raw "<color ...>" tag ever reaches the reader.
class TerminalLogSink final : public LogSink
{
public:
    TerminalLogSink(Console& console, bool verbose);
    void write(LogChannel channel, LogKind kind, const QString& text, bool endLine) override;

    // The terminal form of a marked-up text; public for the tests.
    static QString render(const QString& text, bool endLine, LogColour startColour, bool colours);

    bool verbose() const { return m_verbose; }
    // Lines received from the device, and those of them that said "error" (red in the general log).
    int receivedLines() const { return m_received; }
    int errorLines() const { return m_errors; }

private:
    Console& m_console;
    bool m_verbose;
    int m_received = 0;
    int m_errors = 0;
};

} // namespace zr::cli
