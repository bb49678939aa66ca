#pragma once

#include "base/Outcome.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace zr {

// One provisioning or write, as the journal keeps it.
struct JournalEntry
{
    QDateTime time; // UTC
    QString station;
    QString port;
    QString imei;
    QString model;
    QString firmware;
    QString configFile;
    QString configSha256;
    QString result;
    QStringList failedIds;
    QString backup;
    double seconds = 0;
    int sent = -1; // parameters written, of a write that sent only those that differed; -1 otherwise
};

// The record of which unit got which configuration, in a database through Qt SQL: SQLite in the
// data folder by default (nothing to set up), or PostgreSQL so several stations share one. The
// table is created when missing. A PostgreSQL password comes from where the server's own tools
// find it (PGPASSWORD, ~/.pgpass), never from the location text, which shows on command lines.
class Journal final
{
public:
    static constexpr const char* TableName = "provisioning_journal";

    Journal();
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Append makes the SQLite file and the table when missing; Read changes nothing
    // and needs a journal there, so that a mistyped location is an error, not an empty journal.
    enum class Access
    {
        Append,
        Read,
    };

    // `location`: empty for the default SQLite file, "postgresql://user@host[:port]/database"
    // for a server, another "scheme://" refused, anything else a path of an SQLite file: a
    // regular file, or a new one in a folder that exists (only the default file's folder is made).
    // Fails when the database cannot be opened or its table made (Append) or is missing (Read).
    Outcome open(const QString& location, Access access = Access::Append);
    // Why a server location cannot be read as postgresql://user@host[:port]/database (a port that
    // is no number, no database, a password in it); empty for one that can and for a file path.
    static QString locationProblem(const QString& location);
    // The location for messages: as given, with a password in it replaced by stars.
    static QString shownLocation(const QString& location);
    bool isOpen() const;
    // Where the journal is, for messages (never with a password).
    QString description() const { return m_description; }

    Outcome append(const JournalEntry& entry);

    struct Filter
    {
        QString imei;       // empty: every device
        QDateTime sinceUtc; // invalid: from the start
    };
    Result<QList<JournalEntry>> entries(const Filter& filter) const;

    static QString timeText(const QDateTime& time);

private:
    Outcome openConnection(const QString& location, Access access);
    bool hasTable() const;
    Outcome createTable();
    void close();

    QString m_connection;
    QString m_description;
    bool m_postgres = false;
};

} // namespace zr
