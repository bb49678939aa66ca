#pragma once

#include "settings/Journal.h"

#include <QCommandLineOption>
#include <QString>

class QCommandLineParser;

namespace zr::cli {

class Console;

// The journal as the commands use it: where it is, and adding a row without ever letting a
// journal failure change the outcome of the work it records.
namespace JournalRecord {

QCommandLineOption option();
// --journal, else the setting JournalDatabase, else empty (the SQLite file in the data folder).
QString location(const QCommandLineParser& parser);
// The SHA-256 of the file's bytes in hex; empty when it cannot be read.
QString sha256Of(const QString& path);
// The machine's name, which identifies the station.
QString station();
// Whether a journal can be kept at `location`, asked before any device is touched: opened (and
// its table made when missing). ExitUsage for a server location that does not parse,
// ExitUnusable for one that cannot be opened, after saying why; else ExitOk.
int check(const QString& location, Console& console);
// ExitUsage after saying why when a server location does not parse; else ExitOk.
int checkLocation(const QString& location, Console& console);
// Adds the row; on failure says why on stderr and returns the reason (empty on success).
QString add(const QString& location, const JournalEntry& entry, Console& console);

} // namespace JournalRecord
} // namespace zr::cli
