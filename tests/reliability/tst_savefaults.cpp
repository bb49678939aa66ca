// Saving where saving cannot work: a folder without write permission, a full file system and
// a process that may not write files past a size. Each save runs in a child process of the
// command-line program, so the limits apply to it alone; in every case the previous file stays
// byte for byte, no temporary file is left behind, and the operator reads why.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;
constexpr int kCannotStart = 98;
const QByteArray kPrevious("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<zr740 kept=\"1\"/>\r\n");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestSaveFaults final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void saveFails_data();
    void saveFails();

private:
    QString m_mounted;
};

void TestSaveFaults::cleanup()
{
    if (!m_mounted.isEmpty())
        ::umount2(m_mounted.toLocal8Bit().constData(), MNT_DETACH);
    m_mounted.clear();
}

void TestSaveFaults::saveFails_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("said"); // besides the path
    QTest::newRow("folder without write permission") << "read-only folder" << QString();
    QTest::newRow("full file system") << "full"
                                      << "no space left on the device";
    QTest::newRow("file size limit") << "size limit" << QString();
}

void TestSaveFaults::saveFails()
{
    QFETCH(QString, fault);
    QFETCH(QString, said);
    QTemporaryDir base;
    QVERIFY(base.isValid());
    // Another user must be able to reach the folder (the temporary folder is the owner's alone).
    QVERIFY(::chmod(base.path().toLocal8Bit().constData(), 0755) == 0);
    const QString folder = base.filePath(QStringLiteral("target"));
    QVERIFY(QDir().mkpath(folder));
    const QString home = base.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    QVERIFY(::chmod(home.toLocal8Bit().constData(), 0777) == 0);

    bool asNobody = false;
    bool sizeLimit = false;
    if (fault == QLatin1String("full")) {
        // Three pages: the previous file fits, the template of about 17 KB does not.
        if (::mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", 0, "size=12k,mode=0755") != 0)
            QSKIP("a small tmpfs cannot be mounted here");
        m_mounted = folder;
    }
    const QString path = QDir(folder).filePath(QStringLiteral("config.cf740"));
    {
        QFile previous(path);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        QCOMPARE(previous.write(kPrevious), kPrevious.size());
    }
    if (fault == QLatin1String("read-only folder")) {
        QVERIFY(::chmod(folder.toLocal8Bit().constData(), 0555) == 0);
        // The superuser writes anywhere; the save then runs as nobody.
        asNobody = ::geteuid() == 0;
    } else if (fault == QLatin1String("size limit")) {
        sizeLimit = true;
    }

    QString program = QStringLiteral(ZR_CLI_PATH);
    if (asNobody) {
        // The checkout may sit in a folder only its owner can enter (a 0700 home or mktemp -d
        // folder): nobody runs a copy of the program from this test's own folder instead.
        const QString copy = base.filePath(QStringLiteral("zrconfig-cli"));
        QVERIFY(QFile::copy(program, copy));
        QVERIFY(::chmod(copy.toLocal8Bit().constData(), 0755) == 0);
        program = copy;
    }

    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZRCONFIG_HOME"), home);
    cli.setProcessEnvironment(environment);
    const QByteArray programPath = program.toLocal8Bit();
    cli.setChildProcessModifier([asNobody, sizeLimit, programPath] {
        if (sizeLimit) {
            // Past the limit a write fails with EFBIG instead of the signal ending the process.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (asNobody && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(99);
        // Whether nobody may run the program is known only after the switch of user.
        if (asNobody && ::access(programPath.constData(), X_OK) != 0)
            ::_exit(kCannotStart);
    });
    cli.start(program, {QStringLiteral("template"), QStringLiteral("ZR740"), QStringLiteral("-o"), path});
    QVERIFY(cli.waitForFinished(60000));
    if (asNobody && cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == kCannotStart) {
        ::chmod(folder.toLocal8Bit().constData(), 0755);
        QSKIP(qPrintable(QStringLiteral("the user nobody cannot reach %1 (a parent folder is closed to other users)")
                             .arg(base.path())));
    }
    const QString errors = QString::fromUtf8(cli.readAllStandardError());
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 2);
    QVERIFY2(errors.contains(path), qPrintable(errors));
    QVERIFY2(errors.contains(said), qPrintable(errors));
    if (!said.isEmpty())
        QVERIFY2(!errors.contains(QLatin1String("Unknown error")), qPrintable(errors));

    QCOMPARE(readAll(path), kPrevious);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("config.cf740")});
    ::chmod(folder.toLocal8Bit().constData(), 0755);
}

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
