/*
 * Drives the application's main window through Qt Test against a simulated tracker, the way an
 * operator would: buttons clicked, text typed, dialogs answered. Each test builds a fresh harness,
 * starts the window, usually chooses a model and opens the port, then performs one operation. The
 * result is compared on up to three sides: the state of widgets and actions, the lines in the
 * replies log, and what the tracker received or holds. Bulk transfers are over by the time the
 * click returns, so checks on their running state sit in slots connected before the click. Lines
 * reaching the tracker after a single command may come later and are mostly waited for with QTRY
 * macros.
 */
#include "device/BulkTransfer.h"
#include "device/DeviceContext.h"
#include "device/SerialLink.h"
#include "document/CommandTable.h"
#include "document/ConfigDocument.h"
#include "document/DeviceCatalogue.h"
#include "settings/AppPaths.h"
#include "settings/CommandHistory.h"
#include "sim/VirtualTracker.h"
#include "support/ScriptedPrompts.h"
#include "support/TrackerWindow.h"
#include "support/VerifyOutcome.h"
#include "support/WindowWait.h"
#include "ui/dialogs/SettingsDialog.h"
#include "ui/editor/ParameterEditor.h"
#include "ui/mainwindow/DocumentSession.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/panels/QuickCommandPanel.h"
#include "ui/panels/RichLogView.h"
#include "ui/tree/ParameterTree.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>

using namespace zr;

namespace {

// Handed to the harness before the window is shown. The lines expected on the wire spell the same
// digits out as literals, so a change here must be repeated there.
constexpr char kPassword[] = "58203";

struct Echo
{
    QString text;
    LogColour colour;
};

} // namespace

// Qt Test runs the private slots as tests in the order declared, apart from init and cleanup,
// which surround each run, and the slots ending in _data, which supply rows to the slot of the
// same name. Helpers belong in the plain private section: a helper without parameters, such as
// openPort, would otherwise run as a test of its own.
class TestWindowDevice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void actionGroupsFollowThePort();
    void bulkReadFromTheWindow();
    void stopEndsTheRead();
    void bulkWriteFromTheWindow();
    void closingThePortStopsTheRead();
    void quickCommandSendsTwoGreenEchoes_data();
    void quickCommandSendsTwoGreenEchoes();
    void customCommandHistory();
    void identificationLoadsTheTemplate();
    void identificationReplacesAnEditedDocument_data();
    void identificationReplacesAnEditedDocument();
    void newPasswordIsUsedAtOnce();
    void readingOneNodeShowsItsValue();
    void closingTheWindowClosesThePortFirst();

private:
    void startWindow(const QString& model = QStringLiteral("Lumo"));
    void openPort();
    void chooseModel(int position);
    void click(const char* name);
    void type(const QString& text);
    QStringList setLogLines() const;
    QList<Echo> greenLines() const;
    // findChild returns null for a name that does not exist, and the callers dereference the
    // result at once, so the name must match an action's objectName exactly.
    QAction* action(const char* name) const { return m_window->form->findChild<QAction*>(QLatin1String(name)); }

    // Set from init to cleanup. Widget pointers taken from its form are valid only as long as that
    // form; customCommandHistory replaces the form midway and has to look its box up again.
    std::unique_ptr<test::TrackerWindow> m_window;
};

// Runs before every test function and again before each data row, so no row sees the window of the
// one before. The window is not started here: a test can still prepare the tracker's model or
// write the settings file before it calls startWindow.
void TestWindowDevice::init()
{
    m_window = std::make_unique<test::TrackerWindow>();
}

// Qt Test calls this after a failed test too, so the harness is gone before the next init builds
// another.
void TestWindowDevice::cleanup()
{
    m_window.reset();
}

// The model and password have to be in place before the window appears, hence prepare before show.
// No document is loaded at this point; that takes chooseModel or an identification.
void TestWindowDevice::startWindow(const QString& model)
{
    ZR_VERIFY_OK(m_window->prepare(model, QString::fromLatin1(kPassword)));
    ZR_VERIFY_OK(m_window->show());
}

void TestWindowDevice::openPort()
{
    ZR_VERIFY_OK(m_window->openPort());
}

void TestWindowDevice::chooseModel(int position)
{
    m_window->chooseModel(position);
}

void TestWindowDevice::click(const char* name)
{
    ZR_VERIFY_OK(m_window->click(name));
}

// Replaces the box's text by way of its line edit, with key events for the new text. An empty
// argument leaves the box empty, because the old text is deleted first and no key follows.
void TestWindowDevice::type(const QString& text)
{
    auto* box = m_window->form->findChild<QComboBox*>("cbCustomCommand");
    box->lineEdit()->selectAll();
    box->lineEdit()->del();
    QTest::keyClicks(box->lineEdit(), text);
}

// Empty lines are dropped, so last() is the last line with text. The list is empty for a cleared
// log, and last() must not be called on it then.
QStringList TestWindowDevice::setLogLines() const
{
    return m_window->form->repliesLogView()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Walks the plain text line by line and uses the offset of a line's first character to ask the
// view for its colour; the rest of the line is not examined. For "ab\n\ncd" the starts are 0, 3
// and 4: the line at 3 has end equal to start and is skipped, and the last one, having no newline,
// ends at the text's size, 6.
QList<Echo> TestWindowDevice::greenLines() const
{
    QList<Echo> result;
    const RichLogView* view = m_window->form->repliesLogView();
    const QString text = view->toPlainText();
    int start = 0;
    while (start < text.size()) {
        int end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        if (end > start && view->colourAt(start) == LogColours::clGreen)
            result.append(Echo{text.mid(start, end - start), LogColours::clGreen});
        start = end + 1;
    }
    return result;
}

void TestWindowDevice::actionGroupsFollowThePort()
{
    startWindow();
    const QStringList device = {"APortClose",  "AGetConfig",     "AGetConfigItem", "APutConfig", "APutConfigItem",
                                "AAutoConfig", "AAutoConfigDef", "AGetStatus",     "ASetDebug",  "ASendCustomCommand"};
    auto* ports = m_window->form->findChild<QComboBox*>("CBPorts");
    auto* baud = m_window->form->settingsDialog()->findChild<QComboBox*>("CBBaudrate");
    // The second round shows that closing restores everything a new opening needs, not just the
    // look of a closed port.
    for (int round = 0; round < 2; ++round) {
        openPort();
        QCOMPARE(setLogLines().last(), QStringLiteral("Порт открыт (115200)"));
        QVERIFY(!action("APortOpen")->isEnabled());
        for (const QString& name : device)
            QVERIFY2(action(name.toLatin1().constData())->isEnabled(), qPrintable(name));
        // Stop belongs to a running operation, not to the open port, so it stays disabled here
        // while the device actions are enabled.
        QVERIFY(!action("AStopOperation")->isEnabled());
        QVERIFY(!action("APortRefreshBtn")->isEnabled());
        QVERIFY(!ports->isEnabled());
        QVERIFY(!baud->isEnabled());

        click("BPortClose");
        QVERIFY(!m_window->form->serialLink().isConnected());
        QCOMPARE(setLogLines().last(), QStringLiteral("Порт закрыт"));
        QVERIFY(action("APortOpen")->isEnabled());
        for (const QString& name : device)
            QVERIFY2(!action(name.toLatin1().constData())->isEnabled(), qPrintable(name));
        QVERIFY(action("APortRefreshBtn")->isEnabled());
        QVERIFY(ports->isEnabled());
        QVERIFY(baud->isEnabled());
    }
}

void TestWindowDevice::bulkReadFromTheWindow()
{
    startWindow();
    chooseModel(3);
    QVERIFY(m_window->form->session().documentLoaded());
    m_window->tracker->varyValues();
    openPort();

    QStringList statuses;
    connect(&m_window->form->bulkTransfer(), &BulkTransfer::statusTextChanged, this,
            [&](const QString& text) { statuses.append(text); });
    // lineSent fires again and again during the read, and only the first one is examined. The flag
    // is set before the checks so that a failing one is not repeated for later lines; a failed
    // QVERIFY leaves the lambda, not the test. The check after the click proves that the slot ran
    // at all.
    bool checked = false;
    connect(&m_window->form->bulkTransfer(), &BulkTransfer::lineSent, this, [&]() {
        if (checked)
            return;
        checked = true;
        auto* bar = m_window->form->findChild<QProgressBar*>("PBRead");
        auto* button = m_window->form->findChild<QPushButton*>("BReadConfig");
        QVERIFY(bar->isVisible());
        QVERIFY(!button->isVisible());
        // The bar takes the button's place exactly, so nothing else in the window shifts when a
        // read starts.
        QCOMPARE(bar->geometry(), button->geometry());
        QCOMPARE(m_window->form->statusText(), QStringLiteral("Получаем настройки"));
        QVERIFY(action("AStopOperation")->isEnabled());
        QVERIFY(!action("AGetStatus")->isEnabled());
        QVERIFY(!action("ASendCustomCommand")->isEnabled());
        QVERIFY(!action("APutConfig")->isEnabled());
        QVERIFY(!m_window->form->findChild<QTreeView*>("TreeView1")->isEnabled());
        QVERIFY(!m_window->form->findChild<QWidget*>("BOpenXML")->isEnabled());
        QVERIFY(m_window->form->findChild<QWidget*>("BStopConfig")->isEnabled());
    });
    click("BReadConfig");
    QVERIFY(checked);

    // The slot was connected before the click, so the first collected text is the first one the
    // read itself announced.
    QCOMPARE(statuses.first(), QStringLiteral("Получаем настройки"));
    QVERIFY(statuses.contains(QStringLiteral("Чтение конфигурации - 1 %")));
    QVERIFY(statuses.contains(QStringLiteral("Чтение конфигурации - 100 %")));
    QCOMPARE(m_window->form->statusText(), QStringLiteral("Чтение конфигурации окончено"));
    QVERIFY(!m_window->form->findChild<QProgressBar*>("PBRead")->isVisible());
    QCOMPARE(m_window->form->findChild<QProgressBar*>("PBRead")->value(), 0);
    QVERIFY(m_window->form->findChild<QPushButton*>("BReadConfig")->isVisible());
    QVERIFY(!action("AStopOperation")->isEnabled());
    QVERIFY(action("AGetStatus")->isEnabled());
    QVERIFY(m_window->form->findChild<QTreeView*>("TreeView1")->isEnabled());

    // Every value arrived; the title shows the unsaved change.
    const QStringList lines = setLogLines();
    // Only the beginning is compared because the elapsed time that follows differs from run to
    // run.
    QVERIFY(lines.last().startsWith(QStringLiteral("Чтение конфигурации окончено. Затраченное время - ")));
    QVERIFY(!lines.contains(QStringLiteral("Были ошибки при чтении конфигурации")));
    for (const QString& id : m_window->tracker->ids()) {
        ConfigElement* element =
            ConfigDocument::findParamElement(m_window->form->context().document().rootElement(), id);
        QVERIFY(element);
        QCOMPARE(element->attribute(QStringLiteral("param_value")), m_window->tracker->value(id));
    }
    QVERIFY(m_window->form->windowTitle().endsWith(QLatin1Char('*')));
    // The views were trimmed as they filled.
    QVERIFY(m_window->form->generalLogView()->lineCount() <= 2001);
    QVERIFY(m_window->form->repliesLogView()->lineCount() <= 2001);
}

void TestWindowDevice::bulkWriteFromTheWindow()
{
    startWindow();
    chooseModel(3);
    // The tracker's values are varied after the template is loaded, so that the final comparison
    // depends on the write having replaced them.
    m_window->tracker->varyValues();
    openPort();
    bool checked = false;
    connect(&m_window->form->bulkTransfer(), &BulkTransfer::lineSent, this, [&]() {
        if (checked)
            return;
        checked = true;
        auto* bar = m_window->form->findChild<QProgressBar*>("PBSend");
        auto* button = m_window->form->findChild<QPushButton*>("BSendConfig");
        QVERIFY(bar->isVisible());
        QVERIFY(!button->isVisible());
        QCOMPARE(bar->geometry(), button->geometry());
        // Only the button of the running direction gives way to its bar; the read button stays
        // visible while its action is disabled.
        QVERIFY(m_window->form->findChild<QPushButton*>("BReadConfig")->isVisible());
        QVERIFY(!action("AGetConfig")->isEnabled());
        QVERIFY(action("AStopOperation")->isEnabled());
    });
    QStringList statuses;
    connect(&m_window->form->bulkTransfer(), &BulkTransfer::statusTextChanged, this,
            [&](const QString& text) { statuses.append(text); });
    click("BSendConfig");
    QVERIFY(checked);
    QVERIFY(statuses.contains(QStringLiteral("Запись конфигурации - 100 %")));
    QCOMPARE(m_window->form->statusText(), QStringLiteral("Запись конфигурации окончена"));
    QVERIFY(!m_window->form->findChild<QProgressBar*>("PBSend")->isVisible());
    QVERIFY(m_window->form->findChild<QPushButton*>("BSendConfig")->isVisible());
    QVERIFY(action("AGetStatus")->isEnabled());
    // The device now holds the document's values.
    for (const QString& id : m_window->tracker->ids()) {
        ConfigElement* element =
            ConfigDocument::findParamElement(m_window->form->context().document().rootElement(), id);
        QCOMPARE(m_window->tracker->value(id), element->attribute(QStringLiteral("param_value")));
    }
}

void TestWindowDevice::stopEndsTheRead()
{
    startWindow();
    chooseModel(3);
    m_window->tracker->varyValues();
    openPort();
    // A slow device: the third line is still unanswered when Stop arrives.
    m_window->tracker->setReplyLatencyMs(50);
    // Stop is clicked from inside the signal for the third line, while the read is still on the
    // stack. The count must still be 3 after the read has returned, which proves that no line was
    // sent after Stop.
    int lines = 0;
    connect(&m_window->form->bulkTransfer(), &BulkTransfer::lineSent, this, [&]() {
        if (++lines == 3)
            click("BStopConfig");
    });
    click("BReadConfig");
    QCOMPARE(lines, 3);
    // The log says the read ended; the status bar, that it did not read everything.
    QVERIFY2(m_window->form->statusText().startsWith(QStringLiteral("Чтение остановлено: ")),
             qPrintable(m_window->form->statusText()));
    const QStringList log = setLogLines();
    QVERIFY(std::any_of(log.cbegin(), log.cend(),
                        [](const QString& l) { return l.startsWith(QStringLiteral("Чтение конфигурации окончено")); }));
    QVERIFY(log.contains(QStringLiteral("Были ошибки при чтении конфигурации")));
    // Ids never sent keep their values and are not reported.
    const QString lastId = m_window->tracker->ids().last();
    QVERIFY(!m_window->form->repliesLogView()->toPlainText().contains(QStringLiteral("Ошибка получения параметра ") +
                                                                      lastId));
    ConfigElement* last = ConfigDocument::findParamElement(m_window->form->context().document().rootElement(), lastId);
    // This holds only because varyValues gave the tracker another value for this id; without it
    // the template's value could equal the device's and the check would prove nothing.
    QVERIFY(last->attribute(QStringLiteral("param_value")) != m_window->tracker->value(lastId));
    QVERIFY(m_window->form->serialLink().isConnected());
    QVERIFY(action("AGetConfig")->isEnabled());
    QVERIFY(!action("AStopOperation")->isEnabled());
}

void TestWindowDevice::closingThePortStopsTheRead()
{
    startWindow();
    chooseModel(3);
    openPort();
    m_window->tracker->setReplyLatencyMs(50);
    int lines = 0;
    connect(&m_window->form->bulkTransfer(), &BulkTransfer::lineSent, this, [&]() {
        // The port is closed from within the read's own signal, so the transfer has to notice the
        // lost link when control returns to it and send no further line.
        if (++lines == 2)
            click("BPortClose");
    });
    click("BReadConfig");
    QCOMPARE(lines, 2);
    QVERIFY(!m_window->form->serialLink().isConnected());
    const QStringList log = setLogLines();
    const int closed = log.indexOf(QStringLiteral("Порт закрыт"));
    // Keeps the index of the last matching line, or -1 if there is none. As the closing line is
    // checked to exist first, ended > closed proves both that the read reported its end and that
    // it did so after the port had closed.
    int ended = -1;
    for (int i = 0; i < log.size(); ++i) {
        if (log[i].startsWith(QStringLiteral("Чтение конфигурации окончено")))
            ended = i;
    }
    QVERIFY(closed >= 0);
    QVERIFY(ended > closed);
    // The read leaves its actions enabled whatever the port's state; a new read then stops at once.
    QVERIFY(action("APortOpen")->isEnabled());
    QVERIFY(action("AGetConfig")->isEnabled());
    QVERIFY(!action("AStopOperation")->isEnabled());
    QVERIFY(!m_window->form->findChild<QProgressBar*>("PBRead")->isVisible());
    action("AGetConfig")->trigger();
    QCOMPARE(setLogLines().last(), QStringLiteral("Откройте порт!!!"));
}

void TestWindowDevice::quickCommandSendsTwoGreenEchoes_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("command");
    // One row for each entry of the command table, named after its action, so an entry added to
    // the table is tested without a change here.
    for (const QuickCommand& row : CommandTable::rows())
        QTest::newRow(qPrintable(row.action)) << QuickCommandPanel::buttonName(row.action) << row.command;
}

void TestWindowDevice::quickCommandSendsTwoGreenEchoes()
{
    QFETCH(QString, button);
    QFETCH(QString, command);
    // The commands go out at the click; the question before those that cannot be undone is
    // turned off here (see tst_windowreports).
    const QString settingsPath = AppPaths::settingsFilePath();
    // QFile creates the file but not its directories, so the path is made first. All of this comes
    // before startWindow, so that the window finds the setting when it starts.
    QVERIFY(QDir().mkpath(QFileInfo(settingsPath).absolutePath()));
    QFile settings(settingsPath);
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[Settings]\r\nConfirmRiskyCommands=0\r\n");
    settings.close();
    startWindow();
    openPort();
    // Opening the port leaves lines of its own in the log. Clearing both sides afterwards means
    // that the counts below belong to this one click.
    m_window->form->repliesLogView()->clear();
    m_window->tracker->clearReceivedLines();
    click(button.toLatin1().constData());
    QTRY_COMPARE(m_window->tracker->receivedLines().size(), 2);
    QCOMPARE(m_window->tracker->receivedLines(), (QStringList{QStringLiteral("TPASS: 58203;"), command}));
    const QList<Echo> echoes = greenLines();
    QCOMPARE(echoes.size(), 2);
    // The password goes out in clear on the wire and is masked in the log; the two comparisons
    // together hold both sides of that rule.
    QCOMPARE(echoes[0].text, QStringLiteral("TPASS: ********;"));
    QCOMPARE(echoes[1].text, command);
    // Only the first two lines are compared, since the device's replies may follow the echoes.
    QCOMPARE(setLogLines().mid(0, 2), (QStringList{QStringLiteral("TPASS: ********;"), command}));
}

void TestWindowDevice::customCommandHistory()
{
    startWindow();
    openPort();
    auto* box = m_window->form->findChild<QComboBox*>("cbCustomCommand");
    // Captures the variable box by reference, not the pointer's present value: box is pointed at
    // the new window's widget near the end, and items() must then read that one.
    auto items = [&box]() {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list.append(box->itemText(i));
        return list;
    };

    // An empty box sends nothing, not even the password.
    m_window->tracker->clearReceivedLines();
    type(QString());
    click("bSendCommand");
    QCOMPARE(items(), QStringList());

    type(QStringLiteral("getver"));
    click("bSendCommand");
    // The received lines were last cleared before the click on the empty box, so this exact match
    // also proves that the earlier click sent nothing. The typed text has no semicolon; the window
    // adds it.
    QTRY_COMPARE(m_window->tracker->receivedLines(), (QStringList{"TPASS: 58203;", "getver;"}));
    QCOMPARE(items(), QStringList{"getver"});
    QCOMPARE(box->currentText(), QStringLiteral("getver"));

    // Equal without regard to case: the history does not change.
    type(QStringLiteral("GETVER"));
    click("bSendCommand");
    QCOMPARE(items(), QStringList{"getver"});
    // Nothing was cleared since the first getver, so 4 is two lines for each of the two commands:
    // the repeated one is still sent although the history ignores it.
    QTRY_COMPARE(m_window->tracker->receivedLines().size(), 4);

    // A typed ";" stays: two semicolons on the wire.
    m_window->tracker->clearReceivedLines();
    type(QStringLiteral("getver;"));
    click("bSendCommand");
    QTRY_COMPARE(m_window->tracker->receivedLines(), (QStringList{"TPASS: 58203;", "getver;;"}));

    // Newest first. The text with its semicolon counts as a different entry from the one without.
    QStringList expected = {"getver;", "getver"};
    QCOMPARE(items(), expected);
    // A command holding the password is sent, but neither enters the list nor stays in the box.
    m_window->tracker->clearReceivedLines();
    type(QStringLiteral("TPASS: 58203"));
    click("bSendCommand");
    QTRY_COMPARE(m_window->tracker->receivedLines().size(), 2);
    QCOMPARE(items(), expected);
    QCOMPARE(box->currentText(), QString());
    // Looks inside every stored item, so the password would be found as part of a longer command
    // too.
    QVERIFY(!m_window->form->commandHistory().items().join(QLatin1Char('|')).contains(QLatin1String("58203")));
    for (int i = 0; i < 9; ++i) {
        const QString text = QStringLiteral("cmd%1").arg(i);
        type(text);
        click("bSendCommand");
        expected.prepend(text);
    }
    // The history holds ten entries. Two were there and nine were added, which makes eleven: cmd8
    // down to cmd0, "getver;" and "getver", of which the oldest, "getver", drops out.
    while (expected.size() > 10)
        expected.removeLast();
    QCOMPARE(items(), expected);

    // Picking the third item moves it to the top and into the text; nothing is sent.
    QTRY_VERIFY(m_window->tracker->receivedLines().size() >= 20);
    m_window->tracker->clearReceivedLines();
    const QString third = expected[2];
    box->setCurrentIndex(2);
    // Setting the index from code does not emit activated, which Qt reserves for a choice by the
    // user, so the signal is emitted by hand. The third item is cmd6, and the list then begins
    // cmd6, cmd8, cmd7.
    Q_EMIT box->activated(2);
    expected.removeAt(2);
    expected.prepend(third);
    QCOMPARE(items(), expected);
    QCOMPARE(box->currentText(), third);
    QCOMPARE(m_window->form->commandHistory().items(), expected);

    // Ctrl+V pastes the clipboard's text into the box.
    type(QStringLiteral("get"));
    QApplication::clipboard()->setText(QStringLiteral("status"));
    QTest::keyClick(box->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->currentText(), QStringLiteral("getstatus"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QCOMPARE(m_window->tracker->receivedLines(), QStringList());
    // Enter on the text of a history item picks nothing either.
    type(expected[3]);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    // The text typed was the fourth item, cmd5. An editable combo box can treat Enter on a
    // matching text as a choice, and cmd5 would then have moved to the top.
    QCOMPARE(items(), expected);
    type(QStringLiteral("get"));
    QTest::keyClick(box->lineEdit(), Qt::Key_V, Qt::ControlModifier);

    // The history survives a restart as SendStr0..9.
    m_window->form->close();
    // The new window is constructed before the assignment destroys the old one, so what it
    // restores must have been saved by the time close() returned. The old box pointer is dangling
    // after this line.
    m_window->form = std::make_unique<MainWindow>(m_window->prompts);
    box = m_window->form->findChild<QComboBox*>("cbCustomCommand");
    QCOMPARE(items(), expected);
    QCOMPARE(box->currentText(), QStringLiteral("getstatus"));
}

void TestWindowDevice::identificationLoadsTheTemplate()
{
    startWindow(QStringLiteral("Lumo"));
    m_window->tracker->setImei(QStringLiteral("358480081234567"));
    openPort();
    QVERIFY(!m_window->form->session().documentLoaded());
    click("DAutoDef");
    QTRY_COMPARE(m_window->form->findChild<QLineEdit*>("EIMEI")->text(), QStringLiteral("358480081234567"));
    QTRY_VERIFY(!m_window->form->findChild<QLineEdit*>("EFW")->text().isEmpty());
    QCOMPARE(m_window->form->findChild<QComboBox*>("CBTrassType")->currentText(), QStringLiteral("Lumo"));
    QVERIFY(m_window->form->session().documentLoaded());
    // The title has to end with the document's name, so the star of an unsaved change must not
    // follow a freshly loaded template.
    QVERIFY(m_window->form->windowTitle().endsWith(QStringLiteral(" -  ") + m_window->form->session().documentName()));
    QVERIFY(m_window->form->treeView()->model()->rowCount() > 0);
}

void TestWindowDevice::identificationReplacesAnEditedDocument_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("cancelled");
    // The tracker is a ZR720 in every row; the number is the model chosen in the window
    // beforehand. The cancelled row picks the other model so that an unchanged selection can be
    // told from an identified one.
    QTest::newRow("same model again") << int(DeviceCatalogue::kZR720) << false;
    QTest::newRow("another model") << int(DeviceCatalogue::kZR740) << false;
    QTest::newRow("cancelled") << int(DeviceCatalogue::kZR740) << true;
}

// AutoDef over a modified document and an unapplied edit asks first, as Open and close do. Told
// to discard them, the identified model's template replaces them; cancelled, nothing is sent.
void TestWindowDevice::identificationReplacesAnEditedDocument()
{
    QFETCH(int, selected);
    QFETCH(bool, cancelled);
    startWindow(QStringLiteral("ZR720"));
    openPort();
    chooseModel(selected);
    ConfigElement* root = m_window->form->context().document().rootElement();
    QStringList ids;
    ConfigDocument::collectParams(root, ids);
    // The collected entries have the form id=value, and the part before the first "=" is the id.
    // The value "read" written next is a marker: if "=read" turns up among the entries after
    // identification, the old document survived.
    const QString id = ids.first().section(QLatin1Char('='), 0, 0);
    ConfigDocument::findParamElement(root, id)->setAttribute(QStringLiteral("param_value"), QStringLiteral("read"));
    m_window->form->context().setDocumentModified(true);
    m_window->form->pageControl()->setCurrentIndex(2);
    ParameterTree* tree = m_window->form->treeView();
    QTRY_VERIFY(tree->isVisible());
    // Clicks the second top-level row, not the first, so that the final check of the selection can
    // see it return to the first node. The tree must be visible by now, or the rectangle of the
    // row would be no place to click.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(tree->model()->index(1, 0)).center());
    QTest::keyClicks(m_window->form->findChild<QLineEdit*>("EBParName"), QStringLiteral("x"));
    QVERIFY(m_window->form->session().editPending());

    m_window->tracker->clearReceivedLines();
    // The answer is queued before the click because the question is asked while the click is being
    // handled. One question has to cover both the modified document and the pending edit.
    m_window->prompts->answers.enqueue(cancelled ? OperatorPrompts::Answer::Cancel : OperatorPrompts::Answer::No);
    click("DAutoDef");
    QCOMPARE(m_window->prompts->questions.size(), 1);
    if (cancelled) {
        QVERIFY(m_window->tracker->receivedLines().isEmpty());
        QVERIFY(m_window->form->context().documentModified());
        QVERIFY(m_window->form->session().editPending());
        QCOMPARE(m_window->form->deviceTypeBox()->currentIndex(), selected);
        QCOMPARE(ConfigDocument::findParamElement(m_window->form->context().document().rootElement(), id)
                     ->attribute(QStringLiteral("param_value")),
                 QStringLiteral("read"));
        return;
    }
    // The loader runs as the version reply is taken, which also fills the firmware field.
    QTRY_VERIFY(!m_window->form->findChild<QLineEdit*>("EFW")->text().isEmpty());
    const QString expected = DeviceCatalogue::model(DeviceCatalogue::kZR720)->defaultDocumentName;
    QCOMPARE(m_window->form->session().documentName(), expected);
    // Still one question: loading the template must not ask again about changes already given up.
    QCOMPARE(m_window->prompts->questions.size(), 1);
    QCOMPARE(m_window->form->deviceTypeBox()->currentIndex(), int(DeviceCatalogue::kZR720));
    QVERIFY(!m_window->form->context().documentModified());
    QVERIFY(!m_window->form->session().editPending());
    QStringList fresh;
    // The root is fetched again, as the earlier pointer was taken from the document that has since
    // been replaced.
    ConfigDocument::collectParams(m_window->form->context().document().rootElement(), fresh);
    QVERIFY(!fresh.join(QLatin1Char('|')).contains(QLatin1String("=read")));
    QCOMPARE(tree->selectedNode(), tree->firstTopLevelNode());
}

void TestWindowDevice::newPasswordIsUsedAtOnce()
{
    startWindow();
    openPort();
    CommunicationSettings values = m_window->form->communication();
    values.DevPass = QStringLiteral("4711");
    // Queued before openSettings because that call does not return until the dialog is closed; the
    // timer fires in the dialog's event loop, fills in the field and presses OK. With the form as
    // context, the callback is dropped if the form is destroyed first.
    QTimer::singleShot(0, m_window->form.get(), [this]() {
        SettingsDialog* dialog = m_window->form->settingsDialog();
        QTRY_VERIFY(dialog->isVisible());
        dialog->findChild<QLineEdit*>("EDevPass")->setText(QStringLiteral("4711"));
        QTest::mouseClick(dialog->findChild<QPushButton*>("BOK"), Qt::LeftButton);
    });
    m_window->form->openSettings();
    m_window->tracker->clearReceivedLines();
    m_window->form->repliesLogView()->clear();
    click("BGetGPS");
    // The port stayed open across the change, so the new password must be taken up without
    // reconnecting.
    QTRY_COMPARE(m_window->tracker->receivedLines(), (QStringList{"TPASS: 4711;", "getgps;"}));
    QCOMPARE(greenLines().first().text, QStringLiteral("TPASS: ********;"));
}

void TestWindowDevice::readingOneNodeShowsItsValue()
{
    startWindow();
    chooseModel(3);
    openPort();
    const QString id = m_window->tracker->ids().at(1);
    // Set after the template is loaded, so the value can reach the document only through the read
    // below.
    m_window->tracker->setValue(id, QStringLiteral("4242"));
    ParameterTree* tree = m_window->form->treeView();
    QModelIndex node;
    // Depth-first search that selects each node it visits, because the element is available only
    // through the tree's selection. The node.isValid() test in the loop condition ends the loops
    // at every depth once a match is found. It is a std::function so that the lambda can call
    // itself.
    std::function<void(const QModelIndex&)> find = [&](const QModelIndex& parent) {
        for (int row = 0; row < tree->model()->rowCount(parent) && !node.isValid(); ++row) {
            const QModelIndex child = tree->model()->index(row, 0, parent);
            tree->setCurrentIndex(child);
            ConfigElement* element = tree->selectedElement();
            if (element && element->attribute(QStringLiteral("param_num")).toUpper() == id)
                node = child;
            else
                find(child);
        }
    };
    find(QModelIndex());
    QVERIFY(node.isValid());
    tree->setCurrentIndex(node);
    m_window->tracker->clearReceivedLines();
    test::actAndSettle(*m_window->form, [this] { action("AGetConfigItem")->trigger(); });
    QCOMPARE(m_window->tracker->receivedLines(),
             (QStringList{"TPASS: 58203;", QStringLiteral("getparam %1;").arg(id)}));
    QCOMPARE(tree->selectedElement()->attribute(QStringLiteral("param_value")), QStringLiteral("4242"));
    bool shown = false;
    // Any line edit in the panel will do, so the check does not depend on which field the editor
    // uses for this kind of parameter.
    for (QLineEdit* edit : m_window->form->editorPanel()->findChildren<QLineEdit*>())
        shown = shown || edit->text() == QLatin1String("4242");
    QVERIFY2(shown, "the editor shows the value just read");
}

void TestWindowDevice::closingTheWindowClosesThePortFirst()
{
    startWindow();
    openPort();
    m_window->form->close();
    QVERIFY(!m_window->form->serialLink().isConnected());
    // The log can still be read because close() does not destroy the form; the harness keeps it
    // until cleanup.
    QCOMPARE(setLogLines().last(), QStringLiteral("Порт закрыт"));
}

// Supplies main() with the application object and runs the slots. The moc output is included after
// it because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestWindowDevice)
#include "tst_windowdevice.moc"
