#pragma once

#include "device/BulkTransfer.h"
#include "device/CheckedWrite.h"
#include "device/DeviceIdentifier.h"

#include <QCommandLineOption>
#include <QString>

class QCommandLineParser;

namespace zr {
class ConfigDocument;
}

namespace zr::session {
class UnitValues;
}

namespace zr::cli {

class Console;
class DeviceSession;

// Runs a bulk read or write with a progress meter and prints the closing summary that names
// each parameter left unanswered, unconfirmed or confirmed with another value (and, of a write,
// each never sent), and counts those answered, asked without an answer and never asked; returns
// the exit code.
int runBulk(DeviceSession& session, BulkTransfer::Operation operation, Console& console,
            BulkTransfer::Outcome* result = nullptr);
// The closing summary of an operation already run; returns the exit code.
int summarizeBulk(DeviceSession& session, BulkTransfer::Operation operation, const BulkTransfer::Outcome& outcome,
                  Console& console);

// Why an operation stopped after its first request lines went unanswered ("the `operation` stopped
// there; `outcome`", what became of what it had sent) and what to check; returns ExitUnusable.
int reportSilentDevice(const QString& operation, const QString& outcome, Console& console);

// --retries N: ask ids left unanswered again, one line each, up to N more times (default 0).
QCommandLineOption retriesOption();
// The --retries of the command line; false after saying why when it is not a whole number from
// 0 to 100.
bool readRetries(const QCommandLineParser& parser, Console& console, int& retries);
// Gives the session's engine the --retries of the command line; ExitUsage after saying why
// when the value is not a whole number from 0 to 100, else ExitOk.
int applyRetries(const QCommandLineParser& parser, DeviceSession& session, Console& console);
// An option naming a file or folder that is given empty ("--backup-dir $DIR" with the variable
// unset) still asks for what it names: false after saying so, else true.
bool checkNamed(const QCommandLineParser& parser, const QString& option, Console& console);

enum class WriteForce
{
    Given,
    NotGiven,
    NotOffered, // a command without --force: its message does not suggest it
};

// The checks validate makes, before anything goes to a device: malformed or duplicated ids and
// invalid values are listed. A malformed id is never written; the rest only with --force.
// Returns ExitOk when the file may be written, else ExitIncomplete after saying why.
int checkFileForWrite(const QString& path, const ConfigDocument& document, WriteForce force, Console& console);

// write's safety steps: --verify, --backup-dir and --skip-equal.
QList<QCommandLineOption> writeSafetyOptions();
// --skip-equal: send only the parameters whose value in the device differs, then read every one back.
QCommandLineOption skipEqualOption();

// --unit-values UNITS.csv: each unit's own values, put over the file by the unit's IMEI.
QCommandLineOption unitValuesOption();
// Reads and checks the unit values against the file, before any port is opened: every problem is
// named (file, line, id). ExitUnusable when the file cannot be read, ExitIncomplete when it has
// problems, else ExitOk with `values` filled.
int loadUnitValues(const QString& path, const ConfigDocument& document, session::UnitValues& values, Console& console);
int checkUnitValues(const QString& path, const ConfigDocument& document, Console& console);

enum class ModelCheck
{
    Write,   // before a write
    Compare, // before a comparison with the device's values
};

// Asks the device who it is, once: its model for the check, its IMEI and firmware for the backup's
// folder and the journal. A file of another model is refused (ExitUnusable, both models named)
// unless --force; a lost port gives ExitUnusable (the loss has been said).
int checkDeviceModel(DeviceSession& session, const ConfigDocument& document, bool force, ModelCheck purpose,
                     DeviceIdentifier::Identity& identity, Console& console);

// Every parameter of a write the device did not confirm: asked without a confirmation, refused, or
// never sent.
QStringList unwrittenIds(const CheckedWrite::Result& result);

struct CheckedWriteRun
{
    int exitCode = 0;
    CheckedWrite::Result result;
    QString imei;       // as identified
    QString firmware;   // likewise
    QString resultName; // ok, mismatch, unconfirmed or port-error
    int sent = -1;      // with --skip-equal: the parameters written
};

// The write with the steps asked for on the command line, the backup named by the IMEI of the
// identification already made, then the summary: unconfirmed ids, ids that differ when read back
// (exit code 3), or why nothing was written.
CheckedWriteRun runCheckedWrite(DeviceSession& session, const QCommandLineParser& parser,
                                const DeviceIdentifier::Identity& identity, Console& console);

} // namespace zr::cli
