// A bulk read and a bulk write of the Lumo template with a virtual tracker paced at 115200 baud
// with no reply latency, at each number of requests in flight and at auto (target for a read at
// auto: within 1.15 x the full-duplex bound), against two bounds of the wire:
// send-and-wait (every byte sent and received, one after the other) and full duplex (the larger
// of the two directions, at 10 bits a byte).
//   ./bench/bench_bulkread            (prints wall time, both bounds, the ratios and CPU share)
// The tracker runs in a child process (this program started with --serve-tracker), so the CPU
// time measured with getrusage(RUSAGE_SELF) is the engine's alone.
// Every case runs twice: with the engine and the tracker where the scheduler puts them (mostly on
// two processors, so every reply line wakes the engine on another processor than the sender's),
// and with both held on one processor. The engine's work is the same in both; what differs is the
// machine's price of a wake-up, which on a virtual machine is much higher across processors.
#include "base/Cp1251.h"
#include "base/LogSink.h"
#include "device/BulkTransfer.h"
#include "device/DeviceCommands.h"
#include "device/DeviceContext.h"
#include "device/DeviceEngine.h"
#include "device/ResponseDispatcher.h"
#include "device/SerialLink.h"
#include "document/ConfigDocument.h"
#include "document/DeviceCatalogue.h"
#include "sim/VirtualTracker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <QtTest>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace zr;

namespace {

constexpr int kBaud = 115200;
constexpr char kPassword[] = "58203";
constexpr int kRuns = 3;

class NullSink final : public LogSink
{
public:
    void write(LogChannel, LogKind, const QString&, bool) override {}
};

// The engine's processor time and the times it slept and was woken (voluntary context switches).
// A transfer cannot wake less than once per reply line the tracker sends, so the processor time
// per wake-up is what a faster engine could still cut; the rest is the machine's price of a
// wake-up.
struct CpuUse
{
    double seconds = 0;
    long wakeUps = 0;

    static CpuUse now()
    {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return {double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
                usage.ru_nvcsw};
    }
    CpuUse operator-(const CpuUse& before) const { return {seconds - before.seconds, wakeUps - before.wakeUps}; }
};

// Child mode: serve the tracker until the parent closes our stdin.
int serveTracker(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    VirtualTracker tracker;
    tracker.setModel(QStringLiteral("Lumo"));
    Outcome ready = tracker.loadTemplate();
    if (ready)
        ready = tracker.start();
    if (!ready) {
        std::fprintf(stderr, "tracker: %s\n", qPrintable(ready.error()));
        return 2;
    }
    tracker.setPassword(QString::fromLatin1(kPassword));
    tracker.setBaudRate(kBaud);
    tracker.setReplyLatencyMs(0);
    std::printf("%s\n", qPrintable(tracker.portPath()));
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}

} // namespace

class BenchBulkRead final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void lumoAt115200_data();
    void lumoAt115200();

private:
    bool placeProcesses(bool oneCpu);

    QProcess m_tracker;
    QString m_port;
};

void BenchBulkRead::initTestCase()
{
    m_tracker.setProgram(QCoreApplication::applicationFilePath());
    m_tracker.setArguments({QStringLiteral("--serve-tracker")});
    m_tracker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_tracker.start();
    QVERIFY(m_tracker.waitForStarted(10000));
    while (!m_tracker.canReadLine())
        QVERIFY2(m_tracker.waitForReadyRead(10000), "the tracker did not report its port");
    m_port = QString::fromLocal8Bit(m_tracker.readLine()).trimmed();
    QVERIFY(!m_port.isEmpty());
}

void BenchBulkRead::cleanupTestCase()
{
    m_tracker.closeWriteChannel();
    if (!m_tracker.waitForFinished(5000))
        m_tracker.kill();
}

// Holds this process and the tracker on the processor this process runs on, or lets both run on
// every processor again.
bool BenchBulkRead::placeProcesses(bool oneCpu)
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (oneCpu) {
        const int current = sched_getcpu();
        if (current < 0)
            return false;
        CPU_SET(current, &cpus);
    } else {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            CPU_SET(cpu, &cpus);
    }
    const auto tracker = static_cast<pid_t>(m_tracker.processId());
    return sched_setaffinity(0, sizeof cpus, &cpus) == 0 && sched_setaffinity(tracker, sizeof cpus, &cpus) == 0;
}

void BenchBulkRead::lumoAt115200_data()
{
    QTest::addColumn<bool>("reading");
    QTest::addColumn<int>("inFlight");
    QTest::addColumn<bool>("oneCpu");
    for (const bool oneCpu : {false, true}) {
        for (const bool reading : {true, false}) {
            for (int w = 1; w <= 4; ++w) {
                QTest::addRow("%s, %d in flight%s", reading ? "read" : "write", w, oneCpu ? ", one processor" : "")
                    << reading << w << oneCpu;
            }
            QTest::addRow("%s, auto in flight%s", reading ? "read" : "write", oneCpu ? ", one processor" : "")
                << reading << BulkSettings::kAutoInFlight << oneCpu;
        }
    }
}

void BenchBulkRead::lumoAt115200()
{
    QFETCH(bool, reading);
    QFETCH(int, inFlight);
    QFETCH(bool, oneCpu);
    QVERIFY2(placeProcesses(oneCpu), "the processes could not be placed");
    DeviceContext context;
    NullSink log;
    DeviceEngine engine(context, log);
    SerialLink& link = engine.link();
    BulkTransfer& bulk = engine.bulk();
    engine.setPassword(QString::fromLatin1(kPassword));
    bulk.setSettings(BulkSettings{3, 250, 10, inFlight});
    link.setPortName(m_port);
    link.setBaudRate(kBaud);
    const Outcome opened = link.openPort();
    QVERIFY2(opened.ok(), qPrintable(opened.error()));
    QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kLumo, context.document()).ok());

    // The tracker holds the template's values and a write sends them, so the reply bytes are known.
    QStringList entries;
    ConfigDocument::collectParams(context.document().rootElement(), entries);
    const QString reply = reading ? QStringLiteral("Param ID: %1 Val: %2") : QStringLiteral("Param ID: %1 New Val: %2");

    QList<double> sawRatios;
    QList<double> duplexRatios;
    QList<double> cpuShares;
    QList<long> wakeUps;
    QList<qint64> wallMs;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer wall;
        const CpuUse cpuBefore = CpuUse::now();
        wall.start();
        BulkTransfer::Outcome outcome;
        {
            QTestEventLoop loop;
            bool done = false;
            const QMetaObject::Connection c =
                connect(&bulk, &BulkTransfer::finished, &loop, [&](const BulkTransfer::Outcome& finished) {
                    outcome = finished;
                    done = true;
                    loop.exitLoop();
                });
            if ((reading ? bulk.startRead() : bulk.startWrite()) && !done)
                loop.enterLoopMSecs(600000);
            disconnect(c);
        }
        const qint64 wallNs = wall.nsecsElapsed();
        const CpuUse use = CpuUse::now() - cpuBefore;
        const double cpu = use.seconds;
        QVERIFY2(outcome.failedIds.isEmpty(), qPrintable(outcome.failedIds.join(',')));

        qint64 sent =
            DeviceCommands::encodeLine(DeviceCommands::passwordCommand(QString::fromLatin1(kPassword))).size();
        for (const BulkTransfer::SentLine& line : bulk.sentLines())
            sent += DeviceCommands::encodeLine(line.line).size();
        qint64 received = 0;
        for (const QString& entry : entries) {
            received +=
                Cp1251::encode(reply.arg(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1)))
                    .size() +
                2;
        }
        const double sawSeconds = double(sent + received) * 10.0 / kBaud;
        const double duplexSeconds = double(std::max(sent, received)) * 10.0 / kBaud;
        const double wallSeconds = double(wallNs) / 1e9;
        sawRatios.append(wallSeconds / sawSeconds);
        duplexRatios.append(wallSeconds / duplexSeconds);
        wallMs.append(wallNs / 1000000);
        cpuShares.append(cpu / wallSeconds);
        wakeUps.append(use.wakeUps);
        qInfo("run %d: %d parameters in %d lines, %lld bytes sent, %lld received; wall %.3f s; send-and-wait "
              "bound %.3f s (ratio %.3f); full-duplex bound %.3f s (ratio %.3f); CPU %.3f s = %.2f %% of wall; "
              "woken %ld times, %.0f us of CPU a wake-up",
              run + 1, int(entries.size()), int(bulk.sentLines().size()), sent, received, wallSeconds, sawSeconds,
              wallSeconds / sawSeconds, duplexSeconds, wallSeconds / duplexSeconds, cpu, 100.0 * cpu / wallSeconds,
              use.wakeUps, use.wakeUps > 0 ? 1e6 * cpu / double(use.wakeUps) : 0.0);
    }
    std::sort(sawRatios.begin(), sawRatios.end());
    std::sort(duplexRatios.begin(), duplexRatios.end());
    std::sort(cpuShares.begin(), cpuShares.end());
    std::sort(wakeUps.begin(), wakeUps.end());
    std::sort(wallMs.begin(), wallMs.end());
    const QByteArray inFlightText =
        inFlight == BulkSettings::kAutoInFlight ? QByteArrayLiteral("auto") : QByteArray::number(inFlight);
    qInfo("%s, %s in flight%s, median of %d runs: wall %lld ms, %.3f x send-and-wait bound, %.3f x full-duplex "
          "bound%s, CPU %.2f %% of wall, woken %ld times",
          reading ? "read" : "write", inFlightText.constData(), oneCpu ? ", one processor" : "", kRuns,
          wallMs.at(kRuns / 2), sawRatios.at(kRuns / 2), duplexRatios.at(kRuns / 2),
          reading && inFlight == BulkSettings::kAutoInFlight ? " (target <= 1.15)" : "",
          100.0 * cpuShares.at(kRuns / 2), wakeUps.at(kRuns / 2));
    link.closePort();
}

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--serve-tracker") == 0)
        return serveTracker(argc, argv);
    QCoreApplication app(argc, argv);
    BenchBulkRead bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "bench_bulkread.moc"
