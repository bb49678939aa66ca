/*
 * Reads a command's millisecond option, accepting whole numbers from 0 up.
 */
#include "cli/Command.h"

#include "cli/Console.h"

#include <QCoreApplication>

namespace zr::cli {

bool readMilliseconds(const QCommandLineParser& parser, const QString& option, Console& console, int& out)
{
    bool ok = false;
    // Stored before the check: "abc" leaves 0 and "-5" leaves -5, so out counts only after true.
    out = parser.value(option).toInt(&ok);
    if (ok && out >= 0)
        return true;
    console.error(QCoreApplication::translate("Command", "--%1 takes a whole number of milliseconds, not \"%2\".")
                      .arg(option, parser.value(option)));
    return false;
}

} // namespace zr::cli
