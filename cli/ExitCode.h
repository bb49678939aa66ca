#pragma once

namespace zr::cli {

// The command line's exit codes; scripts rely on them, so they never change meaning.
enum ExitCode : int
{
    ExitOk = 0,         // everything asked for was done
    ExitUsage = 1,      // the command line itself is wrong
    ExitUnusable = 2,   // a port or file cannot be used
    ExitIncomplete = 3, // parameters left unanswered, unconfirmed, invalid or different (named in the report)
};

} // namespace zr::cli
