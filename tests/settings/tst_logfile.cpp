/*
 * Checks LogFile against real files in temporary folders: a second run appends to the first one's
 * text, a default path follows an environment variable, times and headers have a fixed shape, and
 * a file that cannot be created is reported once. Each test makes its own objects and folders, so
 * the tests do not depend on their order. The formats test runs once for each row of its data
 * function.
 */
#include "settings/LogFile.h"
#include "support/RecordingLogSink.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zr;

class TestLogFile final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoRunsAppend();
    void defaultLocationFollowsHomeOverride();
    void formats_data();
    void formats();
    void unwritableFolderWarnsOnce();
};

void TestLogFile::twoRunsAppend()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("run.log"));
    {
        // The inner scope ends the first LogFile before the second opens the same path, as two
        // runs of a program would.
        LogFile first;
        QVERIFY(first.openLogFile(path));
        first.recordLine(QStringLiteral("Param ID: 0245 Val: 1"));
        // Flushed line by line: the message is on disk while the file is still open.
        QFile peek(path);
        QVERIFY(peek.open(QIODevice::ReadOnly));
        QVERIFY(peek.readAll().endsWith(" Param ID: 0245 Val: 1\r\n"));
    }
    {
        LogFile second;
        QVERIFY(second.openLogFile(path));
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // The text ends in a line feed, so split() adds an empty last piece: header, message, header
    // and that piece make 4. Had the second run truncated the file, there would be 2.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].startsWith("=== Log Session Started at "));
    QVERIFY(lines[0].endsWith(" ===\r"));
    QVERIFY(lines[1].endsWith(" Param ID: 0245 Val: 1\r"));
    QVERIFY(lines[2].startsWith("=== Log Session Started at "));
    QVERIFY(lines[3].isEmpty());
}

void TestLogFile::defaultLocationFollowsHomeOverride()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray saved = qgetenv("ZRCONFIG_HOME");
    qputenv("ZRCONFIG_HOME", dir.path().toLocal8Bit());
    LogFile file;
    const bool opened = file.openLogFile();
    // The saved value goes back before the checks, because a failing QVERIFY returns from the
    // function at once.
    qputenv("ZRCONFIG_HOME", saved);
    QVERIFY(opened);
    QCOMPARE(QFileInfo(file.fileName()).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    QVERIFY(file.fileName().endsWith(QLatin1String(".log")));
}

void TestLogFile::formats_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("digits");
    // Each field here needs leading zeros; the other row holds the highest minute and millisecond
    // ranges without padding.
    QTest::newRow("morning") << QTime(7, 5, 3, 9) << QStringLiteral("070503009");
    QTest::newRow("evening") << QTime(23, 59, 58, 999) << QStringLiteral("235958999");
}

void TestLogFile::formats()
{
    QFETCH(QTime, time);
    QFETCH(QString, digits);
    const QString stamp = LogFile::timeStamp(time);
    // Two-digit hours, minutes, seconds and three-digit milliseconds, one separator throughout.
    const QRegularExpression shape(QStringLiteral("^(\\d\\d)(\\D+)(\\d\\d)\\2(\\d\\d)\\2(\\d\\d\\d)$"));
    // The \2 in the pattern repeats the first separator exactly: 07:05:03:009 matches,
    // 07:05:03.009 does not.
    const QRegularExpressionMatch m = shape.match(stamp);
    QVERIFY2(m.hasMatch(), qPrintable(stamp));
    // Group 2 is the separator and is left out, so 07, 05, 03 and 009 join to 070503009.
    QCOMPARE(m.captured(1) + m.captured(3) + m.captured(4) + m.captured(5), digits);

    const QString header = LogFile::headerLine(QDateTime(QDate(2026, 12, 16), time), QStringLiteral("zrconfig"));
    QVERIFY(header.startsWith(QLatin1String("=== Log Session Started at ")));
    QVERIFY(header.endsWith(QLatin1String(" by zrconfig ===")));
}

void TestLogFile::unwritableFolderWarnsOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A path under a regular file can never be created, whoever runs the test.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RecordingLogSink log;
    LogFile file(&log);
    QVERIFY(!file.openLogFile(dir.filePath(QStringLiteral("file/sub/x.log"))));
    QVERIFY(!file.openLogFile(dir.filePath(QStringLiteral("file/sub/x.log"))));
    file.recordLine(QStringLiteral("still fine")); // receiving goes on
    // This count covers both failed attempts above. It also comes before records[0] is read, since
    // a failing QCOMPARE leaves the test.
    QCOMPARE(log.records.size(), 1);
    QCOMPARE(log.records[0].channel, LogChannel::General);
    QCOMPARE(log.records[0].startColour, LogColours::clRed);
}

QTEST_GUILESS_MAIN(TestLogFile)
#include "tst_logfile.moc"
