/*
 * Appends time-stamped lines to a log file and falls silent when that file fails. openLogFile
 * walks the candidate paths until one takes the session header; recordLine then adds lines for as
 * long as the file stays open. The open state of m_file links the two: a failed write closes it,
 * and later lines are dropped until openLogFile succeeds again. Both report trouble through
 * warnOnce.
 */
#include "settings/LogFile.h"

#include "base/Cp1251.h"
#include "settings/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace zr {

namespace {

QString timeSeparator()
{
    // The locale has no separate accessor; the separator is what follows the hours in its format.
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // Skips to the hour letters, then past them, and keeps what stands before the next letter or
    // quote: HH.mm.ss gives a dot, h:mm:ss AP a colon.
    qsizetype i = 0;
    while (i < format.size() && format.at(i).toLower() != QLatin1Char('h'))
        ++i;
    while (i < format.size() && format.at(i).toLower() == QLatin1Char('h'))
        ++i;
    QString separator;
    while (i < format.size() && !format.at(i).isLetter() && format.at(i) != QLatin1Char('\''))
        separator += format.at(i++);
    // A format without hours, or with a letter straight after them, leaves nothing, so the colon
    // steps in.
    return separator.isEmpty() ? QStringLiteral(":") : separator;
}

} // namespace

LogFile::LogFile(LogSink* warnings) : m_warnings(warnings) {}

LogFile::~LogFile() = default;

QStringList LogFile::candidateFiles()
{
    QStringList files{AppPaths::logFilePath()};
    // A program folder that looks writable may still refuse the file; the per-user folder then.
    if (qEnvironmentVariableIsEmpty(AppPaths::HomeVariable)) {
        const QString perUser = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                QLatin1Char('/') + QLatin1String(AppPaths::BaseName) + QLatin1Char('/') +
                                QLatin1String(AppPaths::BaseName) + QLatin1String(".log");
        if (!files.contains(perUser))
            files << perUser;
    }
    return files;
}

QString LogFile::programName()
{
    if (QCoreApplication::instance()) {
        const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("zrconfig");
}

QString LogFile::headerLine(const QDateTime& now, const QString& programName)
{
    const QLocale locale = QLocale::system();
    return QStringLiteral("=== Log Session Started at ") + locale.toString(now.date(), QLocale::ShortFormat) +
           QLatin1Char(' ') + locale.toString(now.time(), QLocale::LongFormat) + QStringLiteral(" by ") + programName +
           QStringLiteral(" ===");
}

// With a colon as separator, 9 h 5 min 7 s 42 ms reads 09:05:07:042; the fixed widths keep the
// texts aligned.
QString LogFile::timeStamp(const QTime& time)
{
    const QString sep = timeSeparator();
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two(time.hour()) + sep + two(time.minute()) + sep + two(time.second()) + sep +
           QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
}

bool LogFile::openLogFile(const QString& filePath)
{
    m_file.close();
    const QStringList files = filePath.isEmpty() ? candidateFiles() : QStringList{filePath};
    QString lastError;
    for (const QString& file : files) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        m_file.setFileName(file);
        if (m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            const QByteArray header =
                Cp1251::encode(headerLine(QDateTime::currentDateTime(), programName())) + QByteArrayLiteral("\r\n");
            // write may only fill a buffer, so a full disk can show first at flush; the file is
            // accepted only when the header has passed both.
            if (m_file.write(header) == header.size() && m_file.flush())
                return true;
            // Taken before close, which resets the error text.
            lastError = m_file.errorString();
            m_file.close();
            continue;
        }
        lastError = m_file.errorString();
    }
    // m_file still carries the name of the last candidate, and lastError is that candidate's, so
    // the two match.
    warnOnce(QCoreApplication::translate("zr::LogFile", "Не удалось открыть файл журнала %1: %2")
                 .arg(QDir::toNativeSeparators(m_file.fileName()), lastError));
    return false;
}

void LogFile::recordLine(const QString& text)
{
    if (!m_file.isOpen())
        return;
    const QByteArray line =
        Cp1251::encode(timeStamp(QTime::currentTime()) + QLatin1Char(' ') + text) + QByteArrayLiteral("\r\n");
    if (m_file.write(line) != line.size() || !m_file.flush()) {
        const QString error = m_file.errorString();
        m_file.close();
        warnOnce(QCoreApplication::translate("zr::LogFile", "Не удалось записать в файл журнала %1: %2")
                     .arg(QDir::toNativeSeparators(m_file.fileName()), error));
    }
}

void LogFile::warnOnce(const QString& message)
{
    if (m_warned || !m_warnings)
        return;
    // Never reset, so a file that is opened again later and fails again stays quiet.
    m_warned = true;
    m_warnings->write(LogChannel::General, LogKind::Error, message, true);
}

} // namespace zr
