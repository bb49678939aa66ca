#include "cli/TerminalLogSink.h"

#include "base/LogMarkup.h"
#include "cli/Console.h"
#include "cli/DocumentFiles.h"

namespace zr::cli {

namespace {

QString ansiFor(LogColour colour)
{
    switch (colour) {
    case LogColours::clBlack:
        return QStringLiteral("\x1b[0m"); // the terminal's own text colour: black is unreadable on dark themes
    case LogColours::clRed:
        return QStringLiteral("\x1b[31m");
    case LogColours::clGreen:
        return QStringLiteral("\x1b[32m");
    case LogColours::clBlue:
        return QStringLiteral("\x1b[34m");
    default:
        return QStringLiteral("\x1b[38;2;%1;%2;%3m")
            .arg((colour >> 16) & 0xFF)
            .arg((colour >> 8) & 0xFF)
            .arg(colour & 0xFF);
    }
}

// The log carries what the device sent: its escape sequences are shown, not passed to the terminal.
QString terminalLineEnds(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return DocumentFiles::printable(text);
}

} // namespace

TerminalLogSink::TerminalLogSink(Console& console, bool verbose) : m_console(console), m_verbose(verbose) {}

QString TerminalLogSink::render(const QString& text, bool endLine, LogColour startColour, bool colours)
{
    QString out;
    if (!colours) {
        out = terminalLineEnds(LogMarkup::plainText(text));
    } else {
        for (const LogPiece& piece : LogMarkup::parse(text, startColour))
            out += ansiFor(piece.colour) + terminalLineEnds(piece.text);
        out += QLatin1String("\x1b[0m");
    }
    if (endLine)
        out += QLatin1Char('\n');
    return out;
}

void TerminalLogSink::write(LogChannel channel, LogKind kind, const QString& text, bool endLine)
{
    const LogColour startColour = LogMarkup::colourOf(kind);
    // The general log repeats every received line; on stderr it never mixes into output a
    // script reads from stdout.
    if (channel == LogChannel::General) {
        ++m_received;
        if (kind == LogKind::Error)
            ++m_errors;
        if (m_verbose)
            m_console.err(render(text, endLine, startColour, m_console.stderrIsTerminal()));
        return;
    }
    m_console.out(render(text, endLine, startColour, m_console.stdoutIsTerminal()));
}

} // namespace zr::cli
