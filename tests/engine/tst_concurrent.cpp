#include "support/EngineHarness.h"

#include <QTestEventLoop>
#include <QtTest>
#include <array>
#include <memory>

using namespace zr;
using namespace zr::test;

// Several trackers driven at once from one thread: each engine's operation is moved on by its
// own replies and deadlines, so one never waits for another, and a Stop ends only its own.
class TestConcurrent final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void threeReadsAtOnceOneStopped();
};

void TestConcurrent::threeReadsAtOnceOneStopped()
{
    constexpr int kTrackers = 3;
    constexpr int kLumo = 3; // position in the model list
    std::array<std::unique_ptr<EngineHarness>, kTrackers> h;
    std::array<BulkTransfer::Outcome, kTrackers> outcomes;
    std::array<bool, kTrackers> finished{};
    int running = 0;
    QTestEventLoop loop;
    for (int i = 0; i < kTrackers; ++i) {
        h[i] = std::make_unique<EngineHarness>();
        QVERIFY(DeviceCatalogue::loadTemplate(kLumo, h[i]->context.document()).ok());
        QVERIFY(h[i]->tracker.setModel(QStringLiteral("Lumo")));
        QVERIFY(h[i]->tracker.loadTemplate());
        // Each tracker holds values of its own, so a value stored on the wrong engine shows.
        h[i]->tracker.varyValues();
        h[i]->tracker.setValue(h[i]->tracker.ids().first(), QString::number(100 + i));
        QVERIFY(h[i]->open());
        connect(&h[i]->bulk, &BulkTransfer::finished, this, [&, i](const BulkTransfer::Outcome& outcome) {
            outcomes[i] = outcome;
            finished[i] = true;
            if (--running == 0)
                loop.exitLoop();
        });
    }
    // The second tracker's read is stopped at its fifth line, while the others go on.
    int secondLines = 0;
    connect(&h[1]->bulk, &BulkTransfer::lineSent, this, [&] {
        if (++secondLines == 5)
            h[1]->bulk.cancel();
    });
    for (int i = 0; i < kTrackers; ++i) {
        QVERIFY(h[i]->bulk.startRead());
        ++running;
    }
    // All three run at once.
    QVERIFY(h[0]->bulk.isRunning() && h[1]->bulk.isRunning() && h[2]->bulk.isRunning());
    loop.enterLoopMSecs(120000);
    QVERIFY(!loop.timeout());

    QVERIFY(outcomes[1].stopped);
    QCOMPARE(secondLines, 5);
    QVERIFY(outcomes[1].neverAsked > 0);
    for (int i : {0, 2}) {
        QVERIFY(finished[i]);
        QVERIFY(!outcomes[i].stopped);
        QVERIFY2(outcomes[i].failedIds.isEmpty(), qPrintable(outcomes[i].failedIds.join(' ')));
        QCOMPARE(outcomes[i].answered(), outcomes[i].total);
        for (const QString& id : h[i]->tracker.ids())
            QCOMPARE(h[i]->documentValue(id), h[i]->tracker.value(id));
    }
}

QTEST_GUILESS_MAIN(TestConcurrent)
#include "tst_concurrent.moc"
