#include "settings/Journal.h"
#include "support/VerifyOutcome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace zr;

namespace {

// Set by the PostgreSQL run (a throw-away server around this program); otherwise SQLite.
QString serverLocation()
{
    return qEnvironmentVariable("ZR_TEST_JOURNAL");
}

JournalEntry entry(const QString& imei, const QString& result, const QDateTime& time)
{
    JournalEntry e;
    e.time = time;
    e.station = QStringLiteral("bench-1");
    e.port = QStringLiteral("/dev/ttyUSB0");
    e.imei = imei;
    e.model = QStringLiteral("ZR740");
    e.firmware = QStringLiteral("7.40.12");
    e.configFile = QStringLiteral("fleet.cf740");
    e.configSha256 = QStringLiteral("ab").repeated(32);
    e.result = result;
    e.failedIds =
        result == QLatin1String("ok") ? QStringList() : QStringList{QStringLiteral("0011"), QStringLiteral("0A20")};
    e.backup = QStringLiteral("/backups/%1/20261216-180000.cf740").arg(imei);
    e.seconds = 12.5;
    return e;
}

} // namespace

class TestJournal final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Unique per run, so a shared server's earlier rows never match.
    QString m_prefix = QString::number(QRandomGenerator::global()->bounded(100000000, 999999999));

    QString location() const
    {
        const QString server = serverLocation();
        return server.isEmpty() ? m_dir.filePath(QStringLiteral("journal.sqlite")) : server;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (!serverLocation().isEmpty())
            qInfo("journal on %s", qPrintable(serverLocation()));
    }

    void appendAndList()
    {
        Journal journal;
        ZR_VERIFY_OK(journal.open(location()));
        const QDateTime t0(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC);
        const QString a = m_prefix + QStringLiteral("001");
        const QString b = m_prefix + QStringLiteral("002");
        ZR_VERIFY_OK(journal.append(entry(a, QStringLiteral("ok"), t0)));
        ZR_VERIFY_OK(journal.append(entry(b, QStringLiteral("mismatch"), t0.addSecs(60))));
        ZR_VERIFY_OK(journal.append(entry(a, QStringLiteral("unconfirmed"), t0.addDays(1))));

        const auto ofA = journal.entries({a, {}});
        QVERIFY2(ofA.ok(), qPrintable(ofA.error()));
        QCOMPARE(ofA->size(), 2);
        const JournalEntry& first = ofA->at(0);
        const JournalEntry expected = entry(a, QStringLiteral("ok"), t0);
        QCOMPARE(first.time, t0);
        QCOMPARE(first.station, expected.station);
        QCOMPARE(first.port, expected.port);
        QCOMPARE(first.model, expected.model);
        QCOMPARE(first.firmware, expected.firmware);
        QCOMPARE(first.configFile, expected.configFile);
        QCOMPARE(first.configSha256, expected.configSha256);
        QCOMPARE(first.result, QStringLiteral("ok"));
        QCOMPARE(first.backup, expected.backup);
        QCOMPARE(first.seconds, 12.5);
        QCOMPARE(ofA->at(1).failedIds, (QStringList{QStringLiteral("0011"), QStringLiteral("0A20")}));

        const auto ofB = journal.entries({b, {}});
        QVERIFY(ofB.ok());
        QCOMPARE(ofB->size(), 1);
        QCOMPARE(ofB->at(0).result, QStringLiteral("mismatch"));

        const auto since = journal.entries({a, t0.addSecs(30)});
        QVERIFY(since.ok());
        QCOMPARE(since->size(), 1);
        QCOMPARE(since->at(0).result, QStringLiteral("unconfirmed"));
    }

    // A second station (here a second connection) finds the table made and adds to it.
    void reopenedJournalKeepsItsRows()
    {
        const QString imei = m_prefix + QStringLiteral("003");
        {
            Journal first;
            ZR_VERIFY_OK(first.open(location()));
            QVERIFY(first.append(entry(imei, QStringLiteral("ok"), QDateTime::currentDateTimeUtc())).ok());
        }
        Journal second;
        ZR_VERIFY_OK(second.open(location()));
        QVERIFY(second.append(entry(imei, QStringLiteral("ok"), QDateTime::currentDateTimeUtc())).ok());
        const auto rows = second.entries({imei, {}});
        QVERIFY(rows.ok());
        QCOMPARE(rows->size(), 2);
        Journal reader;
        ZR_VERIFY_OK(reader.open(location(), Journal::Access::Read));
        const auto read = reader.entries({imei, {}});
        QVERIFY(read.ok());
        QCOMPARE(read->size(), 2);
    }

    // Listing looks and changes nothing: a mistyped location is an error, not an empty journal
    // made there.
    void readingNeedsAJournal_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("exists");
        QTest::newRow("no such file") << QStringLiteral("missing.sqlite") << false;
        QTest::newRow("no such folder") << QStringLiteral("missing/journal.sqlite") << false;
        QTest::newRow("a database without the journal") << QStringLiteral("empty.sqlite") << true;
    }

    void readingNeedsAJournal()
    {
        QFETCH(QString, location);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString path = dir.filePath(location);
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        Journal journal;
        const Outcome opened = journal.open(path, Journal::Access::Read);
        QVERIFY(!opened);
        QVERIFY2(opened.error().contains(path), qPrintable(opened.error()));
        QCOMPARE(QFileInfo::exists(path), exists);
        QCOMPARE(QFileInfo(path).size(), 0);
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), exists ? 1 : 0);
    }

    // A file that is no database (another program's, damaged) is said to be one, not a database
    // without the journal.
    void readingAFileThatIsNoDatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        Journal journal;
        const Outcome opened = journal.open(path, Journal::Access::Read);
        QVERIFY(!opened);
        QVERIFY2(opened.error().contains(path), qPrintable(opened.error()));
        QVERIFY2(!opened.error().contains(QLatin1String("holds no journal")), qPrintable(opened.error()));
    }

    // A journal file damaged past its first rows: the listing fails, instead of giving the rows
    // read before the damage as the whole journal.
    void damagedRowsFailTheListing()
    {
        if (!serverLocation().isEmpty())
            QSKIP("made on an SQLite file of its own");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
        const int rows = 40;
        {
            Journal journal;
            ZR_VERIFY_OK(journal.open(path));
            const QDateTime t0(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC);
            for (int i = 0; i < rows; ++i) {
                JournalEntry e = entry(m_prefix + QString::number(i), QStringLiteral("ok"), t0.addSecs(i));
                // Long enough that the rows take many pages of the file.
                e.configFile = QStringLiteral("fleet-%1-").arg(i).repeated(200);
                ZR_VERIFY_OK(journal.append(e));
            }
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 page = 4096;
        QVERIFY2(file.size() >= 8 * page, qPrintable(QString::number(file.size())));
        // A page in the middle of the rows, overwritten: its header no longer names a kind of page.
        QVERIFY(file.seek((file.size() / page / 2) * page));
        QVERIFY(file.write(QByteArray(int(page), char(0x7f))) == page);
        file.close();

        Journal journal;
        const Outcome opened = journal.open(path, Journal::Access::Read);
        if (!opened)
            return; // found at once: nothing is listed as if whole
        const auto listed = journal.entries({});
        if (listed.ok()) {
            QCOMPARE(listed->size(), rows);
        } else {
            QVERIFY2(listed.error().contains(path), qPrintable(listed.error()));
        }
    }

    // A table another version made without a column this one writes: the row and the listing
    // fail naming the column, not with the driver's "No query".
    void tableWithoutAColumnNamesIt()
    {
        if (!serverLocation().isEmpty())
            QSKIP("made on an SQLite file of its own");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst-older"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery made(db);
            QVERIFY(made.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, time_utc TEXT NOT NULL, "
                                             "station TEXT, port TEXT, imei TEXT, result TEXT NOT NULL)")
                                  .arg(QLatin1String(Journal::TableName))));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tst-older"));
        Journal journal;
        ZR_VERIFY_OK(journal.open(path));
        const Outcome appended =
            journal.append(entry(QStringLiteral("1"), QStringLiteral("ok"), QDateTime::currentDateTimeUtc()));
        QVERIFY(!appended);
        QVERIFY2(appended.error().contains(QLatin1String("model")), qPrintable(appended.error()));
        const auto listed = journal.entries({});
        QVERIFY(!listed);
        QVERIFY2(listed.error().contains(QLatin1String("model")), qPrintable(listed.error()));
    }

    void unusableLocations_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("reason");
        QTest::newRow("password in the location")
            << QStringLiteral("postgresql://alice:secret@localhost/fleet") << QStringLiteral("PGPASSWORD");
        QTest::newRow("no database named")
            << QStringLiteral("postgresql://alice@localhost") << QStringLiteral("postgresql://user@host");
        QTest::newRow("server down") << QStringLiteral("postgresql://alice@127.0.0.1:1/fleet") << QString();
        QTest::newRow("not a database") << QStringLiteral("garbage") << QString();
        QTest::newRow("folder is a file") << QStringLiteral("file/journal.sqlite") << QString();
        // Not a file "x" in a folder "mysql:" of the current one.
        QTest::newRow("another kind of server")
            << QStringLiteral("mysql://alice@localhost/fleet") << QStringLiteral("postgresql://user@host");
    }

    void unusableLocations()
    {
        QFETCH(QString, location);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        if (location == QLatin1String("garbage") || location.startsWith(QLatin1String("file/"))) {
            QFile file(dir.filePath(location.section(QLatin1Char('/'), 0, 0)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
            location = dir.filePath(location);
        }
        Journal journal;
        const Outcome opened = journal.open(location);
        const QString& error = opened.error();
        QVERIFY(!opened);
        QVERIFY(!journal.isOpen());
        QVERIFY(!error.isEmpty());
        QVERIFY2(!error.contains(QLatin1String("secret")), qPrintable(error));
        if (!reason.isEmpty())
            QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(!journal.append(entry(QStringLiteral("1"), QStringLiteral("ok"), QDateTime::currentDateTimeUtc())));
        QVERIFY(!QFileInfo::exists(QStringLiteral("mysql:")));
    }

    // Another station's connection holds the table (a schema change, a forgotten transaction): a
    // row and a listing fail with the reason after a wait, as a busy SQLite file does, instead of
    // waiting for the holder without end, where Ctrl+C cannot reach the program.
    void tableHeldByAnotherConnection()
    {
        {
            Journal made;
            ZR_VERIFY_OK(made.open(location()));
        }
        const bool server = !serverLocation().isEmpty();
        const QString holderName = QStringLiteral("tst-journal-holder");
        {
            QSqlDatabase holder =
                QSqlDatabase::addDatabase(server ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), holderName);
            if (server) {
                const QUrl url(serverLocation());
                holder.setHostName(url.host());
                holder.setPort(url.port());
                holder.setDatabaseName(url.path().mid(1));
                holder.setUserName(url.userName());
            } else {
                holder.setDatabaseName(location());
            }
            QVERIFY2(holder.open(), qPrintable(holder.lastError().text()));
            QSqlQuery hold(holder);
            // The server ends the holder's session by itself, so a waiting journal comes back at last.
            if (server)
                QVERIFY(hold.exec(QStringLiteral("SET idle_in_transaction_session_timeout = '40s'")));
            QVERIFY(hold.exec(server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN EXCLUSIVE")));
            if (server)
                QVERIFY2(hold.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE")
                                       .arg(QLatin1String(Journal::TableName))),
                         qPrintable(hold.lastError().text()));

            // Waited for five seconds, as said, once for the row and once for the listing.
            const auto waitedAsSaid = [](qint64 ms) { return ms >= 4000 && ms < 7500; };
            QElapsedTimer clock;
            clock.start();
            Journal journal;
            Outcome written = journal.open(location());
            if (written)
                written = journal.append(
                    entry(m_prefix + QStringLiteral("004"), QStringLiteral("ok"), QDateTime::currentDateTimeUtc()));
            QVERIFY2(!written, "the row went in while another connection held the table");
            QVERIFY(!written.error().isEmpty());
            QVERIFY2(waitedAsSaid(clock.elapsed()), qPrintable(QString::number(clock.elapsed())));

            clock.restart();
            Journal reader;
            Outcome listed = reader.open(location(), Journal::Access::Read);
            if (listed)
                listed = reader.entries({}).outcome();
            QVERIFY2(!listed, "the listing went through while another connection held the table");
            QVERIFY2(waitedAsSaid(clock.elapsed()), qPrintable(QString::number(clock.elapsed())));
            // Busy is not empty: the journal is there.
            QVERIFY2(!listed.error().contains(QLatin1String("holds no journal")), qPrintable(listed.error()));

            if (holder.isOpen())
                hold.exec(QStringLiteral("ROLLBACK"));
        }
        QSqlDatabase::removeDatabase(holderName);
    }
};

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
