// Where an installed program and a portable one keep their settings and log.

#include "settings/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zr;

// The cases pass the folder and the list of system prefixes in as arguments, so they need no real
// installation.
class TestAppPaths final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void portableOnlyOnPurpose_data()
    {
        QTest::addColumn<bool>("systemFolder"); // the temporary folder stands for an installed program's folder
        QTest::addColumn<bool>("marker");
        QTest::addColumn<bool>("portable");
        QTest::newRow("own folder outside the system") << false << false << true;
        QTest::newRow("system folder") << true << false << false;
        // The marker outweighs the prefix: this row differs from the one before only by that file.
        QTest::newRow("system folder with the marker") << true << true << true;
    }

    void portableOnlyOnPurpose()
    {
        QFETCH(bool, systemFolder);
        QFETCH(bool, marker);
        QFETCH(bool, portable);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The same spelling is used for the argument and the expected result, which are compared
        // as text.
        const QString folder = QDir::cleanPath(dir.path());
        if (marker) {
            // Opening for writing creates an empty file; its presence is enough.
            QFile file(dir.filePath(QLatin1String(AppPaths::PortableMarker)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The parent of the temporary folder serves as a system prefix: for /tmp/x the path
        // /tmp/x/.. is cleaned to /tmp, and /tmp/x lies below it.
        const QStringList prefixes = systemFolder ? QStringList{QDir::cleanPath(dir.path() + QLatin1String("/.."))}
                                                  : QStringList{QStringLiteral("/usr")};
        // An empty string is the answer for "not portable".
        QCOMPARE(AppPaths::portableFolder(folder, prefixes), portable ? folder : QString());
    }

    // Run as the superuser, an installed program finds its folder writable: still not portable.
    void installedFoldersAreNeverPortable_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("system");
        for (const char* f : {"/usr/bin", "/usr/local/bin", "/bin", "/sbin", "/opt/zrconfig/bin", "/usr/lib/zrconfig"})
            QTest::newRow(f) << QString::fromLatin1(f) << true;
        // Begins with the letters of /usr but does not lie below it, so prefixes have to match
        // whole folder names.
        QTest::newRow("/usrlocal") << QStringLiteral("/usrlocal/bin") << false;
        QTest::newRow("home") << QStringLiteral("/home/operator/zrconfig") << false;
    }

    void installedFoldersAreNeverPortable()
    {
        QFETCH(QString, folder);
        QFETCH(bool, system);
        QCOMPARE(AppPaths::isSystemFolder(folder, AppPaths::systemPrefixes()), system);
        // A marker really present on the machine would rightly make the folder portable, so the
        // check is left out then.
        if (system && !QFile::exists(folder + QLatin1Char('/') + QLatin1String(AppPaths::PortableMarker)))
            QVERIFY(AppPaths::portableFolder(folder, AppPaths::systemPrefixes()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
