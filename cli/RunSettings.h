#pragma once

#include "settings/AppSettings.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>

class QCommandLineParser;

namespace zr::cli {

class Console;

// The communication settings of one run: the settings file the window uses, with the options that
// override ParamsCount, ParamsLen, WaitTime, RequestsInFlight and BaudRate for this run only, and the
// password from the first of: --password-file, ZRCONFIG_PASSWORD, the stored settings (whose
// default is the factory password). There is deliberately no option that takes the password
// itself: command lines are visible to every user of the machine and end up in shell history.
class RunSettings final
{
public:
    static constexpr const char* PasswordVariable = "ZRCONFIG_PASSWORD";

    static QList<QCommandLineOption> overrideOptions();
    static QCommandLineOption passwordFileOption();

    // Reads the settings file and applies the options; returns an exit code (ExitOk, or
    // ExitUsage / ExitUnusable after printing what is wrong).
    int load(const QCommandLineParser& parser, Console& console, bool withPassword = true);

    const CommunicationSettings& values() const { return m_values; }
    // Where the password came from, for --verbose.
    QString passwordSource() const { return m_passwordSource; }

    // The longest first line a password file may have.
    static constexpr int kLongestPassword = 256;

    // The first line of a password file, without its line end, read from a regular file, a FIFO
    // (once a writer comes; the wait is said on `console`) or a terminal (without echo). Fails with
    // the reason and sets `failureCode` (ExitUsage for a line too long, else ExitUnusable) for
    // anything else (a folder, a device) and for a first line longer than kLongestPassword bytes.
    static Result<QString> readPasswordFile(const QString& path, Console& console, int* failureCode);

private:
    CommunicationSettings m_values;
    QString m_passwordSource;
};

} // namespace zr::cli
