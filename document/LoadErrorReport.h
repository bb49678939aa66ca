#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace zr {

// What the load error report needs to know about one error: its kind, its message and the code
// addresses recorded where it was raised. Addresses are whatever the platform can give; 0 when none.
struct ErrorTrace
{
    QString typeName;
    QString message;
    quintptr raiseAddress = 0;
    QList<quintptr> frames;

    // Records the caller's address and the current call stack (innermost first).
    static ErrorTrace capture(const QString& typeName, const QString& message);
};

// The report written to the general log when loading a configuration fails, with "\r\n" line ends
// and no line end after the last address.
QString exceptionReport(const QString& typeName, const QString& message, quintptr raiseAddress,
                        const QList<quintptr>& frames);
// Without an error object: heading and addresses only.
QString exceptionReport(quintptr raiseAddress, const QList<quintptr>& frames);
QString exceptionReport(const ErrorTrace& error);

} // namespace zr
