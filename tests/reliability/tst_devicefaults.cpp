// A faulty device or cable: floods of garbage, a line that never ends, replies at the wrong
// speed, and a cable pulled mid-line, during a wait and during a write. In every case the
// engine keeps running within its deadlines, stores only values from valid replies, and leaves
// the port in a state the operator can continue from.

#include "support/EngineHarness.h"
#include "support/FaultyLine.h"
#include "support/VerifyOutcome.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>
#include <memory>
#include <pty.h>
#include <unistd.h>

using namespace zr;
using namespace zr::test;

namespace {

const QString kDropped = QStringLiteral("Строка от устройства длиннее");
const QString kLost = QStringLiteral("Связь с портом потеряна");

// Ids 0001.. with the document holding 1, 2, ... and the device 1000001, 1000002, ...
QString deviceValue(int i)
{
    return QString::number(1000000 + i);
}

struct Rig
{
    EngineHarness h;
    std::unique_ptr<FaultyLine> line;
    QList<QPair<QString, QString>> stored;
    qsizetype longestPartialLine = 0;
    int opened = 0;
    int closed = 0;

    Rig()
    {
        QObject::connect(&h.dispatcher, &ResponseDispatcher::valueStored, &h.link,
                         [this](const QString& id, const QString& value) {
                             stored.append({id, value});
                         });
        // Runs after the receiver has read: what is left over is the unfinished line it keeps.
        QObject::connect(&h.link, &SerialLink::dataReceived, &h.link, [this] {
            longestPartialLine = std::max(longestPartialLine, h.dispatcher.assembler().ReceiveBuffer().size());
        });
        QObject::connect(&h.link, &SerialLink::portOpened, &h.link, [this] { ++opened; });
        QObject::connect(&h.link, &SerialLink::portClosed, &h.link, [this] { ++closed; });
    }

    void prepare(int count)
    {
        h.setDocument(numberedParams(count));
        QList<QPair<QString, QString>> values;
        for (int i = 1; i <= count; ++i)
            values.append({numberedParams(count).at(i - 1).at(0), deviceValue(i)});
        h.tracker.setParameters(values);
    }

    // A new cable to the running device, and the engine's port opened on it.
    Outcome connectCable()
    {
        if (!h.tracker.isRunning()) {
            if (const Outcome started = h.tracker.start(); !started)
                return started;
        }
        line = std::make_unique<FaultyLine>();
        if (const Outcome lineUp = line->start(h.tracker.portPath()); !lineUp)
            return lineUp;
        h.link.setPortName(line->hostPath());
        h.link.setBaudRate(115200);
        return h.link.openPort();
    }

    int redCount(const QString& start) const
    {
        int n = 0;
        for (const LogRecord& r : h.log.recordsOf(LogChannel::Replies))
            n += r.startColour == LogColours::clRed && r.text.startsWith(start) ? 1 : 0;
        return n;
    }

    bool generalLogHas(const QString& text) const
    {
        for (const LogRecord& r : h.log.recordsOf(LogChannel::General)) {
            if (r.text.startsWith(text))
                return true;
        }
        return false;
    }
};

} // namespace

class TestDeviceFaults final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void garbageFlood_data();
    void garbageFlood();
    void endlessLine();
    void wrongSpeed();
    void cablePulled_data();
    void cablePulled();

private:
    // Every value the receiver stored is the device's own; the engine is idle and the port's
    // reported state matches its signals.
    void verifyConsistent();
    // A full read over a sound cable gets every value right.
    void verifyFullRead(int count);

    std::unique_ptr<Rig> r;
};

void TestDeviceFaults::init()
{
    r = std::make_unique<Rig>();
}

void TestDeviceFaults::cleanup()
{
    r.reset();
}

void TestDeviceFaults::verifyConsistent()
{
    for (const auto& [id, value] : std::as_const(r->stored))
        QCOMPARE(value, r->h.tracker.value(id));
    QVERIFY(!r->h.bulk.isRunning());
    QVERIFY(!r->h.dispatcher.storesValues());
    QVERIFY(!r->h.dispatcher.awaiter());
    QCOMPARE(r->opened - r->closed, r->h.link.isConnected() ? 1 : 0);
    QCOMPARE(r->h.link.device() != nullptr, r->h.link.isConnected());
    QVERIFY(r->longestPartialLine <= r->h.dispatcher.assembler().maxLineLength());
}

void TestDeviceFaults::verifyFullRead(int count)
{
    const BulkTransfer::Outcome outcome = r->h.readAll();
    QVERIFY(outcome.started);
    QVERIFY(!outcome.stopped);
    QVERIFY2(outcome.failedIds.isEmpty(), qPrintable(outcome.failedIds.join(QLatin1Char(','))));
    for (int i = 1; i <= count; ++i)
        QCOMPARE(r->h.documentValue(numberedParams(count).at(i - 1).at(0)), deviceValue(i));
}

void TestDeviceFaults::garbageFlood_data()
{
    QTest::addColumn<QByteArray>("flood");
    QTest::addColumn<int>("drops");
    constexpr qsizetype kMiB = 1024 * 1024;
    QRandomGenerator random(8);
    QByteArray any(kMiB, Qt::Uninitialized);
    for (char& c : any)
        c = static_cast<char>(random.bounded(256));
    QTest::newRow("random bytes") << any << 0;
    QByteArray every;
    every.reserve(kMiB);
    while (every.size() < kMiB) {
        for (int b = 0; b < 256; ++b)
            every.append(static_cast<char>(b));
    }
    QTest::newRow("every byte value in turn") << every << 0;
    QByteArray endless = any;
    endless.replace('\r', 'r').replace('\n', 'n');
    QTest::newRow("no line end for 1 MiB") << endless << 1;
}

void TestDeviceFaults::garbageFlood()
{
    QFETCH(QByteArray, flood);
    QFETCH(int, drops);
    r->prepare(12);
    ZR_VERIFY_OK(r->connectCable());

    r->line->sendToHost(flood + "\r\nEND OF FLOOD\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(r->generalLogHas(QStringLiteral("END OF FLOOD")), 60000);
    QCOMPARE(r->redCount(kDropped), drops);
    QVERIFY(r->h.link.isConnected());
    QVERIFY(r->stored.isEmpty());
    QCOMPARE(r->h.documentValue(QStringLiteral("0001")), QStringLiteral("1"));

    // Garbage keeps coming between the replies of a read: every value still arrives intact.
    r->line->setGarbageBetweenLines(700);
    verifyFullRead(12);
    verifyConsistent();
}

void TestDeviceFaults::endlessLine()
{
    r->prepare(3);
    QVERIFY(r->connectCable());
    QByteArray line(10 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < line.size(); ++i)
        line[i] = static_cast<char>('A' + i % 26);
    r->line->sendToHost(line + "\r\nEND OF LINE\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(r->generalLogHas(QStringLiteral("END OF LINE")), 120000);

    // The line was dropped with one red message, and was never held whole.
    QCOMPARE(r->redCount(kDropped), 1);
    const qsizetype limit = r->h.dispatcher.assembler().maxLineLength();
    QVERIFY(r->longestPartialLine <= limit);
    for (const LogRecord& record : r->h.log.records)
        QVERIFY(record.text.size() <= limit + 2);
    verifyFullRead(3);
    verifyConsistent();
}

void TestDeviceFaults::wrongSpeed()
{
    r->prepare(6);
    QVERIFY(r->connectCable());
    r->line->setWrongSpeed(true);
    QElapsedTimer clock;
    clock.start();
    const BulkTransfer::Outcome outcome = r->h.readAll();
    qint64 allowed = 0;
    for (const BulkTransfer::SentLine& sent : r->h.bulk.sentLines())
        allowed += sent.allowanceMs;
    // Nothing intelligible came back: the read ends by its own deadlines, not later.
    QVERIFY2(clock.elapsed() < allowed + 10000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(r->line->deviceBytesToHost() > 0);
    QCOMPARE(outcome.failedIds.size(), 6);
    QVERIFY(r->stored.isEmpty());
    QVERIFY(r->h.link.isConnected());
    verifyConsistent();

    // The speed is put right: the same port reads everything.
    r->line->setWrongSpeed(false);
    verifyFullRead(6);
    verifyConsistent();
}

void TestDeviceFaults::cablePulled_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<int>("inFlight");
    QTest::addColumn<int>("cutReply"); // mid-line: the reply the cable goes in, counted from 1
    QTest::newRow("in the middle of a reply line") << "mid-line" << 1 << 2;
    // Lines in flight: received bytes gather before the engine takes them, and the cable goes
    // while they do.
    QTest::newRow("in the middle of a reply line, 4 in flight") << "mid-line" << 4 << 10;
    QTest::newRow("during a wait for answers") << "wait" << 1 << 0;
    QTest::newRow("during a write, bytes unsent") << "write" << 1 << 0;
}

void TestDeviceFaults::cablePulled()
{
    QFETCH(QString, when);
    QFETCH(int, inFlight);
    QFETCH(int, cutReply);
    constexpr int kCount = 24;
    r->prepare(kCount);
    r->h.bulk.setSettings(BulkSettings{3, 250, 10, inFlight});
    QVERIFY(r->connectCable());
    const QList<QStringList> params = numberedParams(kCount);
    const QString cutId = params.value(cutReply - 1).value(0);
    const QString before = r->h.documentValue(cutId);

    BulkTransfer::Operation operation = BulkTransfer::Operation::Read;
    if (when == QLatin1String("mid-line")) {
        // The replies before whole, then the cut one just inside its value.
        qint64 whole = 0;
        for (int i = 1; i < cutReply; ++i)
            whole += QStringLiteral("Param ID: %1 Val: %2\r\n").arg(params.at(i - 1).at(0), deviceValue(i)).size();
        r->line->hangUpAfterDeviceBytes(whole + QStringLiteral("Param ID: %1 Val: 10").arg(cutId).size());
    } else if (when == QLatin1String("wait")) {
        r->h.tracker.setSilentIds(r->h.tracker.ids());
        QObject::connect(&r->h.tracker, &VirtualTracker::lineReceived, r->line.get(), [this](const QString& line) {
            if (!line.startsWith(QLatin1String("TPASS")))
                r->line->hangUp();
        });
    } else {
        operation = BulkTransfer::Operation::Write;
        r->line->setHostReadingPaused(true);
        QObject::connect(&r->h.bulk, &BulkTransfer::lineSent, r->line.get(), [this] { r->line->hangUp(); });
    }

    QSignalSpy lost(&r->h.link, &SerialLink::portLost);
    const BulkTransfer::Outcome outcome = operation == BulkTransfer::Operation::Read ? r->h.readAll() : r->h.writeAll();
    QVERIFY(outcome.started);
    QVERIFY(outcome.stopped);
    QVERIFY(!r->line->isUp());
    QCOMPARE(lost.count(), 1);
    QCOMPARE(r->redCount(kLost), 1);
    QVERIFY(!r->h.link.isConnected());
    QCOMPARE(r->closed, 1);
    verifyConsistent();
    if (when == QLatin1String("mid-line")) {
        // Every reply that reached the host before the cable went is taken, and only those.
        QList<QPair<QString, QString>> whole;
        for (int i = 1; i < cutReply; ++i)
            whole.append({params.at(i - 1).at(0), deviceValue(i)});
        QCOMPARE(r->stored, whole);
        QCOMPARE(r->h.documentValue(cutId) == deviceValue(cutReply), false);
        QVERIFY(r->h.documentValue(cutId) == before || outcome.failedIds.contains(cutId));
    }
    if (operation == BulkTransfer::Operation::Write) {
        // Nothing the engine wrote got through, and the document is as it was.
        for (int i = 1; i <= kCount; ++i) {
            QCOMPARE(r->h.tracker.value(numberedParams(kCount).at(i - 1).at(0)), deviceValue(i));
            QCOMPARE(r->h.documentValue(numberedParams(kCount).at(i - 1).at(0)), QString::number(i));
        }
    }

    // The dead port cannot be reopened; the operator gets a reason and nothing changes. Its
    // terminal is free again and goes to whoever asks next (here: this test), which the port's
    // name must not lead to.
    int master = -1;
    int slave = -1;
    QCOMPARE(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const Outcome reopened = r->h.link.openPort();
    ::close(master);
    ::close(slave);
    QVERIFY(!reopened);
    QVERIFY(!reopened.error().isEmpty());
    QCOMPARE(r->opened, 1);

    // A new cable: the port opens again and a full read gets every value right.
    r->h.tracker.setSilentIds({});
    ZR_VERIFY_OK(r->connectCable());
    r->stored.clear();
    verifyFullRead(kCount);
    verifyConsistent();
}

QTEST_GUILESS_MAIN(TestDeviceFaults)
#include "tst_devicefaults.moc"
