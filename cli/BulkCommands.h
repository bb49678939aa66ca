#pragma once

#include "device/BulkTransfer.h"

#include <QString>

namespace zr::cli {

class Console;
class DeviceSession;

// Runs a bulk read or write with a progress meter and prints the closing summary that names
// each parameter left unanswered or unconfirmed; returns the exit code.
int runBulk(DeviceSession& session, BulkTransfer::Operation operation, Console& console);

} // namespace zr::cli
