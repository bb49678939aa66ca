/*
 * Writes settings files byte by byte, reads them through AppSettings and checks both the values
 * and the bytes left after a save. Every case and data row gets a folder of its own, and an
 * environment variable leads AppPaths there, so an AppSettings built without a path works on the
 * file that iniPath names. Cases that save do so mostly in an inner block, then read the file or
 * build a second object, so that the values come from disk and not from memory. The password takes
 * another path: the settings file holds only a marker, and the text lies in a separate file,
 * because the keyring is switched off for the run.
 */
#include "settings/AppPaths.h"
#include "settings/AppSettings.h"
#include "settings/IniFormat.h"
#include "settings/PasswordStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>

using namespace zr;

namespace {

// A file that cannot be opened reads as empty.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check leaves only this function; the calling case runs on, though already marked as
// failed.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Returns 0 when the file cannot be examined, which no caller takes for the expected 0600.
unsigned modeOf(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    // Drops the file type and keeps the nine permission bits: 0100600 becomes 0600.
    return st.st_mode & 0777;
}

} // namespace

class TestAppSettings final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    // Replaced by init before each case, so paths taken from it hold for the current case only.
    // Being declared after m_root, it is removed before the folder that contains it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString iniPath() const { return m_dir->filePath(QStringLiteral("zrconfig.ini")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // Turns the standard locations into test ones, apart from the user's own configuration.
        QStandardPaths::setTestModeEnabled(true);
        // Stays set for the whole run: the cases that expect the file marker, or a keyring that
        // cannot be reached, depend on it.
        qputenv(PasswordStore::NoKeyringVariable, "1");
    }

    // A fresh folder for every case: QSettings caches a file's contents by path and would not
    // notice a rewrite of the same size within the same instant.
    void init()
    {
        // QTemporaryDir replaces the X letters with random ones. The new folder is made before the
        // assignment deletes the previous one, so the two names cannot be equal.
        m_dir = std::make_unique<QTemporaryDir>(m_root.filePath(QStringLiteral("case-XXXXXX")));
        QVERIFY(m_dir->isValid());
        // Set anew each time, which also brings it back after pathsWithoutTheHomeVariable has
        // removed it.
        qputenv(AppPaths::HomeVariable, QFile::encodeName(m_dir->path()));
    }

    void pathsFollowTheHomeVariable()
    {
        QCOMPARE(AppPaths::settingsFilePath(), iniPath());
        QCOMPARE(AppPaths::logFilePath(), m_dir->filePath(QStringLiteral("zrconfig.log")));
        QCOMPARE(AppPaths::passwordFilePath(), m_dir->filePath(QStringLiteral("zrconfig.devpass")));
        QCOMPARE(AppSettings().filePath(), iniPath());
    }

    void pathsWithoutTheHomeVariable()
    {
        qunsetenv(AppPaths::HomeVariable);
        // The test binary's folder is writable: portable use, files beside the program.
        const QString programFolder = QCoreApplication::applicationDirPath();
        QCOMPARE(AppPaths::settingsFilePath(), programFolder + QStringLiteral("/zrconfig.ini"));
        QCOMPARE(AppPaths::logFilePath(), programFolder + QStringLiteral("/zrconfig.log"));
        // The secret never travels with a portable folder.
        QVERIFY(AppPaths::passwordFilePath().startsWith(
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
    }

    void defaultsWithoutFile()
    {
        AppSettings settings;
        // Building the object must not create the file; only a save may.
        QVERIFY(!QFile::exists(iniPath()));
        // Compares with the declared defaults; the lines after it pin some of them to figures, so
        // that a changed default shows up as well.
        for (const IntSetting* s :
             {&Setting::WindowState, &Setting::Width, &Setting::Height, &Setting::Top, &Setting::Left, &Setting::TV1,
              &Setting::ParamsCount, &Setting::ParamsLen, &Setting::WaitTime, &Setting::BaudRate})
            QCOMPARE(settings.value(*s), s->defaultValue);
        QCOMPARE(settings.value(Setting::Width), 869);
        QCOMPARE(settings.value(Setting::TV1), 188);
        // This overload takes the fallback from the caller, for a value with no fixed default of
        // its own.
        QCOMPARE(settings.value(Setting::RestoredWidth, 700), 700);
        QCOMPARE(settings.value(Setting::PortName), QStringLiteral("COM1"));
        QCOMPARE(settings.value(Setting::CustCMD, QStringLiteral("typed")), QStringLiteral("typed"));
        const CommunicationSettings comm = settings.communication().value();
        QCOMPARE(comm.ParamsCount, 3);
        QCOMPARE(comm.ParamsLen, 250);
        QCOMPARE(comm.WaitTime, 10);
        QCOMPARE(comm.RequestsInFlight, 1);
        QCOMPARE(comm.BaudRate, 115200);
        QCOMPARE(comm.DevPass, QStringLiteral("58203"));
        QVERIFY(settings.history().isEmpty());
    }

    void wholeNumbers_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << QByteArray("7") << 7;
        QTest::newRow("negative") << QByteArray("-7") << -7;
        QTest::newRow("plus sign") << QByteArray("+8") << 8;
        QTest::newRow("blanks around") << QByteArray("  42  ") << 42;
        // One pair of equal quotes round a number is dropped before it is read.
        QTest::newRow("double quoted") << QByteArray("\"42\"") << 42;
        QTest::newRow("single quoted") << QByteArray("'42'") << 42;
        QTest::newRow("int max") << QByteArray("2147483647") << 2147483647;
        // Written as a difference because 2147483648 by itself does not fit an int.
        QTest::newRow("int min") << QByteArray("-2147483648") << int(-2147483647 - 1);
        // From here on the text is not a whole number within the range of int. The default 3 comes
        // back, not the part that could be read: "12abc" does not give 12, and 2147483648 does not
        // wrap round.
        QTest::newRow("letters") << QByteArray("abc") << 3;
        QTest::newRow("empty") << QByteArray("") << 3;
        QTest::newRow("sign only") << QByteArray("-") << 3;
        QTest::newRow("trailing text") << QByteArray("12abc") << 3;
        QTest::newRow("inner blank") << QByteArray("4 2") << 3;
        QTest::newRow("hex") << QByteArray("0x10") << 3;
        QTest::newRow("fraction") << QByteArray("2.5") << 3;
        QTest::newRow("overflow") << QByteArray("2147483648") << 3;
        QTest::newRow("huge") << QByteArray("99999999999999999999") << 3;
        QTest::newRow("unmatched quotes") << QByteArray("\"42'") << 3;
        QTest::newRow("comma") << QByteArray("4,2") << 3;
    }

    void wholeNumbers()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, expected);
        // ParamsLen differs from its default of 250, so 300 can only come from the file.
        writeAll(iniPath(), "[Settings]\r\nParamsCount=" + stored + "\r\nParamsLen=300\r\n");
        AppSettings settings;
        QCOMPARE(settings.value(Setting::ParamsCount), expected);
        QCOMPARE(settings.value(Setting::ParamsLen), 300); // a bad neighbour spoils nothing
    }

    // Values written by hand must read as typed: the INI dialect of QSettings itself would
    // split at commas, cut at semicolons and eat backslashes.
    void requestsInFlight_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("read");
        QTest::addColumn<bool>("written"); // whether the default 1 is written back at close
        // Adds no line at all, so the default is read and, being the default, is not written
        // either.
        QTest::newRow("missing") << QByteArray() << 1 << false;
        QTest::newRow("on") << QByteArray("RequestsInFlight=3\n") << 3 << true;
        // Numbers outside 1 to 4 are drawn to the nearer limit, here 40 to 4 and in the next row 0
        // to 1; text that is no number gives the default.
        QTest::newRow("above the limit") << QByteArray("RequestsInFlight=40\n") << 4 << true;
        QTest::newRow("below the limit") << QByteArray("RequestsInFlight=0\n") << 1 << true;
        QTest::newRow("not a number") << QByteArray("RequestsInFlight=two\n") << 1 << true;
    }

    void requestsInFlight()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, read);
        QFETCH(bool, written);
        writeAll(iniPath(), "[Settings]\nPortName=COM7\n" + stored);
        {
            AppSettings settings;
            CommunicationSettings comm = settings.communication().value();
            QCOMPARE(comm.RequestsInFlight, read);
            // Equals the default on purpose, to see when a default still has to be written.
            comm.RequestsInFlight = 1;
            QVERIFY(settings.setCommunication(comm).ok());
            QVERIFY(settings.sync().ok());
        }
        // A key already in the file must be overwritten even with the default. If
        // "RequestsInFlight=3" were left alone because 1 is the default, the next start would read
        // 3 again.
        QCOMPARE(readAll(iniPath()).contains("RequestsInFlight=1\n"), written);
        QCOMPARE(AppSettings().communication()->RequestsInFlight, 1);
    }

    void requestsInFlightAuto_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("a number") << QByteArray("RequestsInFlight=3\n");
        // The capital letter shows that the word is read in any letter case.
        QTest::newRow("auto") << QByteArray("RequestsInFlight=Auto\n");
    }

    // "auto" is a value of its own in the file, read back as such; the default stays 1.
    void requestsInFlightAuto()
    {
        QFETCH(QByteArray, stored);
        writeAll(iniPath(), "[Settings]\nPortName=COM7\n" + stored);
        // True for the last row only: a missing key gives 1, and the number 3 stays a number.
        QCOMPARE(AppSettings().communication()->RequestsInFlight == Setting::AutoRequestsInFlight,
                 stored.contains("Auto"));
        {
            AppSettings settings;
            CommunicationSettings comm = settings.communication().value();
            comm.RequestsInFlight = Setting::AutoRequestsInFlight;
            QVERIFY(settings.setCommunication(comm).ok());
            QVERIFY(settings.sync().ok());
        }
        // Holds for the row that had "Auto" too, so a save leaves the lower-case spelling.
        QVERIFY(readAll(iniPath()).contains("RequestsInFlight=auto\n"));
        QCOMPARE(AppSettings().communication()->RequestsInFlight, Setting::AutoRequestsInFlight);
    }

    void textReadAsWritten_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("comma") << QByteArray("setparam 0101,5") << QStringLiteral("setparam 0101,5");
        QTest::newRow("commas and blanks") << QByteArray("a, b ,c") << QStringLiteral("a, b ,c");
        QTest::newRow("semicolon") << QByteArray("x;y") << QStringLiteral("x;y");
        QTest::newRow("hash") << QByteArray("#1") << QStringLiteral("#1");
        // The literals double each backslash: the file holds \\.\COM10, and its three backslashes
        // come back as they are.
        QTest::newRow("backslashes") << QByteArray("\\\\.\\COM10") << QStringLiteral("\\\\.\\COM10");
        QTest::newRow("double quoted") << QByteArray("\"getver\"") << QStringLiteral("getver");
        QTest::newRow("single quoted") << QByteArray("'getver'") << QStringLiteral("getver");
        // Blanks inside the quotes belong to the value; only the pair itself goes.
        QTest::newRow("quoted keeps blanks") << QByteArray("\"  a b  \"") << QStringLiteral("  a b  ");
        // The outer pair goes and the inner one stays, so ""x"" reads as "x".
        QTest::newRow("only one pair dropped") << QByteArray("\"\"x\"\"") << QStringLiteral("\"x\"");
        QTest::newRow("inner quotes kept") << QByteArray("\"a\"b\"") << QStringLiteral("a\"b");
        QTest::newRow("mismatched quotes") << QByteArray("\"x'") << QStringLiteral("\"x'");
        // First and last character are the same single quote here. A pair needs two characters, so
        // it must not be dropped.
        QTest::newRow("lone quote") << QByteArray("\"") << QStringLiteral("\"");
        QTest::newRow("empty quotes") << QByteArray("\"\"") << QString();
        QTest::newRow("unterminated quote") << QByteArray("\"open") << QStringLiteral("\"open");
        QTest::newRow("cyrillic utf-8") << QByteArray("Привет, мир") << QStringLiteral("Привет, мир");
        // These bytes are not valid UTF-8, so they are read as windows-1251, where CF is П.
        QTest::newRow("cyrillic windows-1251") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") << QStringLiteral("Привет");
        // The name ends at the first equals sign of the line; any later one is part of the value.
        QTest::newRow("equals sign") << QByteArray("a=b") << QStringLiteral("a=b");
        QTest::newRow("empty") << QByteArray("") << QString();
    }

    void textReadAsWritten()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, expected);
        writeAll(iniPath(), "[Settings]\r\nCustCMD=" + stored + "\r\nPortName=COM7\r\n");
        AppSettings settings;
        // The fallback is for a missing key only: "CustCMD=" with nothing after it gives an empty
        // text, not "box text".
        QCOMPARE(settings.value(Setting::CustCMD, QStringLiteral("box text")), expected);
        // An unterminated quote does not swallow the lines after it.
        QCOMPARE(settings.value(Setting::PortName), QStringLiteral("COM7"));
    }

    // An editor may save the file as UTF-16, or put a UTF-8 byte-order mark before text of
    // another code page: the settings are read as they stand, and the next save keeps them.
    void byteOrderMarks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = QStringLiteral("[Settings]\r\nPortName=COM7\r\nCustCMD=Привет\r\n");
        // The bytes are appended one at a time because UTF-16 text is full of zero bytes, at which
        // a plain string literal would be cut off.
        QByteArray little("\xFF\xFE");
        QByteArray big("\xFE\xFF");
        for (const QChar c : text) {
            // Low byte first, then high: П is U+041F and becomes 1F 04 here, 04 1F in the
            // big-endian text.
            little.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
            big.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        }
        QTest::newRow("UTF-16, little-endian") << little;
        QTest::newRow("UTF-16, big-endian") << big;
        QTest::newRow("UTF-8 mark, UTF-8 text") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        // The mark promises UTF-8 but the value's bytes are not, so the mark alone cannot decide
        // how they are read.
        QTest::newRow("UTF-8 mark, windows-1251 text")
            << QByteArray("\xEF\xBB\xBF[Settings]\r\nPortName=COM7\r\nCustCMD=\xcf\xf0\xe8\xe2\xe5\xf2\r\n");
    }

    void byteOrderMarks()
    {
        QFETCH(QByteArray, bytes);
        writeAll(iniPath(), bytes);
        {
            AppSettings settings;
            QCOMPARE(settings.value(Setting::PortName), QStringLiteral("COM7"));
            QCOMPARE(settings.value(Setting::CustCMD), QStringLiteral("Привет"));
            // Changes a value unrelated to the text, so that the save has something to write and
            // the second reading sees the file after a rewrite.
            settings.setValue(Setting::WaitTime, 55);
            QVERIFY(settings.sync().ok());
        }
        AppSettings reread;
        QCOMPARE(reread.value(Setting::PortName), QStringLiteral("COM7"));
        QCOMPARE(reread.value(Setting::CustCMD), QStringLiteral("Привет"));
        QCOMPARE(reread.value(Setting::WaitTime), 55);
    }

    // The program writes UTF-8; a line added by hand in windows-1251 must not turn the others'
    // letters into other ones, which the next save would then keep.
    void mixedEncodings()
    {
        // The encoding has to be chosen line by line. The first value is UTF-8, and its D0 9E
        // would turn into two letters in windows-1251; the second, starting with CF F0, is not
        // UTF-8 at all.
        writeAll(iniPath(), "[Settings]\r\nBackupFolder=/home/\xd0\x9e\xd0\xbb\xd1\x8f/\xd0\xba\xd0\xbe\xd0\xbf\xd0"
                            "\xb8\xd0\xb8\r\nCustCMD=\xcf\xf0\xe8\xe2\xe5\xf2\r\n");
        {
            AppSettings settings;
            QCOMPARE(settings.value(Setting::BackupFolder), QStringLiteral("/home/Оля/копии"));
            QCOMPARE(settings.value(Setting::CustCMD), QStringLiteral("Привет"));
            settings.setValue(Setting::WaitTime, 55);
            QVERIFY(settings.sync().ok());
        }
        AppSettings reread;
        QCOMPARE(reread.value(Setting::BackupFolder), QStringLiteral("/home/Оля/копии"));
        QCOMPARE(reread.value(Setting::CustCMD), QStringLiteral("Привет"));
    }

    // The line window's values live in a section of their own, beside the main window's.
    void lineSettingsDefaultsAndRoundTrip()
    {
        {
            AppSettings settings;
            const LineSettings defaults = settings.lineSettings();
            // Without a file the values equal a default-constructed LineSettings, so the defaults
            // of both must stay alike.
            QCOMPARE(defaults, LineSettings());
            QCOMPARE(defaults.requestsInFlight, Setting::AutoRequestsInFlight);
            QVERIFY(defaults.verify);
            QVERIFY(defaults.station);
            QCOMPARE(defaults.retries, 2);
            // Makes sure that the save writes a file; otherwise the missing [Line] section below
            // would prove nothing about defaults.
            settings.setValue(Setting::WaitTime, 55);
            // Defaults are not written.
            settings.setLineSettings(defaults);
            QVERIFY(settings.sync().ok());
        }
        QVERIFY(!readAll(iniPath()).contains("[Line]"));
        // The numbers and flags set here differ from the defaults checked above, so one that was
        // not saved would show.
        LineSettings values;
        values.configFile = QStringLiteral("/srv/линия/fleet.cf740");
        values.unitValues = QStringLiteral("/srv/units.csv");
        values.ports = {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB1")};
        values.backupFolder = QStringLiteral("/srv/backups");
        values.journal = QStringLiteral("postgresql://bench@db.example/fleet");
        values.retries = 4;
        values.requestsInFlight = 3;
        values.verify = false;
        values.station = false;
        {
            AppSettings settings;
            settings.setLineSettings(values);
            QVERIFY(settings.sync().ok());
        }
        AppSettings reread;
        QCOMPARE(reread.lineSettings(), values);
        // Saved by the first block: writing the other section must leave this one as it was.
        QCOMPARE(reread.value(Setting::WaitTime), 55);
        const QByteArray text = readAll(iniPath());
        QVERIFY(text.startsWith("[Settings]\n"));
        QVERIFY(text.contains("[Line]\n"));
        // The list goes into one key, joined by commas.
        QVERIFY(text.contains("Ports=/dev/ttyUSB0,/dev/ttyUSB1\n"));
    }

    void lineSettingsHandEdited_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("inFlight");
        QTest::addColumn<int>("retries");
        // The expected 0 stands for auto.
        QTest::newRow("auto") << QByteArray("[Line]\nRequestsInFlight=Auto\nRetries=1\n") << 0 << 1;
        // The limits apply on reading: 9 requests become 4, and 70 retries become 5.
        QTest::newRow("above the limits") << QByteArray("[Line]\nRequestsInFlight=9\nRetries=70\n") << 4 << 5;
        // Unreadable text gives the line's own defaults, auto and 2, where the main window's
        // setting would fall back to 1 request.
        QTest::newRow("not numbers") << QByteArray("[Line]\nRequestsInFlight=many\nRetries=x\n") << 0 << 2;
    }

    void lineSettingsHandEdited()
    {
        QFETCH(QByteArray, text);
        writeAll(iniPath(), text);
        const LineSettings values = AppSettings().lineSettings();
        QTEST(values.requestsInFlight, "inFlight");
        QTEST(values.retries, "retries");
    }

    void textRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("comma") << QStringLiteral("a,b");
        QTest::newRow("semicolon") << QStringLiteral("x;y");
        // Written bare, this would come back as q, since the reader drops a pair of quotes. The
        // writer has to put something round it for the reader to take off.
        QTest::newRow("double quoted") << QStringLiteral("\"q\"");
        QTest::newRow("single quoted") << QStringLiteral("'q'");
        QTest::newRow("quote at one end") << QStringLiteral("\"q");
        // A bare line could lose blanks at either end, so these two values need quoting as well.
        QTest::newRow("leading blanks") << QStringLiteral("  q");
        QTest::newRow("trailing blanks") << QStringLiteral("q  ");
        QTest::newRow("backslashes") << QStringLiteral("\\\\.\\COM10");
        QTest::newRow("cyrillic") << QStringLiteral("Отправить 'команду', \"да\"");
        // Looks like a section header, but must stay a value, as it follows the key's name on its
        // line.
        QTest::newRow("bracket") << QStringLiteral("[Settings]");
        QTest::newRow("hash first") << QStringLiteral("#x");
        // In the format of QSettings itself a leading @ marks an encoded value; here it is plain
        // text.
        QTest::newRow("at sign") << QStringLiteral("@Variant(x)");
        QTest::newRow("empty") << QString();
    }

    void textRoundTrip()
    {
        QFETCH(QString, value);
        {
            AppSettings settings;
            settings.setValue(Setting::CustCMD, value);
            settings.setValue(Setting::PortName, value);
            settings.setValue(Setting::WaitTime, 55);
            // A value set is visible in the same object at once, before any save.
            QCOMPARE(settings.value(Setting::CustCMD), value);
            QVERIFY(settings.sync().ok());
        }
        AppSettings reread;
        // For the empty value this shows that the key was really written: a missing CustCMD would
        // give "box text", and a missing PortName in the next check would give COM1.
        QCOMPARE(reread.value(Setting::CustCMD, QStringLiteral("box text")), value);
        QCOMPARE(reread.value(Setting::PortName), value);
        QCOMPARE(reread.value(Setting::WaitTime), 55);
        QVERIFY(readAll(iniPath()).startsWith("[Settings]\n"));
    }

    void historyIsSavedByIndex()
    {
        writeAll(iniPath(), "[Settings]\nSendStr5=kept\n");
        {
            AppSettings settings;
            // Three entries take the keys 0 to 2, and the keys after them are left alone.
            settings.setHistory({QStringLiteral("getver"), QStringLiteral("status"), QStringLiteral("gps")});
            QVERIFY(settings.sync().ok());
        }
        const QByteArray file = readAll(iniPath());
        QVERIFY(file.contains("SendStr0=getver\n"));
        QVERIFY(file.contains("SendStr1=status\n"));
        QVERIFY(file.contains("SendStr2=gps\n"));
        QVERIFY(!file.contains("SendStr3"));
        QVERIFY(file.contains("SendStr5=kept\n")); // beyond the count: not removed
        // Reading takes the keys by index and passes over the gap at 3 and 4, so the old entry 5
        // comes fourth.
        QCOMPARE(AppSettings().history(), QStringList({QStringLiteral("getver"), QStringLiteral("status"),
                                                       QStringLiteral("gps"), QStringLiteral("kept")}));
    }

    // The recent files keep their paths as written (blanks, "=", ";" and Cyrillic included); a
    // shorter list removes the keys after it.
    void recentFilesRoundTrip()
    {
        // An entry beyond the new list. Unlike a history key in that position, it has to go when
        // the list is saved.
        writeAll(iniPath(), "[Settings]\nRecentFile4=/old/five.cf740\n");
        const QStringList files{QStringLiteral("/home/op/car 1; a=b.cf740"), QStringLiteral("/home/op/машина.cflumo")};
        {
            AppSettings settings;
            settings.setRecentFiles(files);
            settings.setValue(Setting::LastFolder, QStringLiteral("/home/op"));
            QVERIFY(settings.sync().ok());
        }
        AppSettings reread;
        QCOMPARE(reread.recentFiles(), files);
        QCOMPARE(reread.value(Setting::LastFolder), QStringLiteral("/home/op"));
        QVERIFY(!readAll(iniPath()).contains("RecentFile4"));
    }

    // A password command typed into the custom command box is masked when echoed; it stays out
    // of the settings file too, in the history and as the box's text.
    void typedPasswordCommandNeverStored()
    {
        // A password command already in the file has to disappear too, not only those set below.
        writeAll(iniPath(), "[Settings]\nSendStr1=TPASS: 1111;\n");
        {
            AppSettings settings;
            // The middle entry is dropped and the rest closes up, so the history reads back as two
            // commands.
            settings.setHistory({QStringLiteral("getver"), QStringLiteral("TPASS: 7777"), QStringLiteral("getio")});
            // Here the command is in lower case and comes second. The whole text is then left out,
            // "getver" included, and the box reads back empty.
            settings.setValue(Setting::CustCMD, QStringLiteral("getver; tpass: 7777"));
            QVERIFY(settings.sync().ok());
        }
        const QByteArray file = readAll(iniPath());
        QVERIFY2(!file.contains("7777") && !file.contains("1111"), file.constData());
        QCOMPARE(AppSettings().history(), QStringList({QStringLiteral("getver"), QStringLiteral("getio")}));
        QCOMPARE(AppSettings().value(Setting::CustCMD), QString());
    }

    // Written by hand in another letter case, the names still count; a write updates that entry.
    void namesIgnoreAsciiCase()
    {
        writeAll(iniPath(), "[settings]\nparamscount=5\nSENDSTR0=getver\n");
        {
            AppSettings settings;
            QCOMPARE(settings.value(Setting::ParamsCount), 5);
            QCOMPARE(settings.history(), QStringList{QStringLiteral("getver")});
            settings.setValue(Setting::ParamsCount, 7);
            QVERIFY(settings.sync().ok());
        }
        const QByteArray file = readAll(iniPath());
        QVERIFY2(file.contains("paramscount=7\n"), file.constData());
        // This search does respect letter case, so it would find a second entry added under the
        // program's own spelling beside the old one.
        QVERIFY2(!file.contains("ParamsCount"), file.constData());
        QCOMPARE(AppSettings().value(Setting::ParamsCount), 7);
    }

    // A file edited by hand keeps its notes, order and spelling through a save: only the lines of
    // changed values are rewritten, a new key joins its section after the section's last key,
    // lines of values that did not change stay byte for byte, and the file's line ends are kept.
    void handEditedFileKeepsItsShape_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // PortName is rewritten and loses the blanks round its equals sign. WaitTime keeps its
        // trailing blank, because its value did not change. ParamsCount goes after WaitTime, the
        // last key of the section, and so before the note that follows it.
        QTest::newRow("notes, order, new key")
            << QByteArray("; bench 3\r\n[Settings]\r\n# the adapter on the left\r\nPortName = COM7\r\n\r\n"
                          "WaitTime=12 \r\n; end of the port\r\n\r\n[Other]\r\nkeep=me ; not a note\r\n")
            << QByteArray(
                   "; bench 3\r\n[Settings]\r\n# the adapter on the left\r\nPortName=COM9\r\n\r\n"
                   "WaitTime=12 \r\nParamsCount=4\r\n; end of the port\r\n\r\n[Other]\r\nkeep=me ; not a note\r\n");
        // The reader takes a key's last line: that one gets the new value, and the earlier ones,
        // which nothing reads (a password in clear text among them), go.
        QTest::newRow("key twice") << QByteArray("[Settings]\nPortName=COM1\nParamsCount=4\nPortName=COM7\n")
                                   << QByteArray("[Settings]\nParamsCount=4\nPortName=COM9\nWaitTime=10\n");
        // The new section goes to the end after a blank line, and its keys stand in alphabetical
        // order, not in that of the setValue calls.
        QTest::newRow("no section of ours")
            << QByteArray("# shared with another tool\n[Other]\nkeep=me\n")
            << QByteArray("# shared with another "
                          "tool\n[Other]\nkeep=me\n\n[Settings]\nParamsCount=4\nPortName=COM9\nWaitTime=10\n");
    }

    void handEditedFileKeepsItsShape()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        writeAll(iniPath(), before);
        {
            AppSettings settings;
            settings.setValue(Setting::PortName, QStringLiteral("COM9"));
            settings.setValue(Setting::ParamsCount, 4);
            // Sets the value just read. In the first row that is 12, and its line must stay
            // untouched; in the others the key is missing, and the default 10 is added, since a
            // value set this way is written even when it equals the default.
            settings.setValue(Setting::WaitTime, settings.value(Setting::WaitTime));
            QVERIFY(settings.sync().ok());
        }
        QCOMPARE(readAll(iniPath()), after);
    }

    void historySkipsEmptyKeys_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("gap in the middle") << QByteArray("SendStr0=a\nSendStr1=\nSendStr2=c\n")
                                           << QStringList({QStringLiteral("a"), QStringLiteral("c")});
        // The number in the key decides the order: 0 comes before 9 although it stands later in
        // the file.
        QTest::newRow("key order, not file order") << QByteArray("SendStr9=last\nSendStr0=first\n")
                                                   << QStringList({QStringLiteral("first"), QStringLiteral("last")});
        // Only the keys from SendStr0 to SendStr9 are read.
        QTest::newRow("beyond nine ignored")
            << QByteArray("SendStr10=x\nSendStr3=y\n") << QStringList({QStringLiteral("y")});
        // Emptiness is judged after the quotes are dropped. The comma in the second value does not
        // split it into two entries.
        QTest::newRow("quoted empty skipped")
            << QByteArray("SendStr0=\"\"\nSendStr1=b,c\n") << QStringList({QStringLiteral("b,c")});
    }

    void historySkipsEmptyKeys()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, expected);
        writeAll(iniPath(), "[Settings]\n" + stored);
        QCOMPARE(AppSettings().history(), expected);
    }

    void passwordNeverInClearText_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("digits") << QStringLiteral("77341");
        QTest::newRow("letters") << QStringLiteral("hunter2secret");
        QTest::newRow("cyrillic") << QStringLiteral("пароль");
        // Characters that mean something in an INI file must not matter, as the password does not
        // go through it.
        QTest::newRow("ini characters") << QStringLiteral("a,b;c=\"d\"");
        QTest::newRow("empty") << QString();
    }

    void passwordNeverInClearText()
    {
        QFETCH(QString, password);
        {
            AppSettings settings;
            CommunicationSettings comm;
            comm.DevPass = password;
            comm.BaudRate = 230400;
            QVERIFY(settings.setCommunication(comm).ok());
            QVERIFY(settings.sync().ok());
        }
        const QByteArray file = readAll(iniPath());
        // The key stays in the file, but its value only says where the password is kept.
        QVERIFY(file.contains("DevPass=" + QByteArray(PasswordStore::FileMarker) + "\n"));
        // Every text contains the empty one, so this check would fail for an empty password
        // without any leak.
        if (!password.isEmpty())
            QVERIFY2(!file.contains(password.toUtf8()), file.constData());
        const CommunicationSettings reread = AppSettings().communication().value();
        // An empty password is a value of its own and must not turn into the default one.
        QCOMPARE(reread.DevPass, password);
        QCOMPARE(reread.BaudRate, 230400);
    }

    void passwordFileIsOwnerOnly()
    {
        AppSettings settings;
        // No sync follows: the password file is written during this call, and its mode can be read
        // at once.
        QVERIFY(settings.setDevicePassword(QStringLiteral("first")).ok());
        QCOMPARE(modeOf(AppPaths::passwordFilePath()), 0600u);
        // Replacing keeps it owner-only even when the folder's default would be wider.
        QFile::setPermissions(AppPaths::passwordFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        // The file was just opened to other users; storing again has to narrow it back, not take
        // over the mode it finds.
        QVERIFY(settings.setDevicePassword(QStringLiteral("second")).ok());
        QCOMPARE(modeOf(AppPaths::passwordFilePath()), 0600u);
        QCOMPARE(settings.devicePassword().value(), QStringLiteral("second"));
    }

    void clearTextPasswordIsReadThenProtected_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QByteArray("hunter2") << QStringLiteral("hunter2");
        QTest::newRow("quoted") << QByteArray("'hunter2'") << QStringLiteral("hunter2");
        // The key is there with nothing after it, which means an empty password and not the
        // default.
        QTest::newRow("empty") << QByteArray("") << QString();
        // The reader takes the last line; the earlier one must not outlive the save either.
        QTest::newRow("given twice") << QByteArray("old-hunter2\nDevPass=hunter2") << QStringLiteral("hunter2");
    }

    void clearTextPasswordIsReadThenProtected()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, expected);
        // The stored text is put in as it stands, so the line break in the "given twice" row makes
        // a second DevPass line.
        writeAll(iniPath(), "[Settings]\nDevPass=" + stored + "\nBaudRate=9600\n");
        {
            AppSettings settings;
            CommunicationSettings comm = settings.communication().value();
            QCOMPARE(comm.DevPass, expected);
            QCOMPARE(comm.BaudRate, 9600);
            QVERIFY(settings.setCommunication(comm).ok()); // what the window does at close
            QVERIFY(settings.sync().ok());
        }
        const QByteArray file = readAll(iniPath());
        // Covers the doubled key as well, because "old-hunter2" contains the same text.
        QVERIFY(!file.contains("hunter2"));
        QVERIFY(file.contains("DevPass=protected:"));
        QCOMPARE(AppSettings().devicePassword().value(), expected);
    }

    void lostProtectedPasswordFallsBackToDefault()
    {
        // The marker points to the password file, but the fresh folder has none.
        writeAll(iniPath(), "[Settings]\nDevPass=protected:file\n");
        const Result<QString> password = AppSettings().devicePassword();
        // The result carries a value and an error together, so the program can go on with the
        // default and still say which file was missing.
        QCOMPARE(password.value(), QStringLiteral("58203"));
        QVERIFY(password.error().contains(QStringLiteral("zrconfig.devpass")));
    }

    void unrecoveredPasswordIsKeptAtClose_data()
    {
        // Empty means that the operator leaves the password alone.
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QByteArray>("storedAfter");
        QTest::newRow("left as it was") << QString() << QByteArray("DevPass=protected:keyring\n");
        QTest::newRow("changed by the operator") << QStringLiteral("4321") << QByteArray("DevPass=protected:file\n");
    }

    // A start at which the keyring could not be reached runs on the factory password; closing
    // must not put that in place of the stored one, which the keyring still holds.
    void unrecoveredPasswordIsKeptAtClose()
    {
        QFETCH(QString, entered);
        QFETCH(QByteArray, storedAfter);
        // The marker names the keyring, which initTestCase has switched off, so the password
        // cannot be fetched.
        writeAll(iniPath(), "[Settings]\nDevPass=protected:keyring\n");
        {
            AppSettings settings;
            const Result<CommunicationSettings> read = settings.communication();
            // Not ok, yet the value is usable: the other settings are read, and the password is
            // the default.
            QVERIFY(!read.ok());
            CommunicationSettings comm = read.value();
            QCOMPARE(comm.DevPass, QStringLiteral("58203"));
            if (!entered.isEmpty())
                comm.DevPass = entered;
            // In the first row this gets back the very password that was handed out as a
            // substitute, and must not take it for a new one.
            QVERIFY(settings.setCommunication(comm).ok()); // what the window does at close
            QVERIFY(settings.sync().ok());
        }
        QVERIFY2(readAll(iniPath()).contains(storedAfter), readAll(iniPath()).constData());
        // A password typed in is stored in the file and read from there. Otherwise no password
        // file may appear, since it could only hold the substitute.
        if (!entered.isEmpty())
            QCOMPARE(AppSettings().devicePassword().value(), entered);
        else
            QVERIFY(!QFile::exists(AppPaths::passwordFilePath()));
    }

    // Without a secret service (no session bus) the keyring fails fast and the file takes over.
    void unreachableKeyringFallsBackToFile()
    {
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("a session bus is present; this case covers machines without a keyring");
        // The store is built directly, with options of its own, so that the keyring can be asked
        // for here.
        PasswordStore::Options options;
        options.filePath = AppPaths::passwordFilePath();
        options.useKeyring = true;
        options.service = QStringLiteral("ZRxxxConfigurator-test");
        // Limits the wait for a keyring that does not answer.
        options.keyringTimeoutMs = 3000;
        PasswordStore store(options);
        const Result<QString> marker = store.protect(QStringLiteral("k3y"));
        QVERIFY(marker.ok());
        // The marker tells where the password really went: the file, although the keyring was
        // asked for. Reading it back goes by that marker, so the two calls have to agree.
        QCOMPARE(marker.value(), QString::fromLatin1(PasswordStore::FileMarker));
        QCOMPARE(store.unprotect(marker.value()).value(), QStringLiteral("k3y"));
    }

    void unwritableFileIsReported()
    {
        const QString folder = m_dir->filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/zrconfig.ini");
        writeAll(path, "[Settings]\nPortName=COM3\n");
        // The file and its folder are both locked, because a save that replaces the file by a new
        // one needs write access to the folder, not to the file.
        QFile::setPermissions(path, QFile::ReadOwner);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        // The superuser can write in spite of the permission bits; the case then proves nothing
        // and is skipped below.
        const bool writable = QFileInfo(path).isWritable();
        // Declared out here so that the result outlives the object and is checked only after the
        // permissions are back.
        Outcome synced;
        if (!writable) {
            AppSettings settings(path);
            settings.setValue(Setting::PortName, QStringLiteral("COM4"));
            synced = settings.sync();
        }
        // Comes before the skip and the checks, as each of them may leave the function at once,
        // and a locked folder could not be removed with the temporary one.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (writable)
            QSKIP("running with rights that ignore file permissions");
        QVERIFY(!synced);
        QVERIFY(synced.error().contains(path));
        // The failed save has left the old content in place.
        QCOMPARE(AppSettings(path).value(Setting::PortName), QStringLiteral("COM3"));
    }

    // Something else under the settings file's name is not opened: a pipe would hold the start up
    // for good. The defaults apply, saving says why it saved nothing, and the thing stays as it was.
    void notARegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << QStringLiteral("pipe");
        QTest::newRow("folder") << QStringLiteral("folder");
    }

    void notARegularFile()
    {
        QFETCH(QString, kind);
        const QString path = iniPath();
        // Opening a pipe for reading waits until someone opens it for writing. Nobody does so
        // here, and a start that opened it would hang.
        if (kind == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkpath(path));
        Outcome synced;
        {
            AppSettings settings(path);
            QCOMPARE(settings.filePath(), path);
            QCOMPARE(settings.value(Setting::PortName), QStringLiteral("COM1"));
            QCOMPARE(settings.value(Setting::ParamsCount), Setting::ParamsCount.defaultValue);
            settings.setValue(Setting::PortName, QStringLiteral("COM4"));
            // The value still holds in memory, though it cannot be saved.
            QCOMPARE(settings.value(Setting::PortName), QStringLiteral("COM4"));
            synced = settings.sync();
        }
        QVERIFY(!synced);
        QVERIFY2(synced.error().contains(path), qPrintable(synced.error()));
        const QFileInfo info(path);
        // A save that put a new file in place of the pipe or folder would make isFile true.
        QVERIFY(info.exists() && !info.isFile());
        QCOMPARE(info.isDir(), kind == QLatin1String("folder"));
    }
};

QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
