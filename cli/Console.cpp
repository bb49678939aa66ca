/*
 * Sends text to standard output or standard error and keeps the progress meter's line from mixing
 * with it. Texts pass through write(), which wipes the meter, prints, and draws it again;
 * outBytes() and drawStatus() go straight to the stream.
 */
#include "cli/Console.h"

#include "cli/ProgressMeter.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

namespace zr::cli {

Console::Console() : m_stdoutTty(::isatty(STDOUT_FILENO) == 1), m_stderrTty(::isatty(STDERR_FILENO) == 1)
{
    (void)m_stdout.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    (void)m_stderr.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
}

void Console::write(QFile& file, const QString& text)
{
    const bool meterShown = m_meter && m_meter->isShown();
    if (meterShown)
        m_meter->wipe();
    const QByteArray bytes = text.toUtf8();
    // Compared in bytes, since one character may take several in UTF-8. Only the first failure of
    // standard output is kept, as the later ones tend to follow from it.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    if (!written && &file == &m_stdout && m_stdoutFailure.isEmpty())
        m_stdoutFailure = file.errorString();
    if (meterShown)
        m_meter->redraw();
}

void Console::out(const QString& text)
{
    write(m_stdoutReserved ? m_stderr : m_stdout, text);
}

bool Console::outBytes(const QByteArray& bytes)
{
    return m_stdout.write(bytes) == bytes.size() && m_stdout.flush();
}

void Console::err(const QString& text)
{
    write(m_stderr, text);
}

void Console::error(const QString& text)
{
    err(QCoreApplication::applicationName() + QLatin1String(": ") + text + QLatin1Char('\n'));
}

void Console::warning(const QString& text)
{
    err(QCoreApplication::applicationName() + QLatin1String(": ") +
        QCoreApplication::translate("zr::cli::Console", "warning: ") + text + QLatin1Char('\n'));
}

void Console::drawStatus(const QString& text)
{
    // Not through write(), which would call back into the meter that is drawing.
    m_stderr.write(text.toUtf8());
    m_stderr.flush();
}

} // namespace zr::cli
