#pragma once

#include <QFile>
#include <QString>

namespace zr::cli {

class ProgressMeter;

// The program's two output streams. Texts go out as UTF-8 at once (unbuffered from the
// reader's point of view), so replies appear while a long operation is still running.
// A progress meter on stderr is wiped before anything else is printed and drawn again after.
class Console final
{
public:
    Console();

    bool stdoutIsTerminal() const { return m_stdoutTty; }
    bool stderrIsTerminal() const { return m_stderrTty; }

    void out(const QString& text);
    void err(const QString& text);
    // "zrconfig-cli: <text>" on stderr, with a line end.
    void error(const QString& text);
    void warning(const QString& text);

    // Bytes as they are, for a file written to standard output ("-o -"); false when they did
    // not all go out.
    bool outBytes(const QByteArray& bytes);
    // When standard output carries a file, every other text goes to stderr instead.
    void reserveStdoutForData() { m_stdoutReserved = true; }

    // Why a text printed with out() did not reach standard output; empty while all did. Bytes of
    // outBytes() are left out: their callers report those themselves.
    QString stdoutFailure() const { return m_stdoutFailure; }

    void setProgressMeter(ProgressMeter* meter) { m_meter = meter; }
    // Raw bytes for the progress meter itself.
    void drawStatus(const QString& text);

private:
    void write(QFile& file, const QString& text);

    QFile m_stdout;
    QFile m_stderr;
    bool m_stdoutTty;
    bool m_stderrTty;
    ProgressMeter* m_meter = nullptr;
    bool m_stdoutReserved = false;
    QString m_stdoutFailure;
};

} // namespace zr::cli
