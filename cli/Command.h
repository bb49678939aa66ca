#pragma once

#include <QCommandLineParser>
#include <QString>

namespace zr::cli {

class Console;

// One sub-command of zrconfig-cli: it declares its arguments and options, and runs over the
// engine. Each stays thin; the work is done by the same classes the window uses.
class Command
{
public:
    virtual ~Command() = default;

    virtual QString name() const = 0;
    virtual QString summary() const = 0;
    // Left out of the overall help: a part of another command, not for the operator.
    virtual bool hidden() const { return false; }
    // Declares positional arguments and options on a parser that already has --help.
    virtual void configure(QCommandLineParser& parser) = 0;
    // Called after parsing succeeded; returns the exit code.
    virtual int run(const QCommandLineParser& parser, Console& console) = 0;
};

// Reads a whole, non-negative number of milliseconds from `option`; on a bad value tells the
// operator and returns false.
bool readMilliseconds(const QCommandLineParser& parser, const QString& option, Console& console, int& out);

} // namespace zr::cli
