// The system's serial ports as the kernel's tty class folder tells them: the same names Qt's port
// listing gives, at a fraction of its cost.
#include "device/SystemPorts.h"

#include <QDir>
#include <QFile>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

using namespace zr;

class TestSystemPorts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A tree laid out as the kernel lays out its devices, linked from a class folder of its own.
    void kernelTree()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDir dir(root.path());
        struct Tty
        {
            const char* name;
            const char* device; // where the kernel keeps it; a parent device when not virtual
            const char* driver; // the parent's driver, if any
        };
        const Tty ttys[] = {
            {"tty0", "devices/virtual/tty/tty0", nullptr},
            {"console", "devices/virtual/tty/console", nullptr},
            {"ptmx", "devices/virtual/tty/ptmx", nullptr},
            {"rfcomm0", "devices/virtual/tty/rfcomm0", nullptr},
            {"tnt0", "devices/virtual/tty/tnt0", nullptr},
            {"ttyGS0", "devices/virtual/tty/ttyGS0", nullptr},
            {"ttyS0", "devices/pnp0/00:00/tty/ttyS0", "port"},
            // An 8250 port whose node cannot be asked about its chip: no hardware behind it.
            {"ttyS1", "devices/platform/serial8250/tty/ttyS1", "serial8250"},
            {"ttyUSB0", "devices/pci0000:00/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0", "ftdi_sio"},
            {"ttyACM0", "devices/pci0000:00/usb1/1-2/1-2:1.0/tty/ttyACM0", "cdc_acm"},
        };
        QVERIFY(dir.mkpath(QStringLiteral("class/tty")));
        QVERIFY(dir.mkpath(QStringLiteral("dev")));
        for (const Tty& tty : ttys) {
            const QString path = dir.filePath(QLatin1String(tty.device));
            QVERIFY(dir.mkpath(path));
            QVERIFY(QFile::link(path, dir.filePath(QStringLiteral("class/tty/") + QLatin1String(tty.name))));
            if (tty.driver) {
                // The parent is the folder above the tty's own "tty" folder.
                const QString parent = QFileInfo(QFileInfo(path).path()).path();
                const QString driver = dir.filePath(QStringLiteral("bus/drivers/") + QLatin1String(tty.driver));
                QVERIFY(dir.mkpath(driver));
                QVERIFY(QFile::link(parent, path + QStringLiteral("/device")));
                QVERIFY(QFile::link(driver, parent + QStringLiteral("/driver")));
            }
        }
        // A plain file among the links is not a tty.
        QFile stray(dir.filePath(QStringLiteral("class/tty/README")));
        QVERIFY(stray.open(QIODevice::WriteOnly));
        stray.close();

        QCOMPARE(SystemPorts::names(dir.filePath(QStringLiteral("class/tty")), dir.filePath(QStringLiteral("dev"))),
                 (QStringList{QStringLiteral("rfcomm0"), QStringLiteral("tnt0"), QStringLiteral("ttyACM0"),
                              QStringLiteral("ttyGS0"), QStringLiteral("ttyS0"), QStringLiteral("ttyUSB0")}));
    }

    void missingFolderListsNothing()
    {
        QVERIFY(SystemPorts::names(QStringLiteral("/nonexistent/class/tty")).isEmpty());
    }

    // On this machine, the very list Qt's own listing gives.
    void sameAsQt()
    {
        QStringList expected;
        for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
            expected.append(port.portName());
        std::sort(expected.begin(), expected.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(SystemPorts::names(), expected);
    }
};

QTEST_GUILESS_MAIN(TestSystemPorts)
#include "tst_systemports.moc"
