// Provisioning (identify, back up, write, read back) of ZR740 trackers paced at 115200 baud:
// three ports in parallel against one port alone. The target: three take at most 1.3 times as
// long as one.
//   ./bench/bench_provision        (prints the median wall times of 3 runs and their ratio)
// The trackers live in this process; zrconfig-cli runs as it would on a bench, one worker
// process per port.
#include "document/ConfigDocument.h"
#include "document/ConfigFileWriter.h"
#include "document/DeviceCatalogue.h"
#include "document/ValueValidation.h"
#include "sim/VirtualTracker.h"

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
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZRCONFIG_HOME"), dir.path());
    env.insert(QStringLiteral("ZRCONFIG_NO_KEYRING"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(ZR_CLI_PATH),
                  {QStringLiteral("provision"), QStringLiteral("--ports"), ports.join(QLatin1Char(',')),
                   QStringLiteral("--config"), config, QStringLiteral("--backup-dir"),
                   dir.filePath(QStringLiteral("b")), QStringLiteral("--baud"), QString::number(kBaud)});
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (process.state() != QProcess::NotRunning || process.exitCode() != 0) {
        std::fprintf(stderr, "provision of %d failed:\n%s%s\n", count, process.readAllStandardOutput().constData(),
                     process.readAllStandardError().constData());
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ConfigDocument document;
    if (!dir.isValid() || !DeviceCatalogue::loadTemplate(DeviceCatalogue::kZR740, document).ok())
        return 2;
    // provision refuses a file that fails write's checks: the template's empty numbers get their minimum.
    visitInDocumentOrder(document.RootElement(), [](ConfigElement* e) {
        if (e->hasAttribute(QStringLiteral("param_num")) &&
            !validateParamValue(e, e->attribute(QStringLiteral("param_value"))))
            e->setAttribute(QStringLiteral("param_value"), e->attribute(QStringLiteral("param_min")));
    });
    const QString config = dir.filePath(QStringLiteral("fleet.cf740"));
    if (!ConfigFileWriter::writeFile(document, config).ok())
        return 2;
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
    return b / a <= 1.3 ? 0 : 1;
}
