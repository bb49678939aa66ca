// Provisioning (identify, back up, write, read back) of trackers paced at 115200 baud.
//
// First, ZR740 trackers: three ports in parallel against one port alone. The target: three take
// at most 1.3 times as long as one.
//
// Then one Lumo unit, per port: seconds a unit and units an hour, for
//   - one request line in flight (the default);
//   - --in-flight auto on a device that copes with four;
//   - --in-flight auto on a device whose 128-byte receive buffer loses lines sent ahead;
//   - --in-flight auto --skip-equal on a device that holds the template, the file differing in
//     five values.
// Targets: auto through the small buffer no slower than one in flight, every value right; auto
// with --skip-equal within 1.25 x the bound of two full-duplex reads plus the differing writes.
//   ./bench/bench_provision        (prints the medians of 3 runs of each)
// The trackers live in this process; zrconfig-cli runs as it would on a bench, one worker
// process per port.
//
// Last, the line window's run of ZR740 units (offscreen): three ports against one, every port's
// round in this one thread beside the trackers. The same target: at most 1.3 times.
//   ./bench/bench_provision --window   (the window's line alone)
#include "base/Cp1251.h"
#include "device/DeviceCommands.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileWriter.h"
#include "document/DeviceCatalogue.h"
#include "document/ParamIndex.h"
#include "document/Parameter.h"
#include "document/ValueValidation.h"
#include "sim/VirtualTracker.h"

#ifdef ZR_BENCH_WINDOW
#include "settings/AppSettings.h"
#include "support/ScriptedPrompts.h"
#include "ui/line/LineWindow.h"
#include "ui/line/ShiftResultsModel.h"

#include <QApplication>
#endif
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace zr;

namespace {

constexpr int kBaud = 115200;
constexpr int kRuns = 3;
constexpr int kDiffering = 5;

// Runs zrconfig-cli to its end; wall seconds, negative on failure.
double runCli(const QStringList& args, const QTemporaryDir& dir)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZRCONFIG_HOME"), dir.path());
    env.insert(QStringLiteral("ZRCONFIG_NO_KEYRING"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(ZR_CLI_PATH), args);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (process.state() != QProcess::NotRunning || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed:\n%s%s\n", qPrintable(args.join(QLatin1Char(' '))),
                     process.readAllStandardOutput().constData(), process.readAllStandardError().constData());
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return seconds;
}

// The template of a model with the empty numbers at their minimum: provision refuses a file that
// fails write's checks.
bool writeTemplate(int position, ConfigDocument& document, const QString& path)
{
    if (!DeviceCatalogue::loadTemplate(position, document).ok())
        return false;
    visitInDocumentOrder(document.rootElement(), [](ConfigElement* e) {
        if (e->hasAttribute(QStringLiteral("param_num")) &&
            !validateParamValue(e, e->attribute(QStringLiteral("param_value"))))
            e->setAttribute(QStringLiteral("param_value"), e->attribute(QStringLiteral("param_min")));
    });
    return ConfigFileWriter::writeFile(document, path).ok();
}

// Wall seconds of one provisioning round over `count` fresh trackers; negative on failure.
double provision(int count, const QString& config, const QTemporaryDir& dir)
{
    std::vector<std::unique_ptr<VirtualTracker>> trackers;
    QStringList ports;
    for (int i = 0; i < count; ++i) {
        auto tracker = std::make_unique<VirtualTracker>();
        tracker->setModel(QStringLiteral("ZR740"));
        if (!tracker->loadTemplate())
            return -1;
        tracker->varyValues();
        tracker->setBaudRate(kBaud);
        tracker->setImei(QStringLiteral("3569380356%1").arg(40000 + i));
        if (!tracker->start())
            return -1;
        ports.append(tracker->privatePortPath());
        trackers.push_back(std::move(tracker));
    }
    return runCli({QStringLiteral("provision"), QStringLiteral("--ports"), ports.join(QLatin1Char(',')),
                   QStringLiteral("--config"), config, QStringLiteral("--backup-dir"),
                   dir.filePath(QStringLiteral("b")), QStringLiteral("--baud"), QString::number(kBaud)},
                  dir);
}

#ifdef ZR_BENCH_WINDOW
// Wall seconds of the line window's run over `count` fresh trackers, from Start until every port
// has ended; negative on failure or when a unit is not ok.
double windowLine(int count, const QString& config, const QTemporaryDir& dir)
{
    std::vector<std::unique_ptr<VirtualTracker>> trackers;
    QStringList ports;
    for (int i = 0; i < count; ++i) {
        auto tracker = std::make_unique<VirtualTracker>();
        tracker->setModel(QStringLiteral("ZR740"));
        if (!tracker->loadTemplate())
            return -1;
        tracker->varyValues();
        tracker->setBaudRate(kBaud);
        tracker->setImei(QStringLiteral("3569380357%1").arg(40000 + i));
        if (!tracker->start())
            return -1;
        ports.append(tracker->privatePortPath());
        trackers.push_back(std::move(tracker));
    }
    AppSettings settings(dir.filePath(QStringLiteral("line.ini")));
    LineSettings line;
    line.configFile = config;
    line.ports = ports;
    line.backupFolder = dir.filePath(QStringLiteral("line-backups"));
    line.journal = dir.filePath(QStringLiteral("line.sqlite"));
    line.station = false; // each port ends after its unit
    settings.setLineSettings(line);
    test::ScriptedPrompts prompts;
    LineWindow window(settings, prompts);
    window.show();
    QEventLoop loop;
    QObject::connect(&window, &LineWindow::runFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    window.start();
    if (!prompts.warnings.isEmpty()) {
        std::fprintf(stderr, "the line did not start: %s\n", qPrintable(prompts.warnings.join(QLatin1Char('\n'))));
        return -1;
    }
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (window.isRunning() || window.results()->okCount() != count) {
        std::fprintf(stderr, "the line's %d units: %d ok\n", count, window.results()->okCount());
        return -1;
    }
    return seconds;
}
#endif

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct LumoCase
{
    const char* name;
    QStringList options;
    int rxBuffer = 0;
    bool holdsTemplate = false; // else every value differs from the file's
};

// Wall seconds of provisioning one Lumo; negative on failure or when the unit does not end
// holding every value of the file.
double provisionLumo(const LumoCase& c, const QString& config, const QStringList& fileValues,
                     const QString& templateFile, const QTemporaryDir& dir)
{
    VirtualTracker tracker;
    tracker.setModel(QStringLiteral("Lumo"));
    // With holdsTemplate the file is the template with a handful of values changed.
    if (!tracker.loadFile(c.holdsTemplate ? templateFile : config))
        return -1;
    if (!c.holdsTemplate)
        tracker.varyValues();
    tracker.setBaudRate(kBaud);
    tracker.setReceiveBuffer(c.rxBuffer);
    if (!tracker.start())
        return -1;
    const double seconds =
        runCli(QStringList{QStringLiteral("provision"), QStringLiteral("--ports"), tracker.privatePortPath(),
                           QStringLiteral("--config"), config, QStringLiteral("--backup-dir"),
                           dir.filePath(QStringLiteral("b")), QStringLiteral("--baud"), QString::number(kBaud)} +
                   c.options,
               dir);
    for (const QString& item : fileValues) {
        const QString id = item.section(QLatin1Char('='), 0, 0);
        if (tracker.value(id) != item.section(QLatin1Char('='), 1)) {
            std::fprintf(stderr, "%s: parameter %s holds \"%s\", not \"%s\"\n", c.name, qPrintable(id),
                         qPrintable(tracker.value(id)), qPrintable(item.section(QLatin1Char('='), 1)));
            return -1;
        }
    }
    return seconds;
}

// Seconds on the wire, at 10 bits a byte.
double wireSeconds(qint64 bytes)
{
    return double(bytes) * 10.0 / kBaud;
}

// The larger direction of a read of every id, packed four to a line, and of a write of `written`.
double fullDuplexBound(const QStringList& values, const QStringList& written)
{
    qint64 readOut = 0;
    qint64 readIn = 0;
    QStringList seen;
    int inLine = 0;
    for (const QString& item : values) {
        const QString id = item.section(QLatin1Char('='), 0, 0);
        if (seen.contains(id))
            continue;
        seen.append(id);
        readOut += DeviceCommands::readBatchPiece(id, inLine == 0).size() + (inLine == 0 ? 2 : 0);
        inLine = (inLine + 1) % 4;
        readIn +=
            Cp1251::encode(QStringLiteral("Param ID: %1 Val: %2").arg(id, item.section(QLatin1Char('='), 1))).size() +
            2;
    }
    qint64 writeOut = 0;
    qint64 writeIn = 0;
    for (const QString& item : written) {
        const QString id = item.section(QLatin1Char('='), 0, 0);
        const QString value = item.section(QLatin1Char('='), 1);
        writeOut += Cp1251::encode(DeviceCommands::writeBatchPiece(id, value)).size() + 2;
        writeIn += Cp1251::encode(QStringLiteral("Param ID: %1 New Val: %2").arg(id, value)).size() + 2;
    }
    return 2 * wireSeconds(std::max(readOut, readIn)) + wireSeconds(std::max(writeOut, writeIn));
}

} // namespace

// The Lumo cases; false when one fails or misses its target.
bool lumo(const QTemporaryDir& dir)
{
    ConfigDocument document;
    const QString templateFile = dir.filePath(QStringLiteral("template.cflumo"));
    if (!writeTemplate(DeviceCatalogue::kLumo, document, templateFile))
        return false;
    QStringList templateValues;
    ConfigDocument::collectParams(document.rootElement(), templateValues);
    // The file of the last case: the template with a handful of numbers changed.
    QStringList changed;
    forEachParameter(document.rootElement(), [&changed](const Parameter& p) {
        bool number = false;
        const qint64 value = p.value().toLongLong(&number);
        if (changed.size() >= kDiffering || !number || p.maximum().toLongLong() <= value)
            return;
        if (changed.contains(ParamIndex::normalisedId(p.id())))
            return;
        p.setValue(QString::number(value + 1));
        changed.append(ParamIndex::normalisedId(p.id()) + QLatin1Char('=') + p.value());
    });
    const QString differingFile = dir.filePath(QStringLiteral("fleet.cflumo"));
    if (changed.size() != kDiffering || !ConfigFileWriter::writeFile(document, differingFile).ok())
        return false;
    QStringList fileValues;
    ConfigDocument::collectParams(document.rootElement(), fileValues);
    // Each id's first entry is what a write sends.
    QStringList firstValues;
    QStringList firstIds;
    for (const QString& item : std::as_const(fileValues)) {
        const QString id = item.section(QLatin1Char('='), 0, 0);
        if (!firstIds.contains(id)) {
            firstIds.append(id);
            firstValues.append(item);
        }
    }
    QStringList templateFirst;
    for (const QString& item : std::as_const(templateValues))
        if (std::none_of(templateFirst.cbegin(), templateFirst.cend(), [&item](const QString& known) {
                return known.section(QLatin1Char('='), 0, 0) == item.section(QLatin1Char('='), 0, 0);
            }))
            templateFirst.append(item);

    const QStringList autoOption{QStringLiteral("--in-flight"), QStringLiteral("auto")};
    const LumoCase cases[] = {
        {"in flight 1", {QStringLiteral("--in-flight"), QStringLiteral("1")}, 0, false},
        {"auto, device copes", autoOption, 0, false},
        {"auto, 128-byte buffer", autoOption, 128, false},
        {"auto --skip-equal, holds the template", autoOption + QStringList{QStringLiteral("--skip-equal")}, 0, true},
    };
    const double readsAndWrite = fullDuplexBound(firstValues, firstValues);
    const double skipBound = fullDuplexBound(firstValues, changed);
    std::printf("Lumo, %d parameters, at %d baud: full-duplex bound of backup + write + read-back %.2f s; of two "
                "reads and %d differing writes %.2f s\n",
                int(firstValues.size()), kBaud, readsAndWrite, kDiffering, skipBound);
    std::vector<double> medians;
    for (const LumoCase& c : cases) {
        std::vector<double> runs;
        for (int run = 0; run < kRuns; ++run) {
            const double seconds = provisionLumo(c, c.holdsTemplate ? differingFile : templateFile,
                                                 c.holdsTemplate ? firstValues : templateFirst, templateFile, dir);
            if (seconds < 0)
                return false;
            runs.push_back(seconds);
        }
        medians.push_back(median(runs));
        std::printf("  %-40s %.2f s a unit (runs %.2f %.2f %.2f), %.0f units an hour per port\n", c.name,
                    medians.back(), runs[0], runs[1], runs[2], 3600.0 / medians.back());
        std::fflush(stdout);
    }
    const bool smallBufferOk = medians[2] <= medians[0];
    const bool skipOk = medians[3] <= 1.25 * skipBound;
    std::printf("  auto through 128 bytes / in flight 1: %.2f (target <= 1.00); auto --skip-equal / bound: %.2f "
                "(target <= 1.25)\n",
                medians[2] / medians[0], medians[3] / skipBound);
    return smallBufferOk && skipOk;
}

#ifdef ZR_BENCH_WINDOW
// The line window's three ports against one; false when a run fails or misses the target.
bool windowLines(const QString& config, const QTemporaryDir& dir)
{
    std::vector<double> one;
    std::vector<double> three;
    for (int run = 0; run < kRuns; ++run) {
        one.push_back(windowLine(1, config, dir));
        three.push_back(windowLine(3, config, dir));
        if (one.back() < 0 || three.back() < 0)
            return false;
    }
    const double a = median(one);
    const double b = median(three);
    std::printf("line window, ZR740 at %d baud, median of %d runs: one port %.2f s, three ports %.2f s, ratio %.2f "
                "(target <= 1.30)\n",
                kBaud, kRuns, a, b, b / a);
    std::fflush(stdout);
    return b / a <= 1.3;
}
#endif

int main(int argc, char** argv)
{
#ifdef ZR_BENCH_WINDOW
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QTemporaryDir dir;
    ConfigDocument document;
    const QString config = dir.filePath(QStringLiteral("fleet.cf740"));
    if (!dir.isValid() || !writeTemplate(DeviceCatalogue::kZR740, document, config))
        return 2;
#ifdef ZR_BENCH_WINDOW
    if (app.arguments().contains(QStringLiteral("--window")))
        return windowLines(config, dir) ? 0 : 1;
#endif
    const bool lumoOnly = app.arguments().contains(QStringLiteral("--lumo"));
    const bool lumoOk = lumo(dir);
    if (lumoOnly)
        return lumoOk ? 0 : 1;
    std::vector<double> one;
    std::vector<double> three;
    for (int run = 0; run < kRuns; ++run) {
        one.push_back(provision(1, config, dir));
        three.push_back(provision(3, config, dir));
        if (one.back() < 0 || three.back() < 0)
            return 1;
    }
    const double a = median(one);
    const double b = median(three);
    std::printf("provision, ZR740 at %d baud, median of %d runs: one port %.2f s, three ports %.2f s, ratio %.2f "
                "(target <= 1.30)\n",
                kBaud, kRuns, a, b, b / a);
    bool windowOk = true;
#ifdef ZR_BENCH_WINDOW
    windowOk = windowLines(config, dir);
#endif
    return b / a <= 1.3 && lumoOk && windowOk ? 0 : 1;
}
