// The window says what happened where the operator looks: a read that was stopped or lost its
// tracker does not look finished, and the parameters it left holding a substitute are marked.

#include "device/BulkTransfer.h"
#include "device/DeviceContext.h"
#include "device/SerialLink.h"
#include "document/ConfigDocument.h"
#include "settings/AppPaths.h"
#include "support/TrackerWindow.h"
#include "support/VerifyOutcome.h"
#include "support/WindowWait.h"
#include "ui/dialogs/SettingsDialog.h"
#include "ui/mainwindow/DocumentSession.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/SafeWriter.h"
#include "ui/panels/RichLogView.h"
#include "ui/tree/ParameterFilter.h"
#include "ui/tree/ParameterTree.h"
#include "ui/tree/ParameterTreeModel.h"
#include "ui/tree/TreePane.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zr;

namespace {

// Drives the main window against a tracker that can be slowed, unplugged or told to refuse values,
// then compares the status bar, reply log, parameter filter and recorded prompts with what
// happened on the line. startWindow() brings up a connected window; the tests about a dead port
// and a wrong password do those steps themselves, because one of them has to go differently. Bulk
// operations are cut by counting lineSent signals, and their results are taken from finished, so
// both are connected before the click that starts the operation. Scripted answers and save paths
// are likewise queued before the click that needs them.
constexpr char kPassword[] = "58203";
// Attribute holding a parameter's id. An IO block has none of its own and is recognised by its
// element name instead.
const QString kNum = QStringLiteral("param_num");

// Walks the tree with an explicit stack and returns column 0 of each node; the invisible root is a
// starting point only and is not in the result. Siblings are appended last row first: three top
// rows come out as 2, 1, 0, followed by the children of row 0. Callers may search or count, but
// must not take this for the order on screen.
QList<QModelIndex> allNodes(const ParameterTreeModel& model)
{
    QList<QModelIndex> result;
    QList<QModelIndex> stack{QModelIndex()};
    while (!stack.isEmpty()) {
        const QModelIndex parent = stack.takeLast();
        for (int row = model.rowCount(parent) - 1; row >= 0; --row) {
            const QModelIndex index = model.index(row, 0, parent);
            result << index;
            stack << index;
        }
    }
    return result;
}

// The ids a node edits: its own, or its members' for an IO block.
QStringList idsOf(const ConfigElement& element)
{
    // Ids are upper-cased here and later compared case-sensitively, so the ids looked up must be
    // upper case too. An element that has no number and is not an IO block gives an empty list and
    // matches nothing.
    QStringList ids;
    if (element.hasAttribute(kNum))
        ids << element.attribute(kNum).toUpper();
    else if (element.name() == QLatin1String("IO"))
        for (const auto& member : element.children())
            ids << member->attribute(kNum).toUpper();
    return ids;
}

} // namespace

class TestWindowReports final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void interruptedReadSaysSoAndMarksTheRest_data();
    void interruptedReadSaysSoAndMarksTheRest();
    void interruptedWriteSaysSo_data();
    void interruptedWriteSaysSo();
    void saveSaysWhere();
    void portThatWillNotOpenIsNamed();
    void wrongPasswordIsSaid();
    void refusedValueIsSaid();
    void riskyCommandsAskFirst_data();
    void riskyCommandsAskFirst();
    void confirmationCanBeTurnedOff();

private:
    void startWindow();
    void click(const char* name);
    QModelIndex nodeHolding(const QString& id) const;
    int nodesHoldingAnyOf(const QSet<QString>& ids) const;

    // Replaced before each test function and each data row, so latency, refused ids and queued
    // answers set by one do not reach the next.
    std::unique_ptr<test::TrackerWindow> m_window;
};

void TestWindowReports::init()
{
    m_window = std::make_unique<test::TrackerWindow>();
}

void TestWindowReports::cleanup()
{
    m_window.reset();
}

// The order matters: the window is prepared before it is shown, and the model is chosen before the
// port is opened. Tests that slow the tracker do so after this returns, so the delay does not
// touch the connecting steps.
void TestWindowReports::startWindow()
{
    ZR_VERIFY_OK(m_window->prepare(QStringLiteral("Lumo"), QString::fromLatin1(kPassword)));
    ZR_VERIFY_OK(m_window->show());
    m_window->chooseModel(3);
    ZR_VERIFY_OK(m_window->openPort());
}

// Finds the button by object name and insists that it is visible and enabled, since a mouse click
// on a disabled one would do nothing and the test would fail later for an unclear reason.
void TestWindowReports::click(const char* name)
{
    auto* button = m_window->form->findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(button, name);
    QVERIFY2(button->isEnabled() && button->isVisible(), name);
    test::actAndSettle(*m_window->form, [button] { QTest::mouseClick(button, Qt::LeftButton); });
}

// Returns the first match in the order of allNodes(), which may be an IO block holding the id
// among its members, or an invalid index when no node holds it.
QModelIndex TestWindowReports::nodeHolding(const QString& id) const
{
    const ParameterTreeModel& model = *m_window->form->treeView()->treeModel();
    for (const QModelIndex& index : allNodes(model))
        if (idsOf(*model.nodeData(index)->element).contains(id))
            return index;
    return {};
}

// Counts nodes, not ids, to be comparable with the filter's match count: an IO block with two of
// the ids among its members adds one.
int TestWindowReports::nodesHoldingAnyOf(const QSet<QString>& ids) const
{
    const ParameterTreeModel& model = *m_window->form->treeView()->treeModel();
    int count = 0;
    for (const QModelIndex& index : allNodes(model)) {
        const QStringList held = idsOf(*model.nodeData(index)->element);
        if (std::any_of(held.cbegin(), held.cend(), [&ids](const QString& id) { return ids.contains(id); }))
            ++count;
    }
    return count;
}

void TestWindowReports::interruptedReadSaysSoAndMarksTheRest_data()
{
    // The expected text keeps its %1 and %2; the test fills them from the outcome, because how
    // many values were answered before the cut is known only after the run.
    QTest::addColumn<bool>("unplug");
    QTest::addColumn<QString>("said");
    QTest::newRow("stopped") << false << QStringLiteral("Чтение остановлено: %1 из %2");
    QTest::newRow("tracker pulled") << true << QStringLiteral("Связь потеряна: прочитано %1 из %2");
}

void TestWindowReports::interruptedReadSaysSoAndMarksTheRest()
{
    QFETCH(bool, unplug);
    QFETCH(QString, said);
    startWindow();
    MainWindow& form = *m_window->form;
    m_window->tracker->varyValues();
    // A slow device: the third line is still unanswered when the read is cut.
    m_window->tracker->setReplyLatencyMs(50);
    int lines = 0;
    // Acts on the third line alone. The counter is never reset, so the full read at the end of the
    // test, which starts with it already past 3, is not cut.
    connect(&form.bulkTransfer(), &BulkTransfer::lineSent, this, [&] {
        if (++lines != 3)
            return;
        if (unplug)
            m_window->tracker->unplug();
        else
            click("BStopConfig");
    });
    BulkTransfer::Outcome outcome;
    connect(&form.bulkTransfer(), &BulkTransfer::finished, this,
            [&outcome](const BulkTransfer::Outcome& o) { outcome = o; });
    click("BReadConfig");
    QVERIFY(test::waitUntilIdle(form));
    QVERIFY(outcome.stopped);
    QVERIFY(!outcome.failedIds.isEmpty());
    // The status bar must agree with the transfer's own figures: 2 answered out of 300 has to read
    // as "2 из 300" after the words for the cause.
    QCOMPARE(form.statusText(), said.arg(outcome.answered()).arg(outcome.total));
    // The log keeps its lines and the substitutes.
    const QString log = form.repliesLogView()->toPlainText();
    QVERIFY(log.contains(QStringLiteral("Чтение конфигурации окончено")));
    QVERIFY(log.contains(QStringLiteral("Ошибка получения параметра ") + outcome.failedIds.first()));

    // "Only not read" shows the parameters holding a substitute, and only them.
    const QSet<QString> failed(outcome.failedIds.cbegin(), outcome.failedIds.cend());
    auto* onlyUnread = form.findChild<QCheckBox*>(QStringLiteral("CBOnlyUnread"));
    QVERIFY(onlyUnread);
    // Index 2 is the configuration page, where the tree is.
    form.pageControl()->setCurrentIndex(2);
    onlyUnread->click();
    ParameterFilter& filter = form.treePane()->filter();
    QCOMPARE(filter.matchCount(), nodesHoldingAnyOf(failed));

    // Edited and applied, a parameter is no longer marked.
    QString edited;
    // Takes a failed id whose node carries its own number. IO blocks are passed over, since the
    // edit below types one value for one parameter.
    for (const QString& id : outcome.failedIds) {
        const QModelIndex index = nodeHolding(id);
        if (index.isValid() && form.treeView()->treeModel()->nodeData(index)->element->hasAttribute(kNum)) {
            edited = id;
            form.treeView()->setCurrentIndex(index);
            break;
        }
    }
    QVERIFY(!edited.isEmpty());
    auto* field = form.findChild<QLineEdit*>(QStringLiteral("EBParValue"));
    QVERIFY(field && field->isEnabled());
    // Selected first so that the typed value replaces the substitute instead of being added to it.
    field->selectAll();
    QTest::keyClicks(field, m_window->tracker->value(edited));
    QTest::mouseClick(form.findChild<QAbstractButton*>(QStringLiteral("BApplyChanges")), Qt::LeftButton);
    QVERIFY(!form.session().editPending());
    // The edited id is still in failed, so the node count on the right is unchanged and the
    // subtraction stands for the one node that lost its mark: 40 nodes held, 39 matches.
    QCOMPARE(filter.matchCount(), nodesHoldingAnyOf(failed) - 1);
    // With the tracker unplugged there is nothing to read again from.
    if (unplug)
        return;

    // Read again in full: nothing is left unread, and the read says it ended.
    m_window->tracker->setReplyLatencyMs(0);
    click("BReadConfig");
    QCOMPARE(form.statusText(), QStringLiteral("Чтение конфигурации окончено"));
    QCOMPARE(filter.matchCount(), 0);
}

// Each action replaces the last message: a save after a read says where the file went.
void TestWindowReports::saveSaysWhere()
{
    startWindow();
    // The read leaves its own message in the status bar, which gives the save something to
    // replace.
    click("BReadConfig");
    QCOMPARE(m_window->form->statusText(), QStringLiteral("Чтение конфигурации окончено"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("unit.cflumo"));
    m_window->prompts->savePaths.enqueue(path);
    click("BSaveXML");
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(m_window->form->statusText(), QStringLiteral("Сохранено: %1").arg(QDir::toNativeSeparators(path)));
}

// startWindow() is not used because it requires the port to open. Here the tracker is unplugged
// between showing the window and pressing the button.
void TestWindowReports::portThatWillNotOpenIsNamed()
{
    ZR_VERIFY_OK(m_window->prepare(QStringLiteral("Lumo"), QString::fromLatin1(kPassword)));
    ZR_VERIFY_OK(m_window->show());
    const QString port = m_window->tracker->portPath();
    m_window->tracker->unplug();
    click("BPortOpen");
    QVERIFY(!m_window->form->serialLink().isConnected());
    QCOMPARE(m_window->prompts->warnings.size(), 1);
    QCOMPARE(m_window->form->statusText(),
             QStringLiteral("Порт %1 не открылся: проверьте, что адаптер подключён и порт не занят другой программой")
                 .arg(port));
}

// Prepares with a password other than kPassword. Opening the port is still expected to succeed;
// the trouble shows only when the read gets no answers, and the same sentence must then appear in
// both the log and the status bar.
void TestWindowReports::wrongPasswordIsSaid()
{
    ZR_VERIFY_OK(m_window->prepare(QStringLiteral("Lumo"), QStringLiteral("11111")));
    ZR_VERIFY_OK(m_window->show());
    m_window->chooseModel(3);
    ZR_VERIFY_OK(m_window->openPort());
    click("BReadConfig");
    const QString said = QStringLiteral("Устройство не отвечает на пароль и запросы: проверьте пароль, скорость порта, "
                                        "кабель и выбранный порт");
    QVERIFY(m_window->form->repliesLogView()->toPlainText().contains(said));
    QCOMPARE(m_window->form->statusText(), said);
}

void TestWindowReports::interruptedWriteSaysSo_data()
{
    QTest::addColumn<bool>("unplug");
    QTest::addColumn<bool>("inReadBack");
    QTest::addColumn<QString>("said");
    QTest::newRow("stopped") << false << false << QStringLiteral("Запись остановлена: %1 из %2");
    QTest::newRow("tracker pulled") << true << false << QStringLiteral("Связь потеряна: записано %1 из %2");
    // This text has no place markers, so the arg() calls in the test leave it as it is. A cut
    // read-back does not reduce what was written, hence no figures.
    QTest::newRow("read-back stopped") << false << true
                                       << QStringLiteral("Запись окончена, проверка записи остановлена");
    QTest::newRow("tracker pulled in the read-back")
        << true << true << QStringLiteral("Связь потеряна: записано %1 из %2");
}

// A write cut part way does not say it is over: the status bar says what ended it and how many
// values the device confirmed. The log keeps its end line.
void TestWindowReports::interruptedWriteSaysSo()
{
    QFETCH(bool, unplug);
    QFETCH(bool, inReadBack);
    QFETCH(QString, said);
    startWindow();
    MainWindow& form = *m_window->form;
    // The first flag makes a read-back follow the write, which is why two operations are expected
    // below.
    if (inReadBack)
        form.safeWriter().setSettings({true, false, QString(), 0});
    // The write is the first bulk operation, the read-back the second; the one to be cut is slow.
    if (!inReadBack)
        m_window->tracker->setReplyLatencyMs(50);
    BulkTransfer::Outcome write;
    int operations = 0;
    int lines = 0;
    // Keeps the outcome of the write alone, as the message reports written values even when the
    // read-back is what was cut. Raising the latency here slows the read-back but not the write,
    // and clearing lines lets the read-back be counted from its own start.
    connect(&form.bulkTransfer(), &BulkTransfer::finished, this, [&](const BulkTransfer::Outcome& o) {
        if (++operations == 1)
            write = o;
        if (inReadBack)
            m_window->tracker->setReplyLatencyMs(50);
        lines = 0;
    });
    connect(&form.bulkTransfer(), &BulkTransfer::lineSent, this, [&] {
        // operations counts finished transfers: 0 during the write, 1 during the read-back. In a
        // read-back row the write's third line is therefore let through, and the third line
        // counted after the reset makes the cut. The increment stands first so that it runs for
        // each line sent.
        if (++lines != 3 || operations != (inReadBack ? 1 : 0))
            return;
        if (unplug)
            m_window->tracker->unplug();
        else
            click("BStopConfig");
    });
    click("BSendConfig");
    QVERIFY(test::waitUntilIdle(form));
    // A write that was cut is not followed by a read-back, so it stays at one operation.
    QCOMPARE(operations, inReadBack ? 2 : 1);
    QCOMPARE(write.stopped, !inReadBack);
    // In the read-back rows the write itself was whole, so answered() is not below total and the
    // comparison gives false.
    QCOMPARE(write.answered() < write.total, !inReadBack);
    QCOMPARE(form.statusText(), said.arg(write.answered()).arg(write.total));
    QVERIFY(form.repliesLogView()->toPlainText().contains(QStringLiteral("Запись конфигурации окончена")));
    if (unplug)
        return;

    // Written again in full, the write says it ended.
    form.safeWriter().setSettings({false, false, QString(), 0});
    m_window->tracker->setReplyLatencyMs(0);
    // The handlers above are still connected but cut nothing: operations is by now 1 after a
    // stopped write and 2 after a stopped read-back, past the value each row waits for.
    click("BSendConfig");
    QVERIFY(test::waitUntilIdle(form));
    QCOMPARE(form.statusText(), QStringLiteral("Запись конфигурации окончена"));
}

void TestWindowReports::refusedValueIsSaid()
{
    startWindow();
    // Set before sending, so the refusal comes within this write. The log shows the device's own
    // reply, the status bar the operator's wording.
    m_window->tracker->setRefusedValueIds({QStringLiteral("0245")});
    click("BSendConfig");
    QVERIFY(m_window->form->repliesLogView()->toPlainText().contains(QStringLiteral("Invalid value ID: 0245")));
    QCOMPARE(m_window->form->statusText(), QStringLiteral("Устройство не приняло значения: 0245"));
}

void TestWindowReports::riskyCommandsAskFirst_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("command");
    // The answer travels as an int and is cast back to OperatorPrompts::Answer in the test.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("sent");
    QTest::newRow("Delete records, yes") << "BDeleteRecords"
                                         << "deleterecords;" << int(OperatorPrompts::Answer::Yes) << true;
    QTest::newRow("Delete records, no") << "BDeleteRecords"
                                        << "deleterecords;" << int(OperatorPrompts::Answer::No) << false;
    QTest::newRow("CPU Reset, yes") << "BCPUreset"
                                    << "cpureset;" << int(OperatorPrompts::Answer::Yes) << true;
    QTest::newRow("CPU Reset, no") << "BCPUreset"
                                   << "cpureset;" << int(OperatorPrompts::Answer::No) << false;
}

// The question names the IMEI of the tracker on the port now, not the one the field last showed.
void TestWindowReports::riskyCommandsAskFirst()
{
    QFETCH(QString, button);
    QFETCH(QString, command);
    QFETCH(int, answer);
    QFETCH(bool, sent);
    startWindow();
    const QString imei = QStringLiteral("356938035640001");
    m_window->tracker->setImei(imei);
    m_window->prompts->answers.enqueue(OperatorPrompts::Answer(answer));
    click(button.toLatin1().constData());
    // Polled, because the question may come only after the click has returned.
    QTRY_COMPARE(m_window->prompts->questions.size(), 1);
    QVERIFY2(m_window->prompts->questions.first().contains(imei), qPrintable(m_window->prompts->questions.first()));
    // The harmless commands ask nothing.
    click("BStatus");
    QCOMPARE(m_window->prompts->questions.size(), 1);
    // The status command goes out after the risky one, so waiting for it in the log makes the next
    // check meaningful: a missing risky command was then not sent, rather than just late.
    QTRY_VERIFY(m_window->form->repliesLogView()->toPlainText().contains(QStringLiteral("getstatus;")));
    QCOMPARE(m_window->form->repliesLogView()->toPlainText().contains(command), sent);
}

void TestWindowReports::confirmationCanBeTurnedOff()
{
    startWindow();
    bool found = false;
    // Queued before openSettings(), which does not return until the dialog is closed; the timer
    // fires while the dialog is open and works it from inside.
    QTimer::singleShot(0, m_window->form.get(), [this, &found] {
        SettingsDialog* dialog = m_window->form->settingsDialog();
        QTRY_VERIFY(dialog->isVisible());
        auto* confirm = dialog->findChild<QCheckBox*>(QStringLiteral("CBConfirmCommands"));
        // Recorded before the box is cleared, to prove that confirmation is on by default, and
        // checked once openSettings() has returned.
        found = confirm && confirm->isChecked();
        if (confirm)
            confirm->setChecked(false);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("BOK")), Qt::LeftButton);
    });
    m_window->form->openSettings();
    QVERIFY2(found, "no confirmation setting, or not on by default");
    click("BDeleteRecords");
    QVERIFY(m_window->prompts->questions.isEmpty());
    QVERIFY(m_window->form->repliesLogView()->toPlainText().contains(QStringLiteral("deleterecords;")));
    // Stored in the settings file at once.
    QFile file(AppPaths::settingsFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The window is still open at this point, so the value cannot have come from saving on exit.
    QVERIFY(file.readAll().contains("ConfirmRiskyCommands=0"));
}

QTEST_MAIN(TestWindowReports)
#include "tst_windowreports.moc"
