#pragma once

#include "base/LogMarkup.h"
#include "base/LogSink.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zr {

struct LogRecord
{
    LogChannel channel;
    QString text; // as given, markup included, without the added line end
    bool endLine;
    LogColour startColour; // as the window shows the kind
    LogKind kind;
};

// A log sink that keeps every call, for tests of anything that reports through LogSink.
class RecordingLogSink final : public LogSink
{
public:
    void write(LogChannel channel, LogKind kind, const QString& text, bool endLine) override;

    QList<LogRecord> records;

    void clear() { records.clear(); }
    QList<LogRecord> recordsOf(LogChannel channel) const;
    // What the channel's view would show: tags removed, CR LF where a call ended its line.
    QString plainText(LogChannel channel) const;
    // plainText split at CR LF; a trailing unfinished line is included, an empty tail is not.
    QStringList lines(LogChannel channel) const;
    // Coloured pieces as the view would colour them (line ends included).
    QList<LogPiece> pieces(LogChannel channel) const;
};

} // namespace zr
