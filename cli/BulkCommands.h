#pragma once

#include "device/BulkTransfer.h"

#include <QString>

namespace zr::cli {

class Console;
class DeviceSession;

// Runs a bulk read or write with a progress meter and prints the closing summary that names
// each parameter left unanswered, unconfirmed or confirmed with another value, and counts those
// answered, asked without an answer and never asked; returns the exit code.
int runBulk(DeviceSession& session, BulkTransfer::Operation operation, Console& console,
            BulkTransfer::Outcome* result = nullptr);

} // namespace zr::cli
