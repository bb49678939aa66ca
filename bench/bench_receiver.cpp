// The receiver under a bulk read's load: line assembly, the fourteen reply patterns and the
// dispatch into a document of 720 or 100 000 parameters, fed in chunks the size a serial port
// delivers. A reply's cost must not grow with the document.
//   ./bench/bench_receiver            (prints lines per second for each case)
#include "base/LogSink.h"
#include "device/DeviceContext.h"
#include "device/LineAssembler.h"
#include "device/PendingIds.h"
#include "device/ResponseDispatcher.h"
#include "document/ConfigDocument.h"

#include <QElapsedTimer>
#include <QtTest>
#include <algorithm>
#include <ctime>
#include <vector>

using namespace zr;

namespace {

constexpr int kParams = 720;
constexpr int kDocuments = 10;
constexpr int kReplies = kParams * kDocuments; // one pass
constexpr int kChunk = 300;
constexpr int kIdCount = 0xFFFF; // four hexadecimal digits, 0000 never used

class NullSink final : public LogSink
{
public:
    void write(LogChannel, LogKind, const QString&, bool) override {}
};

// Ids repeat beyond 65 535 parameters, as they do across the profiles of a real template.
QString idOf(int i)
{
    return QStringLiteral("%1").arg(i % kIdCount + 1, 4, 16, QLatin1Char('0')).toUpper();
}

void fillDocument(ConfigDocument& doc, int params)
{
    ConfigElement* root = doc.createRoot(QStringLiteral("zr720"));
    ConfigElement* group = nullptr;
    for (int i = 0; i < params; ++i) {
        if (i % 40 == 0)
            group = root->appendChild(QStringLiteral("params"));
        ConfigElement* p = group->appendChild(QStringLiteral("param"));
        p->setAttribute(QStringLiteral("param_num"), idOf(i).toLower());
        p->setAttribute(QStringLiteral("param_name"), QStringLiteral("Parameter %1").arg(i));
        p->setAttribute(QStringLiteral("param_type"), QStringLiteral("int"));
        p->setAttribute(QStringLiteral("param_value"), QStringLiteral("0"));
    }
}

// kReplies replies in document order, as a read receives them, from parameter `offset` on
// (every one of a 720-parameter document ten times); `variant` changes the values so every
// reply stores a value.
QList<QByteArray> replyChunks(int variant, int params, int offset = 0)
{
    QByteArray stream;
    const int distinct = std::min(params, kIdCount);
    for (int k = 0; k < kReplies; ++k) {
        const int i = (offset + k) % distinct;
        const int d = (offset + k) / distinct;
        stream += "Param ID: " + idOf(i).toLatin1() + " Val: ";
        stream += (i % 5 == 0) ? QByteArray("internet.example.net") : QByteArray::number(i * 7 + variant + d);
        stream += "\r\n";
    }
    QList<QByteArray> chunks;
    for (qsizetype at = 0; at < stream.size(); at += kChunk)
        chunks << stream.mid(at, kChunk);
    return chunks;
}

double linesPerSecond(qint64 nanoseconds, int lines)
{
    return nanoseconds > 0 ? lines * 1e9 / double(nanoseconds) : 0.0;
}

// The machine is shared: processor time tells what the code costs, wall time what it got.
double linesPerCpuSecond(std::clock_t start, int lines)
{
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    return seconds > 0 ? lines / seconds : 0.0;
}

} // namespace

class BenchReceiver final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void assemblerOnly();
    void fullDispatch_data();
    void fullDispatch();
};

void BenchReceiver::assemblerOnly()
{
    const QList<QByteArray> chunks = replyChunks(0, kParams);
    LineAssembler assembler;
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    int lines = 0;
    QBENCHMARK
    {
        for (const QByteArray& chunk : chunks) {
            assembler.append(chunk);
            lines += int(assembler.ReceivedLines.size());
            assembler.ReceivedLines.clear();
        }
    }
    qInfo("assembler: %.0f lines/s wall, %.0f lines per processor second", linesPerSecond(timer.nsecsElapsed(), lines),
          linesPerCpuSecond(cpuStart, lines));
}

void BenchReceiver::fullDispatch_data()
{
    QTest::addColumn<int>("params");
    QTest::newRow("720 parameters") << kParams;
    QTest::newRow("100 000 parameters") << 100000;
}

void BenchReceiver::fullDispatch()
{
    QFETCH(int, params);
    // Successive passes go on through the document, so a large one is streamed through as by a
    // read, not served from the cache; the values change from one round to the next.
    constexpr int kPasses = 20;
    std::vector<QList<QByteArray>> passes;
    for (int p = 0; p < kPasses; ++p)
        passes.push_back(replyChunks(1 + p / (kPasses / 2), params, (p % (kPasses / 2)) * kReplies));
    DeviceContext ctx;
    fillDocument(ctx.document(), params);
    // The id index is built once per document, on its first lookup; it is not per-line cost.
    QVERIFY(ctx.document().findParam(idOf(0)));
    PendingIds reading;
    reading.setStoresValues(true);
    NullSink sink;
    ResponseDispatcher dispatcher(ctx, sink);
    dispatcher.setAwaiter(&reading);
    int pass = 0;
    int lines = 0;
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    QBENCHMARK
    {
        for (const QByteArray& chunk : passes[size_t(pass % kPasses)])
            dispatcher.receive(chunk);
        ++pass;
        lines += kReplies;
    }
    QVERIFY(ctx.documentModified());
    qInfo("receiver: %.0f lines/s wall, %.0f lines per processor second (%d parameters, %d-byte chunks)",
          linesPerSecond(timer.nsecsElapsed(), lines), linesPerCpuSecond(cpuStart, lines), params, kChunk);
}

QTEST_GUILESS_MAIN(BenchReceiver)
#include "bench_receiver.moc"
