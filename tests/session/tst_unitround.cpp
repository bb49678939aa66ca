/*
 * Runs unit rounds and the station loop against virtual trackers, with the engine, link and
 * tracker of each port held by an EngineHarness. The configuration file and the one-row table of
 * unit values are built from the ZR740 template, so no outside data is needed. Rounds and loops
 * only start on start() and make progress while the test's event loop runs, which is why results
 * are awaited with QTRY macros before they are read. Checks cover the reported result, the values
 * left in the tracker, the order of phases, the checksum and the journal.
 */
#include "document/ConfigDocument.h"
#include "document/DeviceCatalogue.h"
#include "document/ValueValidation.h"
#include "session/StationLoop.h"
#include "session/UnitRound.h"
#include "session/UnitValues.h"
#include "settings/Journal.h"
#include "support/EngineHarness.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <memory>

using namespace zr;
using namespace zr::session;
using test::EngineHarness;

namespace {

// Only the first of these has a row in the table from unitValues(); the other two stand for a
// tracker without a row and one of another model.
const QString kWithRow = QStringLiteral("356938035641001");
const QString kWithoutRow = QStringLiteral("356938035641002");
const QString kOtherModel = QStringLiteral("356938035641003");

// The ZR740 template as a file to write: its empty numbers get their minimum.
bool loadFile(ConfigDocument& document)
{
    if (!DeviceCatalogue::loadTemplate(DeviceCatalogue::kZR740, document).ok())
        return false;
    // Only values that fail validation are replaced, so whatever the template already fills in
    // correctly stays.
    visitInDocumentOrder(document.rootElement(), [](ConfigElement* e) {
        if (e->hasAttribute(QStringLiteral("param_num")) &&
            !validateParamValue(e, e->attribute(QStringLiteral("param_value"))))
            e->setAttribute(QStringLiteral("param_value"), e->attribute(QStringLiteral("param_min")));
    });
    return true;
}

// The first whole-number parameter whose range holds `value` and whose file value is another.
QString numberIdFor(const ConfigDocument& document, const QString& value)
{
    // Stays empty when nothing fits, which unitValues() turns into a failure.
    QString found;
    visitInDocumentOrder(document.rootElement(), [&](const ConfigElement* e) {
        // Returning true goes on to the next element, false ends the walk at the first match. A
        // parameter that already has the value is passed over, because the row must really change
        // the file: the checksum comparison in threeUnitsSideBySide() relies on that.
        if (e->attribute(QStringLiteral("param_type")) == QLatin1String("string") ||
            !e->hasAttribute(QStringLiteral("param_num")) || e->attribute(QStringLiteral("param_value")) == value ||
            !validateParamValue(e, value))
            return true;
        found = e->attribute(QStringLiteral("param_num"));
        return false;
    });
    return found;
}

} // namespace

// A unit's round, run in this process against virtual trackers over real pseudo-terminals: one
// engine per port, the rounds side by side in one thread.
class TestUnitRound final : public QObject
{
    Q_OBJECT

private:
    // Replaced by init() before each test, so backups and the journal of one test are not seen by
    // the next.
    std::unique_ptr<QTemporaryDir> m_dir;

    // A harness whose tracker plays `model` with values other than the file's.
    std::unique_ptr<EngineHarness> harness(const QString& model, const QString& imei)
    {
        // The document is the ZR740 file whatever `model` is; with "Lumo" the file and the tracker
        // disagree, which is what leads to wrong-model. The values are varied after the template
        // is loaded, as they are changes to it. Returns null on failure, so callers check the
        // pointer first.
        auto h = std::make_unique<EngineHarness>();
        if (!loadFile(h->context.document()) || !h->tracker.setModel(model) || !h->tracker.loadTemplate())
            return nullptr;
        h->tracker.varyValues();
        h->tracker.setImei(imei);
        return h;
    }

    // Hands the chosen parameter back through `id`. With id 0001 the table reads "imei,0001" and
    // then "356938035641001,3": a heading line and one unit.
    Result<UnitValues> unitValues(const ConfigDocument& file, QString& id)
    {
        id = numberIdFor(file, QStringLiteral("3"));
        if (id.isEmpty())
            return Failure{QStringLiteral("no parameter takes 3")};
        return UnitValues::parse(QStringLiteral("imei,%1\n%2,3\n").arg(id, kWithRow).toUtf8(),
                                 QStringLiteral("units.csv"), file);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Three trackers at once: one gets the file with its own row over it; one without a row and
    // one of another model are not written.
    void threeUnitsSideBySide()
    {
        // The index is the same for harness, round and port name throughout: 0 has a row, 1 has
        // none, 2 is another model.
        std::array<std::unique_ptr<EngineHarness>, 3> h{harness(QStringLiteral("ZR740"), kWithRow),
                                                        harness(QStringLiteral("ZR740"), kWithoutRow),
                                                        harness(QStringLiteral("Lumo"), kOtherModel)};
        for (const auto& one : h) {
            QVERIFY(one);
            QVERIFY(one->open().ok());
        }
        QString id;
        const Result<UnitValues> values = unitValues(h[0]->context.document(), id);
        QVERIFY2(values.ok(), qPrintable(values.error()));
        // Both taken before any round starts, as the reference for what must be unchanged
        // afterwards.
        const QString fileSha = UnitRound::sha256Of(h[0]->context.document());
        const QString before1 = h[1]->tracker.value(id);

        std::array<std::unique_ptr<UnitRound>, 3> rounds;
        QList<UnitPhase> phases;
        int done = 0;
        for (int i = 0; i < 3; ++i) {
            UnitPlan plan;
            // The plan holds a pointer into `values`, which therefore has to outlive the rounds;
            // being declared before them, it is destroyed after them.
            plan.unitValues = &values.value();
            plan.backupFolder = m_dir->filePath(QStringLiteral("backups"));
            rounds[i] = std::make_unique<UnitRound>(h[i]->engine, plan);
            rounds[i]->setPortName(QStringLiteral("port%1").arg(i));
            connect(rounds[i].get(), &UnitRound::finished, this, [&done] { ++done; });
        }
        // Connected before start(), or the first phase could be missing from the list compared
        // below.
        connect(rounds[0].get(), &UnitRound::phaseChanged, this, [&phases](UnitPhase p) { phases.append(p); });
        QSignalSpy identified(rounds[0].get(), &UnitRound::identified);
        for (const auto& round : rounds)
            round->start();
        // All three must be under way at the same moment; a start() that ran its round to the end
        // would fail here.
        QVERIFY(rounds[0]->isRunning() && rounds[1]->isRunning() && rounds[2]->isRunning());
        // Refused rounds count as well: finished is expected from each round, whatever its result.
        QTRY_COMPARE_WITH_TIMEOUT(done, 3, 120000);

        const UnitResult& ok = rounds[0]->result();
        QVERIFY2(ok.isOk(), qPrintable(ok.result + QLatin1Char(' ') + ok.message));
        QCOMPARE(ok.port, QStringLiteral("port0"));
        QCOMPARE(ok.imei, kWithRow);
        QCOMPARE(ok.model, QStringLiteral("ZR740"));
        QVERIFY(QFileInfo::exists(ok.backup));
        QCOMPARE(h[0]->tracker.value(id), QStringLiteral("3"));
        QCOMPARE(identified.size(), 1);
        QCOMPARE(phases, (QList<UnitPhase>{UnitPhase::Identifying, UnitPhase::BackingUp, UnitPhase::Writing,
                                           UnitPhase::Verifying, UnitPhase::Done}));
        // The checksum is that of the unit's own configuration; the file is back as it was.
        QCOMPARE(ok.configSha256.size(), 64);
        QVERIFY(ok.configSha256 != fileSha);
        QCOMPARE(UnitRound::sha256Of(h[0]->context.document()), fileSha);
        // Works out the expected checksum independently: the same row is laid over the file by
        // hand, the result hashed, and the file then restored. The check above has to come first,
        // while the document is still as the round left it.
        const UnitValues::Previous previous = values->applyTo(kWithRow, h[0]->context.document());
        QCOMPARE(UnitRound::sha256Of(h[0]->context.document()), ok.configSha256);
        UnitValues::restore(previous, h[0]->context.document());

        const UnitResult& noRow = rounds[1]->result();
        QCOMPARE(noRow.result, QStringLiteral("no-unit-values"));
        QVERIFY2(noRow.message.contains(kWithoutRow), qPrintable(noRow.message));
        QVERIFY(noRow.backup.isEmpty());
        // The varied value is still in the tracker, so nothing was written to this parameter.
        QCOMPARE(h[1]->tracker.value(id), before1);

        const UnitResult& wrong = rounds[2]->result();
        QCOMPARE(wrong.result, QStringLiteral("wrong-model"));
        // The result names the model the tracker reported, not the one the file is for.
        QCOMPARE(wrong.model, QStringLiteral("Lumo"));
    }

    // A station's loop: a round for the tracker plugged in, journaled with the unit's own
    // checksum; a tracker that stays plugged in is left alone; one pulled out is waited for.
    void stationLeavesAPluggedTrackerAlone()
    {
        auto h = harness(QStringLiteral("ZR740"), kWithRow);
        QVERIFY(h);
        // Unlike the three-unit test, open() is not called: the tracker is started and the link
        // only told where to find it, so opening the port is left to the loop.
        QVERIFY(h->tracker.start().ok());
        h->link.setPortName(h->tracker.privatePortPath());
        h->link.setBaudRate(115200);
        QString id;
        const Result<UnitValues> values = unitValues(h->context.document(), id);
        QVERIFY2(values.ok(), qPrintable(values.error()));
        UnitPlan plan;
        plan.unitValues = &values.value();
        StationLoop::Options options;
        options.station = true;
        // A short pause between looks keeps the waits for repeated looks and for the unplugging
        // brief.
        options.pollMs = 50;
        options.keepJournal = true;
        options.journal = m_dir->filePath(QStringLiteral("journal.sqlite"));
        options.stationName = QStringLiteral("bench");
        options.configFileName = QStringLiteral("fleet.cf740");
        StationLoop loop(h->engine, plan, options);
        loop.setPortName(QStringLiteral("port0"));
        QSignalSpy units(&loop, &StationLoop::unitFinished);
        QSignalSpy again(&loop, &StationLoop::alreadyDone);
        QSignalSpy waiting(&loop, &StationLoop::waiting);
        QSignalSpy finished(&loop, &StationLoop::finished);
        // Counts the getver lines reaching the tracker, the only sign from outside that the loop
        // has looked at it again.
        int asked = 0;
        connect(&h->tracker, &VirtualTracker::lineReceived, this, [&asked](const QString& line) {
            if (line.startsWith(QLatin1String("getver")))
                ++asked;
        });
        loop.start();
        QTRY_COMPARE_WITH_TIMEOUT(units.size(), 1, 120000);
        // A copy, since the loop keeps running and the checksum is needed again after it has
        // stopped.
        const UnitResult result = loop.results().first();
        QVERIFY2(result.isOk(), qPrintable(result.message));
        QCOMPARE(h->tracker.value(id), QStringLiteral("3"));
        // Still plugged in: looked at again, left alone.
        const int seen = asked;
        // Two more queries are awaited before checking that nothing happened: if 3 were seen, the
        // count must reach 5. Checking straight away would pass even if a second round were about
        // to begin.
        QTRY_VERIFY_WITH_TIMEOUT(asked >= seen + 2, 30000);
        QCOMPARE(units.size(), 1);
        QCOMPARE(again.size(), 0);
        QCOMPARE(waiting.size(), 0);

        // Pulling the tracker out must be reported as waiting and must not end the loop; only
        // stop() does, and its end is awaited through finished.
        h->tracker.unplug();
        QTRY_COMPARE_WITH_TIMEOUT(waiting.size(), 1, 30000);
        QVERIFY(loop.isRunning());
        loop.stop();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);

        Journal journal;
        QVERIFY(journal.open(options.journal, Journal::Access::Read).ok());
        const auto rows = journal.entries({});
        QVERIFY(rows.ok());
        // Exactly one row: the repeated looks at the tracker that stayed plugged in left no entry.
        QCOMPARE(rows->size(), 1);
        QCOMPARE(rows->first().result, QStringLiteral("ok"));
        QCOMPARE(rows->first().imei, kWithRow);
        QCOMPARE(rows->first().station, QStringLiteral("bench"));
        QCOMPARE(rows->first().configFile, QStringLiteral("fleet.cf740"));
        QCOMPARE(rows->first().configSha256, result.configSha256);
    }

    // Without station mode a port that cannot be used is one port-error row, and the loop ends.
    void missingPortIsAPortError()
    {
        // No tracker is started, and the port path lies in a new, empty folder, so there is
        // nothing to open.
        EngineHarness h;
        QVERIFY(loadFile(h.context.document()));
        h.link.setPortName(m_dir->filePath(QStringLiteral("no-such-port")));
        UnitPlan plan;
        StationLoop::Options options;
        options.station = false;
        StationLoop loop(h.engine, plan, options);
        loop.setPortName(QStringLiteral("gone"));
        QSignalSpy finished(&loop, &StationLoop::finished);
        loop.start();
        // stop() is not called here; the loop has to finish by itself.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(loop.results().size(), 1);
        QCOMPARE(loop.results().first().result, QStringLiteral("port-error"));
        // The row carries the name given to the loop, not the path the link tried.
        QCOMPARE(loop.results().first().port, QStringLiteral("gone"));
    }
};

QTEST_GUILESS_MAIN(TestUnitRound)
#include "tst_unitround.moc"
