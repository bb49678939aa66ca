// The receiver under a bulk read's load: line assembly, the fourteen reply patterns and the
// dispatch into a 720-parameter document, fed in chunks the size a serial port delivers.
//   ./bench/bench_receiver            (prints lines per second for each case)
#include "device/DeviceContext.h"
#include "device/LineAssembler.h"
#include "device/LogSink.h"
#include "device/ResponseDispatcher.h"
#include "document/ConfigDocument.h"

#include <QElapsedTimer>
#include <QtTest>
#include <ctime>

using namespace zr;

namespace {

constexpr int kParams = 720;
constexpr int kDocuments = 10;
constexpr int kChunk = 300;

class NullSink final : public LogSink
{
public:
    void LogWrite(LogChannel, const QString&, bool, LogColour) override {}
};

QString idOf(int i)
{
    return QStringLiteral("%1").arg(i + 1, 4, 16, QLatin1Char('0')).toUpper();
}

void fillDocument(ConfigDocument& doc)
{
    ConfigElement* root = doc.createRoot(QStringLiteral("zr720"));
    ConfigElement* group = nullptr;
    for (int i = 0; i < kParams; ++i) {
        if (i % 40 == 0)
            group = root->appendChild(QStringLiteral("params"));
        ConfigElement* p = group->appendChild(QStringLiteral("param"));
        p->setAttribute(QStringLiteral("param_num"), idOf(i).toLower());
        p->setAttribute(QStringLiteral("param_name"), QStringLiteral("Parameter %1").arg(i));
        p->setAttribute(QStringLiteral("param_type"), QStringLiteral("int"));
        p->setAttribute(QStringLiteral("param_value"), QStringLiteral("0"));
    }
}

// Replies for every parameter of kDocuments reads; `variant` changes the values so every
// reply of one pass stores a value.
QList<QByteArray> replyChunks(int variant)
{
    QByteArray stream;
    for (int d = 0; d < kDocuments; ++d) {
        for (int i = 0; i < kParams; ++i) {
            stream += "Param ID: " + idOf(i).toLatin1() + " Val: ";
            stream += (i % 5 == 0) ? QByteArray("internet.example.net") : QByteArray::number(i * 7 + variant + d);
            stream += "\r\n";
        }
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
    void fullDispatch();
};

void BenchReceiver::assemblerOnly()
{
    const QList<QByteArray> chunks = replyChunks(0);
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

void BenchReceiver::fullDispatch()
{
    const QList<QByteArray> passes[2] = {replyChunks(1), replyChunks(2)};
    DeviceContext ctx;
    fillDocument(ctx.document());
    ctx.BulkReadActive = true;
    NullSink sink;
    ResponseDispatcher dispatcher(ctx, sink);
    int pass = 0;
    int lines = 0;
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    QBENCHMARK
    {
        for (const QByteArray& chunk : passes[pass % 2])
            dispatcher.receive(chunk);
        ++pass;
        lines += kParams * kDocuments;
    }
    QVERIFY(ctx.DocumentModified());
    qInfo("receiver: %.0f lines/s wall, %.0f lines per processor second (%d parameters per document, %d-byte chunks)",
          linesPerSecond(timer.nsecsElapsed(), lines), linesPerCpuSecond(cpuStart, lines), kParams, kChunk);
}

QTEST_GUILESS_MAIN(BenchReceiver)
#include "bench_receiver.moc"
