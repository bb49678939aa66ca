// Three Lumo reads at 115200 Bd at once, in one process and one thread, against the time of one
// read alone. The trackers are served by a child process, each paced as the wire would pace it.
//   ./bench/bench_concurrent

#include "base/LogSink.h"
#include "device/BulkTransfer.h"
#include "device/DeviceContext.h"
#include "device/DeviceEngine.h"
#include "device/SerialLink.h"
#include "document/DeviceCatalogue.h"
#include "sim/VirtualTracker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace zr;

namespace {

// The same executable plays both sides: started with --serve-trackers it hosts the virtual
// trackers, otherwise it runs the benchmark and launches itself as that child. The child prints
// one port path per line on its stdout, and the setup step binds one engine to each path in that
// order. A measurement starts bulk reads on the first engines and turns a single event loop until
// the last read it counted has finished. The child lives until its stdin closes, which the cleanup
// step does after destroying the engines.
constexpr int kBaud = 115200;
constexpr char kPassword[] = "58203";
constexpr int kTrackers = 3;
constexpr int kRuns = 3;

class NullSink final : public LogSink
{
public:
    void write(LogChannel, LogKind, const QString&, bool) override {}
};

// Child mode: serve the trackers until the parent closes our stdin.
int serveTrackers(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::unique_ptr<VirtualTracker>> trackers;
    for (int i = 0; i < kTrackers; ++i) {
        auto tracker = std::make_unique<VirtualTracker>();
        tracker->setModel(QStringLiteral("Lumo"));
        Outcome ready = tracker->loadTemplate();
        if (ready)
            ready = tracker->start();
        if (!ready) {
            std::fprintf(stderr, "tracker: %s\n", qPrintable(ready.error()));
            return 2;
        }
        tracker->setPassword(QString::fromLatin1(kPassword));
        tracker->setBaudRate(kBaud);
        std::printf("%s\n", qPrintable(tracker->portPath()));
        trackers.push_back(std::move(tracker));
    }
    // Stdout is a pipe here and therefore block-buffered; without the flush the paths could stay
    // in this process while the parent waits for them.
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        // End of file reads as 0 and ends the loop; bytes that do arrive are discarded.
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}

struct Engine
{
    // The engine is built from references to the context and the log, so both must be declared
    // before it: they are then constructed first and destroyed last.
    DeviceContext context;
    NullSink log;
    DeviceEngine engine{context, log};
};

} // namespace

class BenchConcurrent final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void threeReadsAgainstOne();

private:
    // Reads on the first `count` engines at once; the wall time until the last one ends.
    double readAtOnce(int count);

    QProcess m_trackers;
    std::vector<std::unique_ptr<Engine>> m_engines;
};

void BenchConcurrent::initTestCase()
{
    m_trackers.setProgram(QCoreApplication::applicationFilePath());
    m_trackers.setArguments({QStringLiteral("--serve-trackers")});
    m_trackers.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_trackers.start();
    QVERIFY(m_trackers.waitForStarted(10000));
    for (int i = 0; i < kTrackers; ++i) {
        // Output may arrive in fragments or several lines at once, so this waits for a whole line
        // and skips waiting if one is already buffered.
        while (!m_trackers.canReadLine())
            QVERIFY2(m_trackers.waitForReadyRead(10000), "the trackers did not report their ports");
        auto engine = std::make_unique<Engine>();
        engine->engine.setPassword(QString::fromLatin1(kPassword));
        engine->engine.bulk().setSettings(BulkSettings{3, 250, 10, 1});
        SerialLink& link = engine->engine.link();
        link.setPortName(QString::fromLocal8Bit(m_trackers.readLine()).trimmed());
        link.setBaudRate(kBaud);
        const Outcome opened = link.openPort();
        QVERIFY2(opened.ok(), qPrintable(opened.error()));
        QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kLumo, engine->context.document()).ok());
        m_engines.push_back(std::move(engine));
    }
}

void BenchConcurrent::cleanupTestCase()
{
    m_engines.clear();
    m_trackers.closeWriteChannel();
    if (!m_trackers.waitForFinished(5000))
        m_trackers.kill();
}

double BenchConcurrent::readAtOnce(int count)
{
    QTestEventLoop loop;
    int running = 0;
    bool complete = true;
    std::vector<QMetaObject::Connection> connections;
    for (int i = 0; i < count; ++i) {
        connections.push_back(connect(&m_engines[i]->engine.bulk(), &BulkTransfer::finished, &loop,
                                      [&](const BulkTransfer::Outcome& outcome) {
                                          complete = complete && outcome.failedIds.isEmpty();
                                          // The handlers run on this one thread, so a plain
                                          // counter suffices: with three reads it goes 3, 2, 1, 0
                                          // and only the last ends the loop.
                                          if (--running == 0)
                                              loop.exitLoop();
                                      }));
    }
    QElapsedTimer wall;
    wall.start();
    // Only reads that report a start are counted, so a refused one is not waited for.
    for (int i = 0; i < count; ++i)
        running += m_engines[i]->engine.bulk().startRead() ? 1 : 0;
    if (running > 0)
        loop.enterLoopMSecs(600000);
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    // The handlers capture this call's locals by reference and must not outlive it.
    for (const auto& c : connections)
        disconnect(c);
    if (!complete)
        qWarning("a read left parameters unanswered");
    return seconds;
}

void BenchConcurrent::threeReadsAgainstOne()
{
    QList<double> ratios;
    for (int run = 0; run < kRuns; ++run) {
        const double one = readAtOnce(1);
        const double three = readAtOnce(kTrackers);
        // Reads of 2.0 s alone and 2.2 s together give 1.1; 1 means perfect overlap, 3 means no
        // gain over reading in turn.
        ratios.append(three / one);
        qInfo("run %d: one read %.3f s, %d reads at once %.3f s, ratio %.3f", run + 1, one, kTrackers, three,
              three / one);
    }
    // Sorting puts the median of the three ratios at index 3 / 2 = 1.
    std::sort(ratios.begin(), ratios.end());
    qInfo("median of %d runs: %d simultaneous Lumo reads take %.3f x one read", kRuns, kTrackers, ratios.at(kRuns / 2));
}

int main(int argc, char** argv)
{
    // This test precedes the application object because serveTrackers creates its own, and a
    // process may hold only one.
    if (argc > 1 && std::strcmp(argv[1], "--serve-trackers") == 0)
        return serveTrackers(argc, argv);
    QCoreApplication app(argc, argv);
    BenchConcurrent bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "bench_concurrent.moc"
