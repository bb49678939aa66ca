// The log views under the load of a bulk read: a Lumo read writes some 2000 lines, so one
// LogWrite must stay far below a frame, trimming included, and the window must keep turning
// its event loop while a read of 720 parameters runs.
//   ./bench/bench_logview -platform offscreen -median 5

#include "device/BulkTransfer.h"
#include "device/SerialLink.h"
#include "settings/AppPaths.h"
#include "sim/VirtualTracker.h"
#include "support/ScriptedPrompts.h"
#include "ui/OperatorPrompts.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/panels/LogView.h"
#include "ui/panels/RichLogView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTestEventLoop>
#include <QTimer>
#include <ctime>

using namespace zr;

namespace {

// The processor time this thread has used, in milliseconds.
double threadProcessorMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

class BenchLogView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void writeTwoThousandLines();
    void writeIntoAFullView();
    void windowReadOf720Parameters();

private:
    QTemporaryDir m_home;
};

void BenchLogView::initTestCase()
{
    qputenv(AppPaths::HomeVariable, m_home.path().toUtf8());
    qputenv("ZRCONFIG_NO_KEYRING", "1");
}

// The lines of one read into an empty, visible view: colour switches and a trim near the end.
void BenchLogView::writeTwoThousandLines()
{
    RichLogView view;
    view.resize(700, 450);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QBENCHMARK
    {
        view.clear();
        for (int i = 0; i < 2000; ++i) {
            appendToLog(view,
                        QStringLiteral("Ошибка получения параметра <color clBlack>%1 (Server port - Port on server), "
                                       "<color clBlue>установлено значение  -<color clBlack> 0")
                            .arg(i, 4, 16, QLatin1Char('0')),
                        true, LogColours::clRed);
        }
        QCoreApplication::processEvents();
    }
}

// One call on a view past its limit: the trim of 401 lines is paid here (fill time not counted).
void BenchLogView::writeIntoAFullView()
{
    RichLogView view;
    view.resize(700, 450);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QString lines;
    for (int i = 0; i < 2001; ++i)
        lines += QStringLiteral("Param ID: %1 Val: 600\r\n").arg(i, 4, 16, QLatin1Char('0'));
    constexpr int rounds = 10;
    qint64 total = 0;
    for (int round = 0; round < rounds; ++round) {
        view.clear();
        view.appendText(lines, LogColours::clBlack);
        QElapsedTimer timer;
        timer.start();
        appendToLog(view, QStringLiteral("getparam 0011;"), true, LogColours::clGreen);
        total += timer.nsecsElapsed();
        QCOMPARE(view.lineCount(), 1601);
    }
    QTest::setBenchmarkResult(qreal(total) / rounds / 1e6, QTest::WalltimeMilliseconds);
}

// The whole read from the window at 115200 Bd; prints the longest gap between two ticks of a 1 ms
// timer, that is the longest time the window's event loop was kept from turning (the aim: no
// more than a frame, 16 ms), and how many gaps were longer than a frame. On a busy machine a gap
// also holds the time the thread waited for a processor, so the most processor time the thread
// used between two ticks is printed beside it: the longest the program itself held the loop
// (the virtual tracker's work included, as it runs on the same thread).
void BenchLogView::windowReadOf720Parameters()
{
    VirtualTracker tracker;
    tracker.setModel(QStringLiteral("Lumo"));
    Outcome ready = tracker.loadTemplate();
    if (ready)
        ready = tracker.start();
    QVERIFY2(ready.ok(), qPrintable(ready.error()));
    tracker.setPassword(QStringLiteral("58203"));
    tracker.setBaudRate(115200);
    qputenv(AppPaths::ExtraPortsVariable, tracker.portPath().toUtf8());

    MainWindow form(std::make_shared<test::ScriptedPrompts>());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* ports = form.findChild<QComboBox*>(QStringLiteral("CBPorts"));
    ports->setCurrentIndex(ports->findText(tracker.portPath()));
    auto* types = form.findChild<QComboBox*>(QStringLiteral("CBTrassType"));
    types->setCurrentIndex(3);
    Q_EMIT types->activated(3);
    form.pageControl()->setCurrentIndex(1);
    form.openPort();
    QVERIFY(form.serialLink().isConnected());

    constexpr qint64 kFrameMs = 16;
    qint64 longestGap = 0;
    int gapsOverAFrame = 0;
    int ticks = 0;
    double longestBusyMs = 0;
    double busyAtTick = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(1);
    ticker.setTimerType(Qt::PreciseTimer);
    connect(&ticker, &QTimer::timeout, this, [&]() {
        const qint64 gap = sinceTick.restart();
        longestGap = qMax(longestGap, gap);
        gapsOverAFrame += gap > kFrameMs ? 1 : 0;
        ++ticks;
        const double busy = threadProcessorMs();
        longestBusyMs = qMax(longestBusyMs, busy - busyAtTick);
        busyAtTick = busy;
    });
    QTestEventLoop readEnd;
    connect(&form.bulkTransfer(), &BulkTransfer::finished, &readEnd, &QTestEventLoop::exitLoop);
    QElapsedTimer wall;
    QBENCHMARK_ONCE
    {
        tracker.varyValues();
        sinceTick.start();
        busyAtTick = threadProcessorMs();
        ticker.start();
        wall.start();
        form.findChild<QAbstractButton*>(QStringLiteral("BReadConfig"))->click();
        readEnd.enterLoopMSecs(120000);
        ticker.stop();
    }
    QVERIFY(!readEnd.timeout());
    qInfo("read in %lld ms; longest event-loop gap during the read: %lld ms (aim: at most %lld); %d of %d gaps "
          "longer than %lld ms; most processor time of the thread between two ticks: %.1f ms; SetLog %d lines, "
          "MemoFull %d lines",
          wall.elapsed(), longestGap, kFrameMs, gapsOverAFrame, ticks, kFrameMs, longestBusyMs,
          form.repliesLogView()->lineCount(), form.generalLogView()->lineCount());
    form.close();
}

QTEST_MAIN(BenchLogView)
#include "bench_logview.moc"
