#pragma once

#include "document/LoadErrorReport.h"

#include <QString>
#include <QtGlobal>
#include <stdexcept>

namespace zr {

// A document text that should hold an integer does not. The message names the text the way
// the operator sees it: "\"abc\" is an invalid integer".
class IntegerConversionError final : public std::runtime_error
{
public:
    explicit IntegerConversionError(const QString& text);

    QString message() const { return m_trace.message; }
    // Where the error was raised, for the load error report.
    const ErrorTrace& trace() const { return m_trace; }

private:
    ErrorTrace m_trace;
};

// Reads an integer in the program's one integer syntax (blanks, sign, decimal or $/0x hex,
// %binary, &octal). The throwing form is used where a bad value is a document error.
bool tryReadInteger(const QString& text, qint64& value);
qint64 readInteger(const QString& text);

} // namespace zr
