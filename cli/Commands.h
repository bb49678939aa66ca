/*
 * Hands out the sub-commands as owned objects behind the Command interface, so a caller can list,
 * configure and run them without knowing a concrete class; allCommands() gives the whole set, a
 * factory just one.
 */
#pragma once

#include "cli/Command.h"

#include <memory>
#include <vector>

namespace zr::cli {

// Every command, in the order the overall help lists them.
std::vector<std::unique_ptr<Command>> allCommands();

std::unique_ptr<Command> makePortsCommand();
std::unique_ptr<Command> makeIdentifyCommand();
std::unique_ptr<Command> makeReadCommand();
std::unique_ptr<Command> makeWriteCommand();
std::unique_ptr<Command> makeSendCommand();
std::unique_ptr<Command> makeTemplateCommand();
std::unique_ptr<Command> makeValidateCommand();
std::unique_ptr<Command> makeDiffCommand();
std::unique_ptr<Command> makeSimulateCommand();
std::unique_ptr<Command> makeProvisionCommand();
std::unique_ptr<Command> makeProvisionPortCommand();
std::unique_ptr<Command> makeJournalCommand();

} // namespace zr::cli
