#pragma once

#include "base/LogSink.h"

#include <QDateTime>
#include <QFile>
#include <QString>

namespace zr {

// The program's log file: every line received from the device, time-stamped, appended across
// runs. It stands beside the program when that folder is writable, otherwise in the per-user
// data folder; the environment variable ZRCONFIG_HOME (a folder) overrides both.
class LogFile final : public LineRecorder
{
public:
    // `warnings` receives the one message written when no log file can be opened.
    explicit LogFile(LogSink* warnings = nullptr);
    ~LogFile() override;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Files tried in order when OpenLogFile is given none.
    static QStringList candidateFiles();
    // The program file's name without extension ("zrconfig" when there is no application).
    static QString programName();

    static QString headerLine(const QDateTime& now, const QString& programName);
    // "hh:nn:ss:zzz" with the system's time separator.
    static QString timeStamp(const QTime& time);

    // Opens the file (creating it and its folder when missing) for appending and writes the
    // session header. False, with one warning to the general log, when no candidate can be written.
    bool openLogFile(const QString& filePath = QString());
    // One message line: time stamp, a blank, the text (sent in windows-1251), CR LF; flushed.
    void recordLine(const QString& text) override;

    bool isOpen() const { return m_file.isOpen(); }
    QString fileName() const { return m_file.fileName(); }

private:
    void warnOnce(const QString& message);

    LogSink* m_warnings;
    QFile m_file;
    bool m_warned = false;
};

} // namespace zr
