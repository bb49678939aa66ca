/*
 * Checks the simulated tracker on its own, with a bare QSerialPort as the client and none of the
 * link code between them. init() starts a tracker with three known parameters, the test adjusts it
 * while it runs, and openClient() then connects to its port. exchange() sends raw bytes and
 * gathers the answer, so line ends, blanks and letter case are compared exactly. The other engine
 * tests build on the behaviour fixed here, such as the password rule, the reply texts and the
 * template sets.
 */
#include "document/ConfigDocument.h"
#include "document/DeviceCatalogue.h"
#include "document/ValueValidation.h"
#include "sim/PreciseTimer.h"
#include "sim/VirtualTracker.h"

#include <QSerialPort>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace zr;

// Lets a test table carry this enum through addColumn() and QFETCH. The macro has to stand outside
// any namespace, hence the full name.
Q_DECLARE_METATYPE(zr::VirtualTracker::LineEnd)

// The tracker seen from a bare serial port, byte for byte.
class TestVirtualTracker final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void replies_data();
    void replies();
    void lineEnds_data();
    void lineEnds();
    void splitRepliesArriveWhole();
    void passwordGuardsEveryCommand();
    void writesAreKept();
    void repliesNeverOutrunTheLine();
    void templates_data();
    void templates();
    void unplugFailsTheClient();

private:
    // Opens a new client on the running tracker, replacing an earlier one. On failure it prints
    // the port's error and returns false, so callers wrap it in QVERIFY.
    bool openClient();
    // Sends a line and collects bytes until `expectedLines` line ends (LF or CR) came back.
    QByteArray exchange(const QByteArray& line, int expectedLines, char lineEnd = '\n');

    std::unique_ptr<VirtualTracker> m_tracker;
    // Declared after the tracker, so that the client goes first, in the same order as in
    // cleanup().
    std::unique_ptr<QSerialPort> m_port;
};

void TestVirtualTracker::init()
{
    m_tracker = std::make_unique<VirtualTracker>();
    // One plain value, one with a blank at its end and one empty. The last two would come back
    // changed if the tracker trimmed values or left out empty ones.
    m_tracker->setParameters({{"0001", "17"}, {"00AB", "text with blanks "}, {"0500", ""}});
    QVERIFY(m_tracker->start());
}

void TestVirtualTracker::cleanup()
{
    m_port.reset();
    m_tracker.reset();
}

bool TestVirtualTracker::openClient()
{
    m_port = std::make_unique<QSerialPort>();
    m_port->setPortName(m_tracker->privatePortPath());
    // Stays the same in every test. Where a slow line is wanted, only the tracker's own speed is
    // changed.
    m_port->setBaudRate(115200);
    const bool opened = m_port->open(QIODevice::ReadWrite);
    if (!opened)
        qWarning("cannot open %s: %s", qPrintable(m_tracker->portPath()), qPrintable(m_port->errorString()));
    return opened;
}

QByteArray TestVirtualTracker::exchange(const QByteArray& line, int expectedLines, char lineEnd)
{
    QByteArray received;
    m_port->write(line);
    m_port->flush();
    // On a timeout the partial bytes come back and the caller's comparison shows them.
    [[maybe_unused]] const bool complete =
        QTest::qWaitFor([&] { return (received += m_port->readAll()).count(lineEnd) >= expectedLines; }, 5000);
    return received;
}

void TestVirtualTracker::replies_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("value") << QStringLiteral("ZR740") << QByteArray("getparam 0001;")
                           << QByteArray("Param ID: 0001 Val: 17\r\n");
    // Ids are found whatever their case, and the reply uses the stored spelling: 00ab is asked for
    // and 00AB comes back. The blank before the line end belongs to the value.
    QTest::newRow("value with blanks, id in any case") << QStringLiteral("ZR740") << QByteArray("getparam 00ab;")
                                                       << QByteArray("Param ID: 00AB Val: text with blanks \r\n");
    QTest::newRow("empty value") << QStringLiteral("ZR740") << QByteArray("getparam 0500;")
                                 << QByteArray("Param ID: 0500 Val: \r\n");
    QTest::newRow("unknown id") << QStringLiteral("ZR740") << QByteArray("getparam 0FFF;")
                                << QByteArray("Invalid param ID: 0FFF\r\n");
    QTest::newRow("set") << QStringLiteral("ZR740") << QByteArray("setparam 0001 5;")
                         << QByteArray("Param ID: 0001 New Val: 5\r\n");
    // Nothing between the blank and the semicolon means an empty value, which is accepted and
    // echoed as such.
    QTest::newRow("set empty") << QStringLiteral("ZR740") << QByteArray("setparam 0500 ;")
                               << QByteArray("Param ID: 0500 New Val: \r\n");
    QTest::newRow("batch") << QStringLiteral("ZR740") << QByteArray("getparam 0001; getparam 0500;")
                           << QByteArray("Param ID: 0001 Val: 17\r\nParam ID: 0500 Val: \r\n");
    QTest::newRow("status") << QStringLiteral("ZR740") << QByteArray("getstatus;")
                            << QByteArray("<Data Link: 1 GPRS: 1 OP: 25001 GSM: 23 Roaming: 0>\r\n");
    QTest::newRow("io") << QStringLiteral("ZR740") << QByteArray("getio;")
                        << QByteArray("<DL1: 0 DL2: 1 DL3: 0 DL4: 0 DH1: 0 DH2: 0 DO1: 0 D02: 0 AIN1: 0mV AIN2: 120mV "
                                      "PSV: 12400mV VBAT: 4100mV >\r\n");
    // The identity line ends the same way for every model. Only the version inside it differs, so
    // each row adds this tail to its own beginning.
    const QByteArray identity = ", 25001, 1A2B, internet.example, 3, 0>\r\n";
    QTest::newRow("ZR740 version") << QStringLiteral("ZR740") << QByteArray("getver; flush;")
                                   << "VER 7.40.12\r\n<356938035643809, 7.40.12" + identity;
    QTest::newRow("ZR720 version") << QStringLiteral("ZR720") << QByteArray("getver; flush;")
                                   << "<ZR720 VER 2.15.3>\r\n<356938035643809, 2.15.3" + identity;
    QTest::newRow("Lumo version") << QStringLiteral("Lumo") << QByteArray("getver; flush;")
                                  << "<Firmware VER LuMO 1.8.2>\r\n<356938035643809, 1.8.2" + identity;
    QTest::newRow("ZR950 version") << QStringLiteral("ZR950") << QByteArray("getver; flush;")
                                   << "<ZR950 VER 3.0.1>\r\n<356938035643809, 3.0.1" + identity;
}

void TestVirtualTracker::replies()
{
    QFETCH(QString, model);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QVERIFY(m_tracker->setModel(model));
    // A tracker asks for a password by default. With that off, the request is the only line sent
    // and the only one in receivedLines().
    m_tracker->setPasswordRequired(false);
    QVERIFY(openClient());
    // The number of lines to wait for is taken from the expected reply itself, so the batch row
    // waits for two and the plain ones for one.
    QCOMPARE(exchange(request + "\r\n", int(reply.count('\n'))), reply);
    // The record holds the line without its line end, and a batch of two commands is still one
    // entry.
    QCOMPARE(m_tracker->receivedLines(), QStringList{QString::fromLatin1(request)});
}

void TestVirtualTracker::lineEnds_data()
{
    QTest::addColumn<VirtualTracker::LineEnd>("lineEnd");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("CR LF") << VirtualTracker::LineEnd::CrLf << QByteArray("Param ID: 0001 Val: 17\r\n");
    QTest::newRow("CR") << VirtualTracker::LineEnd::Cr << QByteArray("Param ID: 0001 Val: 17\r");
    QTest::newRow("LF") << VirtualTracker::LineEnd::Lf << QByteArray("Param ID: 0001 Val: 17\n");
}

void TestVirtualTracker::lineEnds()
{
    QFETCH(VirtualTracker::LineEnd, lineEnd);
    QFETCH(QByteArray, reply);
    m_tracker->setPasswordRequired(false);
    m_tracker->setLineEnd(lineEnd);
    m_tracker->setLowerCaseIds(false);
    QVERIFY(openClient());
    // Requests may end with any of the three as well.
    QCOMPARE(exchange("getparam 0001;" + reply.mid(reply.indexOf('7') + 1), 1, reply.back()), reply);
}

void TestVirtualTracker::splitRepliesArriveWhole()
{
    m_tracker->setPasswordRequired(false);
    m_tracker->setSplitWrites(true, 3);
    // Affects the id in the reply only: 00AB is asked for and 00ab comes back, while the client
    // still has to put the pieces together into two whole lines.
    m_tracker->setLowerCaseIds(true);
    QVERIFY(openClient());
    QCOMPARE(exchange("getparam 00AB; getparam 0001;\r\n", 2),
             QByteArray("Param ID: 00ab Val: text with blanks \r\nParam ID: 0001 Val: 17\r\n"));
}

void TestVirtualTracker::passwordGuardsEveryCommand()
{
    QVERIFY(openClient());
    QCOMPARE(exchange("getparam 0001;\r\n", 1), QByteArray("ERROR: password required\r\n"));
    QCOMPARE(exchange("TPASS: 1111;\r\n", 1), QByteArray("ERROR: wrong password\r\n"));
    // An accepted password gets no reply of its own. Two lines go out but only one comes back, and
    // it answers getparam.
    QCOMPARE(exchange("TPASS: 58203;\r\ngetparam 0001;\r\n", 1), QByteArray("Param ID: 0001 Val: 17\r\n"));
}

void TestVirtualTracker::writesAreKept()
{
    m_tracker->setPasswordRequired(false);
    m_tracker->setSilentIds({"0500"});
    // Given in small letters and still applied to 00AB, so this list ignores case as well.
    m_tracker->setInvalidIds({"00ab"});
    QVERIFY(openClient());
    // Three writes give two replies, because the silent id says nothing. A value runs up to the
    // semicolon, so "a b" is stored with its blank.
    QCOMPARE(exchange("setparam 0001 a b;setparam 00AB 1;setparam 0500 2;\r\n", 2),
             QByteArray("Param ID: 0001 New Val: a b\r\nInvalid param ID: 00AB\r\n"));
    QCOMPARE(m_tracker->value("0001"), QStringLiteral("a b"));
    // Neither the refused write nor the unanswered one below may change the stored value.
    QCOMPARE(m_tracker->value("00AB"), QStringLiteral("text with blanks "));
    QCOMPARE(m_tracker->value("0500"), QString());
}

void TestVirtualTracker::repliesNeverOutrunTheLine()
{
    // At 1200 baud a byte takes 1/120 s: the 16 request bytes and the 24 reply bytes cannot be
    // through in less than 40/120 s, however fast this machine is.
    m_tracker->setPasswordRequired(false);
    m_tracker->setBaudRate(1200);
    QVERIFY(openClient());
    // Taken after the port is open and before the request is written, so the time covers both
    // directions but not the opening.
    const qint64 start = PreciseTimer::nowNs();
    const QByteArray reply = exchange("getparam 0001;\r\n", 1);
    const qint64 elapsedNs = PreciseTimer::nowNs() - start;
    QCOMPARE(reply, QByteArray("Param ID: 0001 Val: 17\r\n"));
    // Forty bytes at 120 a second come to 333333333 ns. The LL makes the product 64 bits wide, as
    // 40000000000 does not fit in an int.
    QVERIFY2(elapsedNs >= (16 + 24) * 1000000000LL / 120, qPrintable(QString::number(elapsedNs)));
}

void TestVirtualTracker::templates_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("count");
    QTest::newRow("ZR740") << QStringLiteral("ZR740") << int(DeviceCatalogue::kZR740) << 94;
    QTest::newRow("ZR720") << QStringLiteral("ZR720") << int(DeviceCatalogue::kZR720) << 581;
    // The tracker has a ZR950 model, but its parameters come from the ZR720 template, so the
    // position and the count are those of the ZR720.
    QTest::newRow("ZR950 holds the ZR720 set") << QStringLiteral("ZR950") << int(DeviceCatalogue::kZR720) << 581;
    QTest::newRow("Lumo") << QStringLiteral("Lumo") << int(DeviceCatalogue::kLumo) << 720;
    QTest::newRow("ZR330") << QStringLiteral("ZR330") << int(DeviceCatalogue::kZR330) << 30;
}

void TestVirtualTracker::templates()
{
    QFETCH(QString, model);
    QFETCH(int, position);
    QFETCH(int, count);
    QVERIFY(m_tracker->setModel(model));
    QVERIFY(m_tracker->loadTemplate());
    QCOMPARE(m_tracker->parameterCount(), count);
    // A second copy of the template, loaded apart from the tracker. It keeps the original values,
    // so the varied ones can be compared with it.
    ConfigDocument doc;
    QVERIFY(DeviceCatalogue::loadTemplate(position, doc).ok());
    m_tracker->varyValues();
    for (const QString& id : m_tracker->ids()) {
        ConfigElement* e = ConfigDocument::findParamElement(doc.rootElement(), id);
        QVERIFY(e);
        const QString varied = m_tracker->value(id);
        // Each varied value must differ from the template's, or a test that reads it could not
        // tell a stored value from one never touched. It must also pass validation, so that it can
        // stand for a real setting. The message names the id that failed.
        QVERIFY2(varied != e->attribute(QStringLiteral("param_value")), qPrintable(id));
        QVERIFY2(validateParamValue(e, varied), qPrintable(id + QLatin1Char('=') + varied));
    }
}

void TestVirtualTracker::unplugFailsTheClient()
{
    QVERIFY(openClient());
    QSignalSpy unplugged(m_tracker.get(), &VirtualTracker::unplugged);
    QSignalSpy failed(m_port.get(), &QSerialPort::errorOccurred);
    m_tracker->unplug();
    // The tracker reports the unplugging before unplug() returns, so this is checked at once. The
    // client learns of it only through its event loop, so its error is waited for.
    QCOMPARE(unplugged.count(), 1);
    QVERIFY(!m_tracker->isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), 5000);
    m_port->close();
}

QTEST_GUILESS_MAIN(TestVirtualTracker)
#include "tst_virtualtracker.moc"
