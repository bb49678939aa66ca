// Start-up time of the window program against the smallest Qt Widgets program with a main window
// (bench_minimal_window), each started as a fresh process, alternately, from process start to
// the first paint of the main window (both answer ZR_STARTUP_PROBE, see ui/FirstPaintProbe.h).
// The target: zrconfig appears within 1.25 times the minimal program's time. The minimal program
// also runs at zrconfig's designed window size, which parts the difference into what the larger
// window's pixels cost and what zrconfig's widgets and its own start cost.
//   ./bench/bench_startup [runs [program]]        offscreen, 15 runs of each by default; another
//                                                 build of zrconfig may be named to compare
//   xvfb-run -a -s "-screen 0 1280x900x24" ./bench/bench_startup
//                                                 offscreen, then on the X server as well
// zrconfig runs on its own settings folder (a temporary one) and on the ports the system lists;
// no virtual tracker is started, as none is when the program is started by hand.
#include "settings/AppSettings.h"
#include "ui/FirstPaintProbe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kDefaultRuns = 15;
constexpr int kTimeoutMs = 30000;

struct Program
{
    const char* label;
    QString path;
    QStringList arguments;
};

// A home of its own for every program and platform: nothing of the user's settings, fonts
// cache aside, reaches the measured processes, and nothing of theirs reaches the user.
QProcessEnvironment isolatedEnvironment(const QString& home, const QString& platform)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"ZRCONFIG_EXTRA_PORTS", "ZRCONFIG_DEMO_PORT", "QT_SCALE_FACTOR"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("ZRCONFIG_HOME"), home + QStringLiteral("/zrconfig"));
    env.insert(QStringLiteral("ZRCONFIG_NO_KEYRING"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QLatin1String(zr::FirstPaintProbe::Variable), QStringLiteral("1"));
    return env;
}

// One start: wall time, and the processor time the program reports at its first paint, of all
// its threads and of its main thread alone (on an idle machine with a core to spare, the wall
// time follows the main thread's).
struct Start
{
    double wallMs = -1;
    double processMs = -1;
    double mainThreadMs = -1;
};

struct Series
{
    std::vector<double> wall, process, mainThread;
    void add(const Start& start)
    {
        wall.push_back(start.wallMs);
        process.push_back(start.processMs);
        mainThread.push_back(start.mainThreadMs);
    }
};

// From the start of the process to its first-paint marker; negative times on failure.
Start startOnce(const Program& program, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QEventLoop loop;
    QByteArray output;
    bool marked = false;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        output += process.readAllStandardOutput();
        if (output.contains(zr::FirstPaintProbe::Marker)) {
            marked = true;
            loop.quit();
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    process.start(program.path, program.arguments);
    loop.exec();
    Start start;
    start.wallMs = clock.nsecsElapsed() / 1e6;
    if (!process.waitForFinished(kTimeoutMs))
        process.kill();
    process.waitForFinished();
    output += process.readAllStandardOutput();
    const QList<QByteArray> words =
        output.mid(output.indexOf(zr::FirstPaintProbe::Marker)).split('\n').value(0).split(' ');
    bool ok = false;
    bool threadOk = false;
    start.processMs = words.value(1).toDouble(&ok);
    start.mainThreadMs = words.value(2).toDouble(&threadOk);
    if (!marked || !ok || !threadOk) {
        std::fprintf(stderr, "%s did not report its first paint:\n%s%s\n", program.label, output.constData(),
                     process.readAllStandardError().constData());
        return Start{};
    }
    return start;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void report(const QString& platform, const char* label, const Series& series)
{
    std::printf(
        "%-10s %-24s wall %6.1f ms (min %6.1f, max %6.1f)   processor %6.1f ms, main thread %6.1f ms\n",
        qPrintable(platform), label, median(series.wall), *std::min_element(series.wall.begin(), series.wall.end()),
        *std::max_element(series.wall.begin(), series.wall.end()), median(series.process), median(series.mainThread));
}

// Paired ratios: each start against the start of the other program just before it. The machine's
// speed drifts over a series (other work on a shared host), and a pair shares its moment.
void reportRatios(const QString& platform, const char* what, const Series& over, const Series& under)
{
    std::vector<double> wallRatios;
    std::vector<double> threadRatios;
    for (size_t i = 0; i < over.wall.size(); ++i) {
        wallRatios.push_back(over.wall[i] / under.wall[i]);
        threadRatios.push_back(over.mainThread[i] / under.mainThread[i]);
    }
    std::printf("%-10s %s: medians wall %.2f, main thread %.2f; median of paired ratios wall %.2f, main thread %.2f\n",
                qPrintable(platform), what, median(over.wall) / median(under.wall),
                median(over.mainThread) / median(under.mainThread), median(wallRatios), median(threadRatios));
}

bool measure(const QString& platform, int runs, const Program& minimal, const Program& sized, const Program& window)
{
    const QString name = platform.section(QLatin1Char(':'), 0, 0);
    QTemporaryDir minimalHome;
    QTemporaryDir windowHome;
    const QProcessEnvironment minimalEnv = isolatedEnvironment(minimalHome.path(), platform);
    const QProcessEnvironment windowEnv = isolatedEnvironment(windowHome.path(), platform);
    // One start of each first, not counted: it fills the file cache and writes zrconfig's settings
    // file, so every counted start finds what a started-before program finds.
    if (startOnce(minimal, minimalEnv).wallMs < 0 || startOnce(sized, minimalEnv).wallMs < 0 ||
        startOnce(window, windowEnv).wallMs < 0)
        return false;
    Series a;
    Series s;
    Series b;
    for (int i = 0; i < runs; ++i) {
        const Start first = startOnce(minimal, minimalEnv);
        const Start second = startOnce(sized, minimalEnv);
        const Start third = startOnce(window, windowEnv);
        if (first.wallMs < 0 || second.wallMs < 0 || third.wallMs < 0)
            return false;
        a.add(first);
        s.add(second);
        b.add(third);
    }
    std::printf("medians of %d starts of each:\n", runs);
    report(name, minimal.label, a);
    report(name, sized.label, s);
    report(name, window.label, b);
    reportRatios(name, "zrconfig against the minimal window (target at most 1.25)", b, a);
    reportRatios(name, "the minimal window at the designed size against its own (the pixels)", s, a);
    reportRatios(name, "zrconfig against the minimal window at its size (the widgets)", b, s);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int runs = args.size() > 1 ? qMax(1, args.at(1).toInt()) : kDefaultRuns;
    const Program minimal{"minimal Qt window", QStringLiteral(ZR_MINIMAL_WINDOW_PATH), {}};
    const Program sized{
        "minimal, zrconfig's size",
        QStringLiteral(ZR_MINIMAL_WINDOW_PATH),
        {QStringLiteral("%1x%2").arg(zr::Setting::Width.defaultValue).arg(zr::Setting::Height.defaultValue)}};
    const Program window{"zrconfig", args.size() > 2 ? args.at(2) : QStringLiteral(ZR_WINDOW_PATH), {}};

    QStringList platforms{QStringLiteral("offscreen:configfile=") + QStringLiteral(ZR_OFFSCREEN_SCREEN)};
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        platforms.append(QStringLiteral("xcb"));
    for (const QString& platform : platforms) {
        if (!measure(platform, runs, minimal, sized, window))
            return 1;
    }
    return 0;
}
