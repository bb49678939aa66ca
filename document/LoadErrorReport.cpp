#include "document/LoadErrorReport.h"

#if defined(__GLIBC__) || defined(__APPLE__)
#include <execinfo.h>
#define ZR_HAVE_BACKTRACE 1
#endif

namespace zr {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// Wider than eight digits only when a 64-bit address needs it; cutting it would name another place.
QString addressText(quintptr address)
{
    return QStringLiteral("  $") + QStringLiteral("%1").arg(address, 8, 16, QLatin1Char('0')).toUpper();
}

QString heading()
{
    return QStringLiteral("ERROR: Program exception! \r\nStacktrace:\r\n\r\n");
}

void appendAddresses(QString& out, quintptr raiseAddress, const QList<quintptr>& frames)
{
    out += addressText(raiseAddress);
    for (quintptr frame : frames) {
        out += kLineEnd;
        out += addressText(frame);
    }
}

} // namespace

Q_NEVER_INLINE ErrorTrace ErrorTrace::capture(const QString& typeName, const QString& message)
{
    ErrorTrace trace;
    trace.typeName = typeName;
    trace.message = message;
    trace.raiseAddress = reinterpret_cast<quintptr>(__builtin_return_address(0));
#ifdef ZR_HAVE_BACKTRACE
    void* buffer[64];
    const int count = backtrace(buffer, 64);
    // The frames up to the raising place are this function's own (and, in an instrumented
    // build, the sanitizer's interceptor of backtrace()); the report names the raising place
    // already, so the list goes on from its caller.
    int first = 1;
    for (int i = 0; i < count && i < 4; ++i) {
        if (reinterpret_cast<quintptr>(buffer[i]) == trace.raiseAddress) {
            first = i + 1;
            break;
        }
    }
    for (int i = first; i < count; ++i)
        trace.frames.append(reinterpret_cast<quintptr>(buffer[i]));
#endif
    return trace;
}

QString exceptionReport(const QString& typeName, const QString& message, quintptr raiseAddress,
                        const QList<quintptr>& frames)
{
    QString out = heading();
    out += QStringLiteral("Exception class: ") + typeName + kLineEnd;
    out += QStringLiteral("Message: ") + message + kLineEnd;
    appendAddresses(out, raiseAddress, frames);
    return out;
}

QString exceptionReport(quintptr raiseAddress, const QList<quintptr>& frames)
{
    QString out = heading();
    appendAddresses(out, raiseAddress, frames);
    return out;
}

QString exceptionReport(const ErrorTrace& error)
{
    return exceptionReport(error.typeName, error.message, error.raiseAddress, error.frames);
}

} // namespace zr
