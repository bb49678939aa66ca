#pragma once

#include <QStringList>

namespace zr::cli {

class Console;

// Picks the command from the arguments, parses its options and runs it.
class CliApp final
{
public:
    explicit CliApp(Console& console) : m_console(console) {}
    int run(const QStringList& arguments);

private:
    int runCommand(const QStringList& arguments);
    QString overallHelp() const;
    Console& m_console;
};

} // namespace zr::cli
