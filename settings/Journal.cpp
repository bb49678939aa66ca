#include "settings/Journal.h"

#include "settings/AppPaths.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>
#include <sys/stat.h>

namespace zr {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("zr::Journal", text);
}

QAtomicInt connectionCounter;

const QString kColumns = QStringLiteral("time_utc, station, port, imei, model, firmware, config_file, config_sha256, "
                                        "result, failed_ids, backup, seconds");

QString sqlError(const QSqlError& error)
{
    const QString text = error.text().trimmed();
    return text.isEmpty() ? tr("unknown database error") : text;
}

// A statement failed because the table has no column "sent". The first line of the database's
// message names what it missed; the next may quote the statement.
bool missesSentColumn(const QSqlError& error)
{
    static const QRegularExpression sentColumn(QStringLiteral("\\bsent\\b"));
    return error.databaseText().section(QLatin1Char('\n'), 0, 0).contains(sentColumn);
}

bool isServerLocation(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://")) || location.startsWith(QLatin1String("postgres://"));
}

// What stands under a path that is not a regular file, for messages; empty for a regular file
// or nothing.
QString otherThanFile(const QFileInfo& info)
{
    if (!info.exists() || info.isFile())
        return {};
    if (info.isDir())
        return tr("it is a folder, not a file");
    struct stat status = {};
    if (::stat(QFile::encodeName(info.filePath()).constData(), &status) == 0) {
        if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
            return tr("it is a device, not a file");
        if (S_ISFIFO(status.st_mode))
            return tr("it is a FIFO, not a file");
    }
    return tr("it is not a regular file");
}

} // namespace

Journal::Journal() : m_connection(QStringLiteral("zr-journal-%1").arg(connectionCounter.fetchAndAddRelaxed(1))) {}

Journal::~Journal()
{
    close();
}

void Journal::close()
{
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool Journal::isOpen() const
{
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

QString Journal::timeText(const QDateTime& time)
{
    // Fixed width, so texts sort as the times do on every database.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QString Journal::shownLocation(const QString& location)
{
    // The password of a location that does not parse is found by hand: between the user's name
    // and the host, before the first "/" of the authority.
    static const QRegularExpression password(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*://[^/@:]*):[^/]*@"));
    QString shown = location;
    shown.replace(password, QStringLiteral("\\1:***@"));
    return shown;
}

QString Journal::locationProblem(const QString& location)
{
    if (!isServerLocation(location))
        return {};
    const QString form = tr("write it as postgresql://user@host[:port]/database");
    const QString rest = location.mid(location.indexOf(QLatin1String("://")) + 3);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString authority = slash < 0 ? rest : rest.left(slash);
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    const QString user = at < 0 ? QString() : authority.left(at);
    const QString hostPort = authority.mid(at + 1);
    if (user.contains(QLatin1Char(':')))
        return tr("a password in the location would show on command lines; put it in PGPASSWORD or ~/.pgpass");
    // A host in brackets (an IPv6 address) holds colons of its own.
    const qsizetype colon = hostPort.endsWith(QLatin1Char(']')) ? -1 : hostPort.lastIndexOf(QLatin1Char(':'));
    const QString host = colon < 0 ? hostPort : hostPort.left(colon);
    if (host.isEmpty())
        return tr("no server named; %1").arg(form);
    if (colon >= 0) {
        const QString port = hostPort.mid(colon + 1);
        bool number = false;
        const int value = port.toInt(&number);
        if (!number || value < 1 || value > 65535 || port.startsWith(QLatin1Char('+')))
            return tr("the port \"%1\" is not a number from 1 to 65535; %2").arg(port, form);
    }
    if (slash < 0 || rest.mid(slash + 1).isEmpty())
        return tr("no database named; %1").arg(form);
    const QUrl url(location, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return tr("%1; %2").arg(url.errorString(), form);
    return {};
}

Outcome Journal::open(const QString& location, Access access)
{
    close();
    // Every handle on the connection is gone when openConnection() returns: closing it then
    // removes it without a word from the database layer.
    const Outcome opened = openConnection(location, access);
    if (!opened)
        close();
    return opened;
}

Outcome Journal::openConnection(const QString& location, Access access)
{
    const auto fail = [&](const QString& why) {
        return Outcome(Failure{tr("journal %1: %2").arg(m_description, why)});
    };
    const bool reading = access == Access::Read;
    const bool server = isServerLocation(location);
    m_postgres = server;
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (scheme.match(location).hasMatch()) {
        // Said as given, without a password it may hold.
        m_description = shownLocation(location);
        if (!server)
            return fail(tr("give the path of an SQLite file or postgresql://user@host[:port]/database"));
    }
    if (server) {
        if (const QString problem = locationProblem(location); !problem.isEmpty())
            return fail(problem);
        const QUrl url(location, QUrl::StrictMode);
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            return fail(tr("the Qt PostgreSQL driver is not installed (Debian: libqt6sql6-psql)"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
        db.setHostName(url.host());
        if (url.port() > 0)
            db.setPort(url.port());
        db.setDatabaseName(url.path().mid(1));
        db.setUserName(url.userName());
        // A server that is down must not hold a production line for minutes, nor a table another
        // connection holds (a schema change, a transaction left open): a statement waits for a lock
        // as long as a busy SQLite file is waited for, then fails with the reason. libpq itself
        // waits in a system call that Ctrl+C does not end.
        db.setConnectOptions(QStringLiteral("connect_timeout=5;options='-c lock_timeout=5000'"));
        if (!db.open())
            return fail(sqlError(db.lastError()));
    } else {
        const QString path = location.isEmpty() ? AppPaths::journalFilePath() : location;
        m_description = QDir::toNativeSeparators(path);
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            return fail(tr("the Qt SQLite driver is not installed (Debian: libqt6sql6-sqlite)"));
        // Only a regular file, or a new one in a folder that is there: SQLite would open a device
        // or a FIFO and leave its "-journal" file beside it, and a folder made for a mistyped path
        // would hide the mistake.
        const QFileInfo info(path);
        if (const QString other = otherThanFile(info); !other.isEmpty())
            return fail(other);
        if (!info.exists()) {
            const QFileInfo folder(info.absolutePath());
            if (reading)
                return fail(tr("there is no such file"));
            if (location.isEmpty()) {
                // The data folder is the program's own: made when missing.
                if (!QDir().mkpath(folder.absoluteFilePath()))
                    return fail(tr("cannot create the folder %1").arg(folder.absoluteFilePath()));
            } else if (!folder.isDir()) {
                return fail(folder.exists() ? tr("%1 is not a folder").arg(folder.filePath())
                                            : tr("the folder %1 does not exist").arg(folder.filePath()));
            }
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        // Several stations' processes may append at once; wait for the lock instead of failing.
        db.setConnectOptions(reading ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY")
                                     : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            return fail(sqlError(db.lastError()));
    }
    if (reading) {
        // A server's catalogue, which no lock on the table holds, says whether the table is there.
        // An SQLite file is asked by one statement, so that a file another process writes is
        // waited for once: it fails naming the table when the file holds none, and otherwise with
        // why it cannot be read (another process writing it, a file that is no database).
        if (m_postgres && hasTable())
            return Outcome();
        QSqlQuery probe(QSqlDatabase::database(m_connection, false));
        if (probe.exec(QStringLiteral("SELECT 1 FROM %1 WHERE 1 = 0").arg(QLatin1String(TableName))))
            return Outcome();
        const QString error = sqlError(probe.lastError());
        return fail(error.contains(QLatin1String(TableName)) ? tr("it holds no journal") : error);
    }
    if (const Outcome made = createTable(); !made)
        return fail(made.error());
    return Outcome();
}

bool Journal::hasTable() const
{
    return QSqlDatabase::database(m_connection, false).tables().contains(QLatin1String(TableName));
}

Outcome Journal::createTable()
{
    // A server's user may be allowed to add rows and not to make tables: the server's catalogue,
    // which no lock on the table holds, says first whether the table is there. An SQLite file is
    // asked once, by the statement itself, so that a file another process writes is waited for once.
    if (m_postgres && hasTable())
        return Outcome();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const QString key = m_postgres ? QStringLiteral("id BIGSERIAL PRIMARY KEY")
                                   : QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
    QSqlQuery query(db);
    const QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2, time_utc TEXT NOT NULL, station TEXT, port "
                                       "TEXT, imei TEXT, model TEXT, firmware TEXT, config_file TEXT, config_sha256 "
                                       "TEXT, result TEXT NOT NULL, failed_ids TEXT, backup TEXT, seconds DOUBLE "
                                       "PRECISION)")
                            .arg(QLatin1String(TableName), key);
    if (!query.exec(sql))
        return Failure{sqlError(query.lastError())};
    return Outcome();
}

Outcome Journal::append(const JournalEntry& entry)
{
    if (!isOpen())
        return Failure{tr("the journal is not open")};
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const bool withSent = entry.sent >= 0;
    QSqlQuery query(db);
    const auto insert = [&]() {
        // A table made by another version may lack a column: the statement's own error names it.
        if (!query.prepare(
                withSent ? QStringLiteral("INSERT INTO %1 (%2, sent) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                               .arg(QLatin1String(TableName), kColumns)
                         : QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                               .arg(QLatin1String(TableName), kColumns)))
            return false;
        query.addBindValue(timeText(entry.time.isValid() ? entry.time : QDateTime::currentDateTimeUtc()));
        query.addBindValue(entry.station);
        query.addBindValue(entry.port);
        query.addBindValue(entry.imei);
        query.addBindValue(entry.model);
        query.addBindValue(entry.firmware);
        query.addBindValue(entry.configFile);
        query.addBindValue(entry.configSha256);
        query.addBindValue(entry.result);
        query.addBindValue(entry.failedIds.join(QLatin1Char(' ')));
        query.addBindValue(entry.backup);
        query.addBindValue(entry.seconds);
        if (withSent)
            query.addBindValue(entry.sent);
        return query.exec();
    };
    if (insert())
        return Outcome();
    // The column of the parameters sent is added to a table the first time a row needs it.
    if (withSent && missesSentColumn(query.lastError())) {
        QSqlQuery alter(db);
        if (!alter.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN sent INTEGER").arg(QLatin1String(TableName))))
            return Failure{tr("journal %1: %2").arg(m_description, sqlError(alter.lastError()))};
        if (insert())
            return Outcome();
    }
    return Failure{tr("journal %1: %2").arg(m_description, sqlError(query.lastError()))};
}

Result<QList<JournalEntry>> Journal::entries(const Filter& filter) const
{
    if (!isOpen())
        return Failure{tr("the journal is not open")};
    // A table that never had a row of a write sending only the differing values has no column
    // "sent": the listing asks for it and, told it is missing, asks again without it. Asking the
    // catalogue first would wait a second time on a table another connection holds.
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    bool withSent = true;
    for (;;) {
        QString sql = QStringLiteral("SELECT %1%2 FROM %3 WHERE 1 = 1")
                          .arg(kColumns, withSent ? QStringLiteral(", sent") : QString(), QLatin1String(TableName));
        if (!filter.imei.isEmpty())
            sql += QStringLiteral(" AND imei = ?");
        if (filter.sinceUtc.isValid())
            sql += QStringLiteral(" AND time_utc >= ?");
        sql += QStringLiteral(" ORDER BY time_utc, id");
        bool ran = query.prepare(sql);
        if (ran) {
            if (!filter.imei.isEmpty())
                query.addBindValue(filter.imei);
            if (filter.sinceUtc.isValid())
                query.addBindValue(timeText(filter.sinceUtc));
            ran = query.exec();
        }
        if (ran)
            break;
        if (!withSent || !missesSentColumn(query.lastError()))
            return Failure{tr("journal %1: %2").arg(m_description, sqlError(query.lastError()))};
        withSent = false;
    }
    QList<JournalEntry> rows;
    while (query.next()) {
        JournalEntry e;
        e.time = QDateTime::fromString(query.value(0).toString(), Qt::ISODateWithMs);
        e.station = query.value(1).toString();
        e.port = query.value(2).toString();
        e.imei = query.value(3).toString();
        e.model = query.value(4).toString();
        e.firmware = query.value(5).toString();
        e.configFile = query.value(6).toString();
        e.configSha256 = query.value(7).toString();
        e.result = query.value(8).toString();
        e.failedIds = query.value(9).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        e.backup = query.value(10).toString();
        e.seconds = query.value(11).toDouble();
        if (withSent && !query.value(12).isNull())
            e.sent = query.value(12).toInt();
        rows.append(e);
    }
    return rows;
}

} // namespace zr
