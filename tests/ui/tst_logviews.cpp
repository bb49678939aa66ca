/*
 * Checks the log views of the main window: how text with colour tags becomes coloured runs, how a
 * full view is trimmed, and how the context menu and the edit actions work on one view. The first
 * tests drive a bare RichLogView through appendToLog(), and the colour test reads it back with
 * runs(). The later ones build a MainWindow and write through its logSink(), so that the way from
 * channel to view is covered too. The kind of a log entry is seen only through the colour it gives
 * the text.
 */
#include "base/LogSink.h"
#include "support/ScriptedPrompts.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/panels/LogView.h"
#include "ui/panels/RichLogView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace zr;

namespace {

struct Run
{
    QString text;
    LogColour colour;
};

// The view's text cut into runs of one colour.
QList<Run> runs(const RichLogView& view)
{
    QList<Run> result;
    const QString text = view.toPlainText();
    for (int i = 0; i < text.size(); ++i) {
        const LogColour colour = view.colourAt(i);
        // A run ends only where the colour changes, and a tag that covers no character leaves
        // none. Red "abc" with a blue line end gives two runs, "abc" and "\n".
        if (result.isEmpty() || result.last().colour != colour)
            result.append(Run{QString(), colour});
        result.last().text += text.at(i);
    }
    return result;
}

} // namespace

Q_DECLARE_METATYPE(QList<Run>)

class TestLogViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void colours_data();
    void colours();
    void trimsOnceBeforeAppending_data();
    void trimsOnceBeforeAppending();
    void followsTheEnd();
    void clearActsOnOneViewOnly();
    void channelsReachTheirViews();
    void editCommandsActOnTheView();
};

void TestLogViews::colours_data()
{
    using namespace LogColours;
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("endLine");
    QTest::addColumn<quint32>("start");
    QTest::addColumn<QString>("expected"); // runs as "text|rrggbb" joined by ";"

    QTest::newRow("plain") << "Порт открыт (115200)" << true << quint32(clBlue) << "Порт открыт (115200)\n|0000ff";
    QTest::newRow("tag at the end colours the line end")
        << "abc<color clBlue>" << true << quint32(clRed) << "abc|ff0000;\n|0000ff";
    QTest::newRow("capital COLOR is no tag")
        << "a<COLOR clBlue>b" << false << quint32(clGreen) << "a<COLOR clBlue>b|008000";
    QTest::newRow("capital colour name") << "a<color CLBLUE>b" << false << quint32(clBlack) << "a|000000;b|0000ff";
    // Without the closing bracket the tag is plain text, and the start colour holds to the end.
    QTest::newRow("unfinished tag") << "x<color clBlue y" << true << quint32(clRed) << "x<color clBlue y\n|ff0000";
    // The red between the tags covers no character, so the expected runs go straight from blue to
    // green.
    QTest::newRow("two tags in a row") << "a<color clRed><color clGreen>b" << false << quint32(clBlue)
                                       << "a|0000ff;b|008000";
    QTest::newRow("unknown name draws black")
        << "a<color clNothing>b" << false << quint32(clRed) << "a|ff0000;b|000000";
    QTest::newRow("write failure message")
        << "Ошибка записи параметра <color clBlack>0246 (Server port - Port on server) <color clBlue>в значение  - "
           "<color clBlack> 80"
        << true << quint32(clRed)
        << "Ошибка записи параметра |ff0000;0246 (Server port - Port on server) |000000;в значение  - |0000ff; "
           "80\n|000000";
    // The text brings its own line end, so endLine is false; the pair must come out as a single
    // "\n".
    QTest::newRow("received CR LF ends one line") << "Param ID: 0011 Val: 5\r\n"
                                                  << false << quint32(clBlack) << "Param ID: 0011 Val: 5\n|000000";
}

void TestLogViews::colours()
{
    QFETCH(QString, text);
    QFETCH(bool, endLine);
    QFETCH(quint32, start);
    QFETCH(QString, expected);
    RichLogView view;
    appendToLog(view, text, endLine, start);

    QStringList got;
    // The colour is printed as six hex digits padded with zeros, so 0xff reads 0000ff.
    for (const Run& r : runs(view))
        got.append(r.text + QLatin1Char('|') + QStringLiteral("%1").arg(r.colour, 6, 16, QLatin1Char('0')));
    QCOMPARE(got.join(QLatin1Char(';')), expected);
    // One line with or without a final line end: the empty block after "\n" is not counted.
    QCOMPARE(view.lineCount(), 1);
}

void TestLogViews::trimsOnceBeforeAppending_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("afterWrite");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("2000 lines are kept") << 2000 << 2001 << "line 1";
    QTest::newRow("2001 lines lose 401") << 2001 << 1601 << "line 402";
    QTest::newRow("2500 lines lose 401") << 2500 << 2100 << "line 402";
}

void TestLogViews::trimsOnceBeforeAppending()
{
    QFETCH(int, lines);
    QFETCH(int, afterWrite);
    QFETCH(QString, firstLine);
    RichLogView view;
    QString bulk;
    for (int i = 1; i <= lines; ++i)
        bulk += QStringLiteral("line %1\r\n").arg(i);
    // appendText() itself does not trim, so the view can be filled past the limit here.
    view.appendText(bulk, LogColours::clBlack);
    QCOMPARE(view.lineCount(), lines);
    appendToLog(view, QStringLiteral("new"), true, LogColours::clGreen);
    QCOMPARE(view.lineCount(), afterWrite);
    QCOMPARE(view.toPlainText().section(QLatin1Char('\n'), 0, 0), firstLine);
    QVERIFY(view.toPlainText().endsWith(QLatin1String("new\n")));
    // "new\n" is four characters, so size - 4 is the position of its "n".
    QCOMPARE(view.colourAt(view.toPlainText().size() - 4), LogColours::clGreen);

    // An empty write appends nothing but still trims.
    if (view.lineCount() > 2000) {
        // Only the rows left with 2001 and 2100 lines get here, and they drop to 1600 and 1699.
        const int before = view.lineCount();
        appendToLog(view, QString(), false, LogColours::clBlack);
        QCOMPARE(view.lineCount(), before - 401);
    }
}

void TestLogViews::followsTheEnd()
{
    RichLogView view;
    view.resize(300, 120);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    for (int i = 0; i < 200; ++i)
        appendToLog(view, QStringLiteral("line %1").arg(i), true, LogColours::clBlack);
    QScrollBar* bar = view.verticalScrollBar();
    // Without something to scroll, value and maximum would both be 0 and the next check would
    // prove nothing.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(!view.textCursor().hasSelection());
    QVERIFY(view.document()->isUndoAvailable() == false);
}

// One menu serves both the tab strip and the log view, and its clear action goes by the widget the
// menu was opened on. That is why the test requests the menu from a widget before it triggers the
// action.
void TestLogViews::clearActsOnOneViewOnly()
{
    auto prompts = std::make_shared<test::ScriptedPrompts>();
    MainWindow form(prompts);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    RichLogView* memo = form.generalLogView();
    RichLogView* setLog = form.repliesLogView();
    form.logSink().write(LogChannel::General, LogKind::Reply, QStringLiteral("received\r\n"), false);
    form.logSink().write(LogChannel::Replies, LogKind::Reply, QStringLiteral("reply"), true);
    auto* menu = form.findChild<QMenu*>("PM1");
    QAction* clear = menu->findChild<QAction*>("N3");
    QVERIFY(clear);
    QCOMPARE(clear->text(), QStringLiteral("Очистить"));
    QStringList items;
    for (QAction* a : menu->actions())
        items.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items, (QStringList{"Отменить", "-", "Вырезать", "Копировать", "Вставить", "Удалить", "-", "Выделить все",
                                 "Очистить"}));

    // Opened on the tab strip: nothing is cleared.
    QTabBar* tabs = form.pageControl()->tabBar();
    Q_EMIT tabs->customContextMenuRequested(QPoint(5, 5));
    // The request has to return with the menu still open, because trigger() and hide() follow in
    // the same thread.
    QTRY_VERIFY(menu->isVisible());
    clear->trigger();
    // Closed again so that the next wait sees a new opening, not this one.
    menu->hide();
    QVERIFY(!memo->toPlainText().isEmpty());
    QVERIFY(!setLog->toPlainText().isEmpty());

    // Opened on SetLog: only SetLog is emptied.
    form.pageControl()->setCurrentIndex(1);
    Q_EMIT setLog->customContextMenuRequested(QPoint(5, 5));
    QTRY_VERIFY(menu->isVisible());
    clear->trigger();
    menu->hide();
    QVERIFY(setLog->toPlainText().isEmpty());
    QCOMPARE(memo->toPlainText(), QStringLiteral("received\n"));
    form.close();
}

void TestLogViews::channelsReachTheirViews()
{
    MainWindow form(std::make_shared<test::ScriptedPrompts>());
    form.logSink().write(LogChannel::General, LogKind::Error, QStringLiteral("ERROR x\r\n"), false);
    form.logSink().write(LogChannel::Replies, LogKind::Sent, QStringLiteral("getstatus;"), true);
    QCOMPARE(form.generalLogView()->toPlainText(), QStringLiteral("ERROR x\n"));
    QCOMPARE(form.generalLogView()->colourAt(0), LogColours::clRed);
    QCOMPARE(form.repliesLogView()->toPlainText(), QStringLiteral("getstatus;\n"));
    QCOMPARE(form.repliesLogView()->colourAt(0), LogColours::clGreen);
    QVERIFY(form.generalLogView()->isReadOnly());
    // The replies view can be edited, which the delete and paste steps of
    // editCommandsActOnTheView() depend on.
    QVERIFY(!form.repliesLogView()->isReadOnly());
    form.close();
}

void TestLogViews::editCommandsActOnTheView()
{
    MainWindow form(std::make_shared<test::ScriptedPrompts>());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.pageControl()->setCurrentIndex(1);
    form.logSink().write(LogChannel::Replies, LogKind::Sent, QStringLiteral("getstatus;"), true);
    RichLogView* setLog = form.repliesLogView();
    setLog->setFocus();
    QTRY_VERIFY(setLog->hasFocus());
    // Emptied so that text left from elsewhere cannot pass for the copy.
    QApplication::clipboard()->clear();
    form.findChild<QAction*>("EditSelectAll1")->trigger();
    QVERIFY(setLog->textCursor().hasSelection());
    form.findChild<QAction*>("EditCopy1")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("getstatus;\n"));
    // Delete removes the selection left by select all and must not touch the clipboard, since the
    // paste below brings the copied text back.
    form.findChild<QAction*>("EditDelete1")->trigger();
    QVERIFY(setLog->toPlainText().isEmpty());
    form.findChild<QAction*>("EditPaste1")->trigger();
    QCOMPARE(setLog->toPlainText(), QStringLiteral("getstatus;\n"));
    form.close();
}

QTEST_MAIN(TestLogViews)
#include "tst_logviews.moc"
