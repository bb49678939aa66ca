// The production-line window on three virtual trackers: one is written (ok), one is of another
// model (wrong-model, nothing written), one has no row in the units' values (no-unit-values).
// Its tiles, its results table and the journal rows it adds agree with what provision gives for
// the same trackers.
#include "CliProcess.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileWriter.h"
#include "document/ConfigNames.h"
#include "document/DeviceCatalogue.h"
#include "document/ValueValidation.h"
#include "settings/AppPaths.h"
#include "settings/AppSettings.h"
#include "settings/Journal.h"
#include "sim/VirtualTracker.h"
#include "support/ScriptedPrompts.h"
#include "ui/line/JournalPanel.h"
#include "ui/line/JournalTableModel.h"
#include "ui/line/LinePort.h"
#include "ui/line/LineRun.h"
#include "ui/line/LineSettingsPanel.h"
#include "ui/line/LineWindow.h"
#include "ui/line/PortTile.h"
#include "ui/line/ShiftResultsModel.h"
#include "ui/mainwindow/MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

using namespace zr;

namespace {

QString readText(const QString& path)
{
    // A file that cannot be opened reads as an empty string, so an export that wrote nothing shows
    // up later as a failed header check.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    // QVERIFY returns from the function it stands in, so this helper has to return void; on a
    // failed open the write below is not reached.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// "id=value" of every parameter the tracker holds among `ids`.
QStringList valuesOf(const VirtualTracker& tracker, const QStringList& ids)
{
    // The values follow the order of `ids`, so two lists taken with the same ids are equal only
    // when no value has changed between them.
    QStringList values;
    for (const QString& id : ids)
        values.append(id + QLatin1Char('=') + tracker.value(id));
    return values;
}

// A row of a report or a listing: plain fields (the ones compared here hold no comma or quote).
QHash<QString, QStringList> rowsByPort(const QString& csv, int portColumn)
{
    QHash<QString, QStringList> rows;
    const QStringList lines = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // mid(1) drops the header line, and gives an empty list when the text has no more than that
    // line.
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(QLatin1Char(','));
        // A second row for the same port replaces the first, so the later size checks of 3 show
        // three different ports, not just three lines. A line too short for the column is filed
        // under an empty key, as value() does not fail out of range.
        rows.insert(fields.value(portColumn), fields);
    }
    return rows;
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, on one and the
// same object. init() makes a fresh folder with a configuration file and a units' table,
// addTracker() then starts the trackers a test asks for, and cleanup() destroys them. Members keep
// their contents from one test to the next unless init() sets them again.
class TestLineWindow final : public QObject
{
    Q_OBJECT

private:
    // Replaced in every init(), which removes the previous test's folder with its settings,
    // journals and reports.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Owns the trackers. The vector holds pointers, so the raw pointers given out by addTracker()
    // stay valid when it grows; cleanup() ends them.
    std::vector<std::unique_ptr<VirtualTracker>> m_trackers;
    QString m_config;
    QString m_units;
    // The parameter ids the configuration file holds, without values and each once.
    QStringList m_ids;
    // Chosen by the first init() and kept, with its value, through the later ones, because the
    // choice is made only while this is empty.
    QString m_unitId;
    QString m_unitValue;

    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Returns null when the model, the template or the start fails, so callers check the pointer
    // before use. The IMEI is set after varyValues(), which makes the number asked for the last
    // one given, and start() comes last so that the tracker is complete when its port appears.
    VirtualTracker* addTracker(const QString& model, const QString& imei)
    {
        auto tracker = std::make_unique<VirtualTracker>();
        if (!tracker->setModel(model) || !tracker->loadTemplate())
            return nullptr;
        tracker->varyValues();
        tracker->setImei(imei);
        if (!tracker->start())
            return nullptr;
        m_trackers.push_back(std::move(tracker));
        return m_trackers.back().get();
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Set before anything asks for the application's folders. The same folder is handed to the
        // provision process further down.
        qputenv(AppPaths::HomeVariable, path(QStringLiteral("home")).toUtf8());
        // The file: the built-in template, the empty numbers at their minimum (a write refuses them).
        ConfigDocument document;
        QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kZR740, document).ok());
        visitInDocumentOrder(document.rootElement(), [this](ConfigElement* e) {
            if (!e->hasAttribute(xml::ParamNum))
                return;
            // Done before the unit's own value is picked below, so that the pick is compared with
            // what the file will really hold.
            if (!validateParamValue(e, e->attribute(xml::ParamValue)))
                e->setAttribute(xml::ParamValue, e->attribute(xml::ParamMin));
            // The unit's own value: a whole number the file holds otherwise.
            if (m_unitId.isEmpty() && e->attribute(xml::ParamType) != QLatin1String("string") &&
                e->attribute(xml::ParamMin) != e->attribute(xml::ParamMax)) {
                m_unitId = e->attribute(xml::ParamNum).toUpper();
                // The maximum is taken unless the file already holds it, then the minimum. In a
                // range 0 to 10, a file value of 5 gives 10 and a file value of 10 gives 0. As the
                // two limits differ, the result differs from the file's value, and finding it in
                // the tracker shows that the units' table was applied.
                m_unitValue = e->attribute(xml::ParamValue) == e->attribute(xml::ParamMax)
                                  ? e->attribute(xml::ParamMin)
                                  : e->attribute(xml::ParamMax);
            }
        });
        // Without such a parameter the units' table below would have no column to offer.
        QVERIFY(!m_unitId.isEmpty());
        m_config = path(QStringLiteral("fleet.cf740"));
        QVERIFY(ConfigFileWriter::writeFile(document, m_config).ok());
        m_ids.clear();
        ConfigDocument::collectParams(document.rootElement(), m_ids);
        // collectParams() gives "id=value" entries; only the part before the first equals sign is
        // kept, so "0245=80" becomes "0245".
        for (QString& item : m_ids)
            item = item.section(QLatin1Char('='), 0, 0);
        m_ids.removeDuplicates();
        m_units = path(QStringLiteral("units.csv"));
        // Only the IMEI ending in 0001 has a row. A tracker with another number, such as the one
        // ending in 0003, is therefore refused for want of its values. The two-argument arg()
        // fills both places in one pass, so a percent sign in the value is not taken for another
        // place.
        writeText(m_units, QStringLiteral("imei,%1\n356938035650001,%2\n").arg(m_unitId, m_unitValue));
    }

    // Runs after a failed test as well, so no tracker is left on its port for the next one. The
    // folder stays until the next init().
    void cleanup() { m_trackers.clear(); }

    // Runs the line from the window first and keeps its two exports as text, then runs provision
    // on the same ports and compares the two. The trackers stay up throughout, since both runs
    // must meet the same units.
    void threeTrackersAgreeWithProvision()
    {
        VirtualTracker* good = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035650001"));
        VirtualTracker* other = addTracker(QStringLiteral("ZR720"), QStringLiteral("356938035650002"));
        VirtualTracker* unlisted = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035650003"));
        QVERIFY(good && other && unlisted);
        // The order is used by index from here on: 0 is the tracker to be written, 1 the other
        // model, 2 the one missing from the units' table.
        const QStringList ports{good->privatePortPath(), other->privatePortPath(), unlisted->privatePortPath()};
        // The variable takes the paths joined with colons, while the --ports argument of provision
        // below takes commas. It is set before the window exists.
        qputenv(AppPaths::ExtraPortsVariable, ports.join(QLatin1Char(':')).toUtf8());
        // Taken before the run, to show afterwards that a refused tracker kept every value.
        const QStringList unlistedBefore = valuesOf(*unlisted, m_ids);

        const QString journal = path(QStringLiteral("line.sqlite"));
        {
            // The main window is given only the prompts, so it finds these settings where they are
            // stored. They are synced, and this object is gone, before the window is built.
            AppSettings settings;
            LineSettings line;
            line.configFile = m_config;
            line.unitValues = m_units;
            line.ports = ports;
            line.backupFolder = path(QStringLiteral("backups"));
            line.journal = journal;
            settings.setLineSettings(line);
            QVERIFY(settings.sync().ok());
        }

        // Opened from the main window's menu.
        auto prompts = std::make_shared<test::ScriptedPrompts>();
        MainWindow form(prompts);
        form.show();
        QAction* open = form.findChild<QAction*>(QStringLiteral("ALineWindow"));
        QVERIFY(open);
        QCOMPARE(open->text(), QStringLiteral("Производственная линия…"));
        open->trigger();
        LineWindow* line = form.lineWindow();
        QVERIFY(line);
        QVERIFY(QTest::qWaitForWindowExposed(line));
        // It belongs to the main window but must still be a window of its own, not a child drawn
        // inside it.
        QVERIFY(line->isWindow());
        QCOMPARE(line->settingsPanel()->checkedPorts(), ports);
        // The settings stored above say nothing of station mode, so this is the state it has by
        // default.
        QVERIFY(line->findChild<QCheckBox*>(QStringLiteral("LineStation"))->isChecked());
        line->run().setPollMs(100);

        // What the tiles say while the units' rounds run, as the operator sees them.
        QHash<QString, QStringList> seen;
        // Connected before Start is clicked, because the ports are added by the run and their
        // first phases would otherwise be missed.
        connect(&line->run(), &LineRun::portAdded, this, [&seen, line](LinePort* port) {
            const auto note = [&seen, line, name = port->port()] {
                const QString text = line->tile(name)->activityText();
                // value() with index -1 on an empty list gives an empty string instead of failing,
                // so the first text is added without a special case. A text equal to the last one
                // is left out: two progress signals that both show 10 % leave one entry.
                if (seen[name].value(seen[name].size() - 1) != text)
                    seen[name].append(text);
            };
            connect(port->loop(), &zr::session::StationLoop::phaseChanged, line, note);
            connect(port->loop(), &zr::session::StationLoop::progress, line, note);
        });

        auto* start = line->findChild<QPushButton*>(QStringLiteral("LineStart"));
        auto* stop = line->findChild<QPushButton*>(QStringLiteral("LineStop"));
        start->click();
        // A refused start is told as a warning, so the list is shown as the reason if the run did
        // not begin.
        QVERIFY2(prompts->warnings.isEmpty(), qPrintable(prompts->warnings.join(QLatin1Char('\n'))));
        QVERIFY(line->isRunning());
        QVERIFY(!start->isEnabled());
        QVERIFY(stop->isEnabled());
        // Waits for the rows and not for the end of the run, since in station mode the run goes on
        // after the last unit.
        QTRY_COMPARE_WITH_TIMEOUT(line->results()->rowCount(), 3, 120000);

        // Collected by port, so that the checks do not depend on the order in which the three
        // units finish.
        QHash<QString, QString> resultOf;
        for (const session::UnitResult& r : line->results()->rows()) {
            resultOf.insert(r.port, r.result);
            qInfo("%s: %s %s", qPrintable(r.port), qPrintable(r.result), qPrintable(r.message));
        }
        QCOMPARE(resultOf.value(ports[0]), QStringLiteral("ok"));
        QCOMPARE(resultOf.value(ports[1]), QStringLiteral("wrong-model"));
        QCOMPARE(resultOf.value(ports[2]), QStringLiteral("no-unit-values"));

        // The tiles: green for ok, red otherwise, with the reason in the tooltip.
        PortTile* goodTile = line->tile(ports[0]);
        QVERIFY(goodTile);
        QCOMPARE(goodTile->severity(), UnitSeverity::Good);
        QCOMPARE(goodTile->activityText(), QStringLiteral("Результат: ok"));
        QCOMPARE(goodTile->findChild<QLabel*>(QStringLiteral("TileImei"))->text(), QStringLiteral("356938035650001"));
        QCOMPARE(goodTile->findChild<QLabel*>(QStringLiteral("TileModel"))->text(), QStringLiteral("ZR740"));
        // These texts have been replaced by the result by now and can be found only in what was
        // recorded during the round. The percentages met depend on timing, so any one "Запись N %"
        // is enough.
        QVERIFY(seen.value(ports[0]).contains(QStringLiteral("Определение устройства")));
        QVERIFY(!seen.value(ports[0]).filter(QRegularExpression(QStringLiteral("^Запись \\d+ %$"))).isEmpty());
        QVERIFY(seen.value(ports[0]).contains(QStringLiteral("Проверка")));
        for (int i : {1, 2}) {
            PortTile* tile = line->tile(ports[i]);
            QVERIFY(tile);
            QCOMPARE(tile->severity(), UnitSeverity::Failed);
            QCOMPARE(tile->activityText(), QStringLiteral("Результат: ") + resultOf.value(ports[i]));
            QVERIFY(!tile->toolTip().isEmpty());
        }
        // The model shown is the one the tracker reported, not the one the configuration is for.
        QCOMPARE(line->tile(ports[1])->findChild<QLabel*>(QStringLiteral("TileModel"))->text(),
                 QStringLiteral("ZR720"));

        // Written: the file with the unit's own value over it. Not written: the other two.
        for (const QString& id : m_ids) {
            if (id == m_unitId)
                QCOMPARE(good->value(id), m_unitValue);
        }
        // No setparam line at all is a stronger proof than unchanged values, which a write of
        // equal values would also leave.
        QVERIFY(other->receivedLines().filter(QStringLiteral("setparam")).isEmpty());
        QVERIFY(unlisted->receivedLines().filter(QStringLiteral("setparam")).isEmpty());
        QCOMPARE(valuesOf(*unlisted, m_ids), unlistedBefore);

        // The counts below the table.
        QVERIFY(line->findChild<QLabel*>(QStringLiteral("ShiftCounts"))
                    ->text()
                    .startsWith(QStringLiteral("ok: 1   не ok: 2   устройств в час: ")));

        // Station mode waits for the next tracker; Stop ends it.
        QVERIFY(line->isRunning());
        // Set up before the click, so the signal is caught even if the run ends at once.
        QSignalSpy ended(line, &LineWindow::runFinished);
        stop->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 30000);
        QVERIFY(start->isEnabled());
        QCOMPARE(line->results()->rowCount(), 3);

        // The results as CSV, in the report's columns.
        const QString shiftCsv = path(QStringLiteral("shift.csv"));
        // The export asks the prompts for a file name, so the answer has to be queued before the
        // button is clicked.
        prompts->savePaths.enqueue(shiftCsv);
        line->findChild<QPushButton*>(QStringLiteral("ShiftExport"))->click();
        const QString windowReport = readText(shiftCsv);
        QVERIFY(windowReport.startsWith(QStringLiteral("port,imei,model,firmware,result,failed_ids,backup,seconds\n")));

        // The journal view: every row, then filtered by IMEI and by result.
        auto* tabs = line->findChild<QTabWidget*>(QStringLiteral("LineTabs"));
        tabs->setCurrentWidget(line->findChild<QWidget*>(QStringLiteral("LineJournalPage")));
        JournalTableModel* journalRows = line->journalPanel()->model();
        // Right without a click on Refresh, so opening the page is enough to load the rows. The
        // filters set below take effect only with that click.
        QCOMPARE(journalRows->rowCount(), 3);
        line->findChild<QLineEdit*>(QStringLiteral("JournalImei"))->setText(QStringLiteral("356938035650001"));
        line->findChild<QPushButton*>(QStringLiteral("JournalRefresh"))->click();
        QCOMPARE(journalRows->rowCount(), 1);
        QCOMPARE(journalRows->entries().first().result, QStringLiteral("ok"));
        line->findChild<QLineEdit*>(QStringLiteral("JournalImei"))->clear();
        auto* resultFilter = line->findChild<QComboBox*>(QStringLiteral("JournalResult"));
        // "!ok" selects every result other than ok, here wrong-model and no-unit-values, hence 2
        // of the 3 rows.
        resultFilter->setCurrentIndex(resultFilter->findData(QStringLiteral("!ok")));
        line->findChild<QPushButton*>(QStringLiteral("JournalRefresh"))->click();
        QCOMPARE(journalRows->rowCount(), 2);
        // Both filters are off again before the export, because each of the three ports is looked
        // up in that file later.
        resultFilter->setCurrentIndex(0);
        line->findChild<QPushButton*>(QStringLiteral("JournalRefresh"))->click();
        const QString journalCsv = path(QStringLiteral("journal.csv"));
        prompts->savePaths.enqueue(journalCsv);
        line->findChild<QPushButton*>(QStringLiteral("JournalExport"))->click();
        const QString windowJournal = readText(journalCsv);
        QVERIFY(windowJournal.startsWith(QStringLiteral("time_utc,station,port,imei,model,firmware,config_file,"
                                                        "config_sha256,result,failed_ids,backup,seconds\n")));
        line->close();
        QVERIFY(!line->isVisible());

        // provision on the same trackers: the same result, IMEI and model for each port, and the
        // same journal columns for each unit (the unit's own configuration's checksum included).
        const QString report = path(QStringLiteral("report.csv"));
        const QString cliJournal = path(QStringLiteral("cli.sqlite"));
        // It gets a journal and a backup folder of its own, so the three rows counted below come
        // from this run alone. The configuration and the units' table are the window's.
        const test::CliRun provision =
            test::runCli(QStringLiteral(ZR_CLI_PATH),
                         {QStringLiteral("provision"), QStringLiteral("--ports"), ports.join(QLatin1Char(',')),
                          QStringLiteral("--config"), m_config, QStringLiteral("--unit-values"), m_units,
                          QStringLiteral("--backup-dir"), path(QStringLiteral("cli-backups")),
                          QStringLiteral("--report"), report, QStringLiteral("--journal"), cliJournal},
                         test::cliEnvironment(path(QStringLiteral("home"))), QString(), 120000);
        // 3 is the exit code expected when one unit of three is ok and the others are refused.
        QVERIFY2(provision.exitCode == 3, qPrintable(provision.out + provision.err));
        const QHash<QString, QStringList> byWindow = rowsByPort(windowReport, 0);
        const QHash<QString, QStringList> byProvision = rowsByPort(readText(report), 0);
        QCOMPARE(byWindow.size(), 3);
        QCOMPARE(byProvision.size(), 3);
        // The first five columns are port, imei, model, firmware and result. The backup path and
        // the seconds differ from run to run and are left out.
        for (const QString& port : ports)
            QCOMPARE(byWindow.value(port).mid(0, 5), byProvision.value(port).mid(0, 5));

        Journal cli;
        QVERIFY(cli.open(cliJournal, Journal::Access::Read).ok());
        const QList<JournalEntry> cliRows = cli.entries({}).value();
        QCOMPARE(cliRows.size(), 3);
        // In the journal's header the port is column 2, and the numbers used below are imei 3,
        // model 4, config_file 6, config_sha256 7 and result 8.
        const QHash<QString, QStringList> windowByPort = rowsByPort(windowJournal, 2);
        for (const JournalEntry& e : cliRows) {
            const QStringList w = windowByPort.value(e.port);
            QCOMPARE(w.value(3), e.imei);
            QCOMPARE(w.value(4), e.model);
            QCOMPARE(w.value(6), e.configFile);
            QCOMPARE(w.value(7), e.configSha256);
            QCOMPARE(w.value(8), e.result);
        }
    }

    // The station's rules in the window: a unit that comes back after ok is said and skipped, one
    // that comes back after any other result is given its round again.
    void stationRulesForUnitsPluggedAgain()
    {
        // One tracker that will end ok and one without a row in the units' table, to have both
        // kinds come back.
        VirtualTracker* good = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035650001"));
        VirtualTracker* unlisted = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035650003"));
        QVERIFY(good && unlisted);
        const QStringList ports{good->privatePortPath(), unlisted->privatePortPath()};
        qputenv(AppPaths::ExtraPortsVariable, ports.join(QLatin1Char(':')).toUtf8());
        AppSettings settings(path(QStringLiteral("zrconfig.ini")));
        LineSettings values;
        values.configFile = m_config;
        values.unitValues = m_units;
        values.ports = ports;
        values.backupFolder = path(QStringLiteral("backups"));
        values.journal = path(QStringLiteral("line.sqlite"));
        settings.setLineSettings(values);
        test::ScriptedPrompts prompts;
        // Declared after the settings and the prompts it is given, so it is destroyed before them.
        LineWindow line(settings, prompts);
        line.run().setPollMs(50);
        line.show();
        line.start();
        QVERIFY2(prompts.warnings.isEmpty(), qPrintable(prompts.warnings.join(QLatin1Char('\n'))));
        QTRY_COMPARE_WITH_TIMEOUT(line.results()->rowCount(), 2, 60000);

        // Both pulled out and plugged in again.
        for (VirtualTracker* tracker : {good, unlisted}) {
            const QString port = tracker->privatePortPath();
            tracker->unplug();
            QVERIFY(tracker->start().ok());
            QCOMPARE(tracker->privatePortPath(), port); // the same name leads to the new terminal
        }
        QTRY_COMPARE_WITH_TIMEOUT(line.tile(ports[0])->activityText(), QStringLiteral("Уже настроен, пропущен"), 60000);
        QCOMPARE(line.tile(ports[0])->severity(), UnitSeverity::Good);
        // Two rows from the first rounds and one more from the unlisted unit make 3. The skipped
        // unit adds no row.
        QTRY_COMPARE_WITH_TIMEOUT(line.results()->rowCount(), 3, 60000);
        const session::UnitResult& again = line.results()->rows().first();
        QCOMPARE(again.port, ports[1]);
        QCOMPARE(again.result, QStringLiteral("no-unit-values"));
        QCOMPARE(line.tile(ports[1])->severity(), UnitSeverity::Failed);
        line.stop();
        // stop() does not wait for the loops to end, so the window is kept alive until they have.
        QTRY_VERIFY_WITH_TIMEOUT(!line.isRunning(), 30000);
    }

    // Whatever stands in the way is said before any port is opened, and nothing starts.
    void refusesWhatCannotRun_data()
    {
        // "what" names the one setting that is spoiled in the row, "said" is how the warning must
        // begin.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("said");
        QTest::newRow("no port") << "ports"
                                 << "Не отмечен ни один порт.";
        QTest::newRow("no file") << "config"
                                 << "Не выбран файл конфигурации.";
        QTest::newRow("unit values for an id the file lacks") << "units"
                                                              << "Значения устройств не приняты";
        QTest::newRow("server location with a password") << "journal"
                                                         << "Журнал";
    }

    void refusesWhatCannotRun()
    {
        QFETCH(QString, what);
        QFETCH(QString, said);
        VirtualTracker* tracker = addTracker(QStringLiteral("ZR740"), QStringLiteral("356938035650001"));
        QVERIFY(tracker);
        qputenv(AppPaths::ExtraPortsVariable, tracker->privatePortPath().toUtf8());
        LineSettings values;
        // The settings not named by the row stay valid, so the single warning counted below can
        // only come from the spoiled one.
        values.configFile = what == QLatin1String("config") ? QString() : m_config;
        values.ports = what == QLatin1String("ports") ? QStringList() : QStringList{tracker->privatePortPath()};
        values.journal = what == QLatin1String("journal") ? QStringLiteral("postgresql://bench:secret@db/fleet")
                                                          : path(QStringLiteral("line.sqlite"));
        if (what == QLatin1String("units")) {
            values.unitValues = path(QStringLiteral("bad-units.csv"));
            // FFF0 is an id the configuration file does not hold, although the IMEI in the row is
            // the tracker's own.
            writeText(values.unitValues, QStringLiteral("imei,FFF0\n356938035650001,1\n"));
        }
        AppSettings settings(path(QStringLiteral("zrconfig.ini")));
        settings.setLineSettings(values);
        test::ScriptedPrompts prompts;
        LineWindow line(settings, prompts);
        line.show();
        QVERIFY(QTest::qWaitForWindowExposed(&line));
        line.findChild<QPushButton*>(QStringLiteral("LineStart"))->click();
        QCOMPARE(prompts.warnings.size(), 1);
        QVERIFY2(prompts.warnings.first().startsWith(said), qPrintable(prompts.warnings.first()));
        QVERIFY(!line.isRunning());
        // No port was added to the run, and the tracker received no line, so the refusal came
        // before any exchange.
        QVERIFY(line.run().ports().isEmpty());
        QVERIFY(tracker->receivedLines().isEmpty());
        // Matters for the journal row, whose location carries a password: the warning may name the
        // journal but must not show that part.
        QVERIFY(!prompts.warnings.first().contains(QStringLiteral("secret")));
    }

    // A tile says a result by its colour and lists the ids not confirmed in its tooltip.
    void tileShowsTheResult_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("failedIds");
        // The severity travels as an int, which needs no metatype registration, and is cast back
        // where it is used.
        QTest::addColumn<int>("severity");
        QTest::newRow("ok") << "ok" << QStringList() << int(UnitSeverity::Good);
        QTest::newRow("mismatch") << "mismatch" << QStringList{"0101", "0203"} << int(UnitSeverity::Failed);
        QTest::newRow("unconfirmed") << "unconfirmed" << QStringList{"0A0B"} << int(UnitSeverity::Failed);
        QTest::newRow("port-error") << "port-error" << QStringList() << int(UnitSeverity::Failed);
    }

    void tileShowsTheResult()
    {
        QFETCH(QString, result);
        QFETCH(QStringList, failedIds);
        QFETCH(int, severity);
        // The tile is fed by hand, with no run behind it; the port is only a name here and need
        // not exist.
        PortTile tile(QStringLiteral("/dev/ttyUSB0"));
        tile.showPhase(session::UnitPhase::Identifying);
        tile.showIdentified(QStringLiteral("356938035650001"), QStringLiteral("ZR740"));
        tile.showPhase(session::UnitPhase::Writing);
        tile.showProgress(50, 200);
        // 50 of 200 is shown as 25 %.
        QCOMPARE(tile.activityText(), QStringLiteral("Запись 25 %"));
        // Busy up to this point, so the severity checked after showResult() comes from the result
        // alone.
        QCOMPARE(tile.severity(), UnitSeverity::Busy);
        session::UnitResult row;
        row.port = tile.port();
        row.imei = QStringLiteral("356938035650001");
        row.model = QStringLiteral("ZR740");
        row.result = result;
        row.failedIds = failedIds;
        row.seconds = 3.5;
        tile.showResult(row);
        QCOMPARE(int(tile.severity()), severity);
        QCOMPARE(tile.palette().color(QPalette::Window), severityColour(UnitSeverity(severity)));
        QCOMPARE(tile.findChild<QLabel*>(QStringLiteral("TileSeconds"))->text(), QStringLiteral("3.5"));
        // Has nothing to check in the rows without failed ids, ok and port-error.
        for (const QString& id : failedIds)
            QVERIFY(tile.toolTip().contains(id));
    }
};

// Makes a QApplication, which the widgets here need.
QTEST_MAIN(TestLineWindow)
#include "tst_linewindow.moc"
