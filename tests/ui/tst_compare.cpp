/*
 * Drives the real main window against a virtual tracker that holds four values other than the
 * template's, and checks what a comparison lists and what taking or writing the checked rows
 * changes. The helpers start an exchange, wait until the device is idle and then read the result
 * from the document, the table's model or the tracker. Tests that act in the middle of an exchange
 * hook a BulkTransfer signal, use a flag so that they act once, and check that flag afterwards,
 * because a hook that never fired would prove nothing. The window and its tracker are made anew
 * for every test and data row, so no test depends on another.
 */
#include "device/BulkTransfer.h"
#include "device/CopyReader.h"
#include "device/DeviceContext.h"
#include "device/SerialLink.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileWriter.h"
#include "document/DeviceCatalogue.h"
#include "document/DocumentCompare.h"
#include "settings/AppPaths.h"
#include "sim/VirtualTracker.h"
#include "support/ScriptedPrompts.h"
#include "support/TrackerWindow.h"
#include "support/VerifyOutcome.h"
#include "support/WindowWait.h"
#include "ui/compare/CompareActions.h"
#include "ui/compare/CompareDialog.h"
#include "ui/compare/CompareTableModel.h"
#include "ui/mainwindow/DocumentSession.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/SafeWriter.h"
#include "ui/tree/ParameterTree.h"
#include "ui/tree/ParameterTreeModel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <utility>

using namespace zr;

namespace {

constexpr char kPassword[] = "58203";
const QString kValue = QStringLiteral("param_value");

// Lumo ids and values the tracker holds other than the template: Ring Num, Server address, an
// IO block's Average, and an APN.
const QList<QPair<QString, QString>> kTrackerDiffers = {
    {"0912", "5"}, {"0245", "example.org"}, {"0345", "25"}, {"0061", "internet"}};

// Drops the values and keeps the ids as a set, so comparisons with the table do not depend on row
// order.
QSet<QString> ids(const QList<QPair<QString, QString>>& pairs)
{
    QSet<QString> result;
    for (const auto& pair : pairs)
        result << pair.first;
    return result;
}

} // namespace

class TestCompare : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() and cleanup() around every test function, and around every row of a
    // data-driven one.
    void init();
    void cleanup();

    void readMarksChangedValuesAndResetClearsThem();
    void compareWithDeviceListsWhatDiffers();
    void takeIntoDocumentChangesOnlyCheckedIds();
    void writeToDeviceWritesOnlyCheckedIds();
    void compareWithFile();
    void buttonsSayWhichWayValuesGo();
    void saveWhileTheDeviceIsReadOrWritten_data();
    void saveWhileTheDeviceIsReadOrWritten();
    void unappliedEditOnClosingWhileRowsAreWritten();
    void takeWhileAVerifiedWriteReadsBack();
    void checkedRowsAfterTheDocumentIsGone_data();
    void checkedRowsAfterTheDocumentIsGone();

private:
    void startWindow();
    void click(const char* name);
    QString documentValue(const QString& id) const;
    CompareDialog* compareWithDevice();
    QSet<QString> rowIds(CompareDialog* dialog) const;
    void check(CompareDialog* dialog, const QStringList& checked);
    QSet<QString> changedIds() const;
    QModelIndex treeIndexOf(const QString& id) const;
    static QString writeBrokenFile(const QTemporaryDir& dir);

    // Owns the window, the tracker and the scripted prompts of the current test; null between
    // cleanup() and the next init().
    std::unique_ptr<test::TrackerWindow> m_window;
};

// A failed check in startWindow() returns only from startWindow(), but Qt Test sees the failure
// after init() and skips the test function.
void TestCompare::init()
{
    m_window = std::make_unique<test::TrackerWindow>();
    startWindow();
}

// Runs after a failed test too. Destroying the window also ends the connections the tests made
// with the test object as context; that object lives through the whole run and would not end them
// itself.
void TestCompare::cleanup()
{
    m_window.reset();
}

// The order matters: the tracker gets its differing values before the port is opened, so the first
// read already finds them. Choosing the model gives the window its document with the template's
// values, for example 3 for 0912 where the tracker holds 5.
void TestCompare::startWindow()
{
    ZR_VERIFY_OK(m_window->prepare(QStringLiteral("Lumo"), QString::fromLatin1(kPassword)));
    for (const auto& [id, value] : kTrackerDiffers)
        m_window->tracker->setValue(id, value);
    ZR_VERIFY_OK(m_window->show());
    m_window->chooseModel(DeviceCatalogue::kLumo);
    ZR_VERIFY_OK(m_window->openPort());
}

// Also a button of the editor while the editor sits on a page not shown.
void TestCompare::click(const char* name)
{
    auto* button = m_window->form->findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(button, name);
    QVERIFY2(button->isEnabled(), name);
    // QAbstractButton::click() needs no visible widget, unlike a simulated mouse click. The call
    // returns once the device is idle again, so callers can check results at once. A failed check
    // above leaves only this helper, and the test goes on with the failure recorded.
    test::actAndSettle(*m_window->form, [button] { button->click(); });
}

QString TestCompare::documentValue(const QString& id) const
{
    const ConfigElement* e = ConfigDocument::findParamElement(m_window->form->context().document().rootElement(), id);
    return e ? e->attribute(kValue) : QStringLiteral("<none>");
}

// Returns after the read has ended. The result is null when no comparison window was made, so
// callers verify it before use.
CompareDialog* TestCompare::compareWithDevice()
{
    test::actAndSettle(*m_window->form, [this] { m_window->form->findChild<QAction*>("ACompareDevice")->trigger(); });
    return m_window->form->findChild<CompareDialog*>("FormCompare");
}

// Takes the rows from the comparison's result, not from the view, so text in the table's filter
// does not hide any of them here.
QSet<QString> TestCompare::rowIds(CompareDialog* dialog) const
{
    QSet<QString> result;
    for (const CompareRow& row : dialog->tableModel()->result().rows)
        result << row.id;
    return result;
}

// Checks rows by clicking their check boxes in the table, as the operator does.
void TestCompare::check(CompareDialog* dialog, const QStringList& checked)
{
    QTableView* table = dialog->table();
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const QModelIndex id = table->model()->index(row, CompareTableModel::IdColumn);
        if (!checked.contains(id.data().toString()))
            continue;
        // Goes through the view's own model with the check state role, so the row number is that
        // of the shown, possibly filtered or sorted, table.
        table->model()->setData(table->model()->index(row, CompareTableModel::CheckColumn), Qt::Checked,
                                Qt::CheckStateRole);
    }
    // Read back from the table's own model and compared in both directions: an id that has no row,
    // or a row that was already checked and is not in the list, fails here.
    const QStringList now = dialog->tableModel()->checkedIds();
    QCOMPARE(QSet<QString>(now.cbegin(), now.cend()), QSet<QString>(checked.cbegin(), checked.cend()));
}

// A configuration file cut off in its first element, named "broken.cflumo" in dir; empty when
// it could not be made.
QString TestCompare::writeBrokenFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("broken.cflumo");
    QFile file(path);
    // A failed write returns -1. On success the file is flushed and closed by its destructor as
    // the function returns, before a caller opens the path.
    if (!file.open(QIODevice::WriteOnly) || file.write("<Lumo><params") < 0)
        return {};
    return path;
}

// The tree's row of the parameter with this id; invalid when the tree shows none.
QModelIndex TestCompare::treeIndexOf(const QString& id) const
{
    const ParameterTreeModel& model = *m_window->form->treeView()->treeModel();
    // Searches with a stack instead of recursion; the invalid index stands for the root, whose
    // rows are the top level. A row that does not match is pushed so that its children are
    // searched later.
    QList<QModelIndex> stack{QModelIndex()};
    while (!stack.isEmpty()) {
        const QModelIndex parent = stack.takeLast();
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            if (model.nodeData(index)->element->attribute("param_num") == id)
                return index;
            stack << index;
        }
    }
    return {};
}

QSet<QString> TestCompare::changedIds() const
{
    const ParameterTreeModel& model = *m_window->form->treeView()->treeModel();
    QSet<QString> result;
    QList<QModelIndex> stack{QModelIndex()};
    while (!stack.isEmpty()) {
        const QModelIndex parent = stack.takeLast();
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            // Pushed before the mark is checked, so changed rows below an unmarked parent are
            // still found.
            stack << index;
            if (!model.data(index, ParameterTreeModel::ChangedRole).toBool())
                continue;
            const ConfigElement& e = *model.nodeData(index)->element;
            // A marked IO row stands for its whole block, so the ids of its members are added in
            // place of its own.
            if (e.name() == QLatin1String("IO"))
                for (const auto& member : e.children())
                    result << member->attribute(QStringLiteral("param_num"));
            else
                result << e.attribute(QStringLiteral("param_num"));
        }
    }
    return result;
}

void TestCompare::readMarksChangedValuesAndResetClearsThem()
{
    QVERIFY(changedIds().isEmpty());
    click("BReadConfig");
    QCOMPARE(documentValue("0912"), QStringLiteral("5"));
    // An IO block is marked as a whole: its six member ids count here.
    QSet<QString> expected = ids(kTrackerDiffers);
    // The tracker changed only 0345 of the block, yet all six members are expected: three single
    // ids and six members make nine.
    expected.remove("0345");
    expected.unite({"0340", "0341", "0342", "0343", "0344", "0345"});
    QCOMPARE(changedIds(), expected);

    m_window->form->findChild<QCheckBox*>("CBOnlyChanged")->click();
    // The filter counts rows, not ids: three single parameters and one IO block give 4, where the
    // set above holds nine.
    QCOMPARE(m_window->form->findChild<QLabel*>("LFilterCount")->text(), QStringLiteral("Найдено: 4"));

    m_window->form->findChild<QLineEdit*>("EFilter")->setText("0912");
    ParameterTree* tree = m_window->form->treeView();
    const QModelIndex target = treeIndexOf(QStringLiteral("0912"));
    QVERIFY(target.isValid());
    tree->setCurrentIndex(target);
    // Reset and apply are two steps of the editor, and the document is checked after the second:
    // 0912 goes from the 5 that was read back to the template's 3.
    click("BResetDefault");
    click("BApplyChanges");
    QCOMPARE(documentValue("0912"), QStringLiteral("3"));
    QVERIFY(!changedIds().contains("0912"));
    m_window->form->findChild<QLineEdit*>("EFilter")->clear();
    // Only the text filter was cleared; the changed-only box is still on, so one row fewer
    // remains, 3 instead of 4.
    QCOMPARE(m_window->form->findChild<QLabel*>("LFilterCount")->text(), QStringLiteral("Найдено: 3"));
}

void TestCompare::compareWithDeviceListsWhatDiffers()
{
    // The read shows its progress and can be stopped; nothing can replace the document meanwhile.
    bool checked = false;
    connect(&m_window->form->bulkTransfer(), &BulkTransfer::lineSent, this, [&] {
        // Checks at the first line sent and skips the later ones. A failed QVERIFY here returns
        // from the lambda only, but the test still counts as failed.
        if (std::exchange(checked, true))
            return;
        QVERIFY(m_window->form->findChild<QWidget*>("PBRead")->isVisible());
        QVERIFY(m_window->form->findChild<QAction*>("AStopOperation")->isEnabled());
        QVERIFY(!m_window->form->findChild<QComboBox*>("CBTrassType")->isEnabled());
        QVERIFY(!m_window->form->findChild<QAction*>("ALoadConfig")->isEnabled());
    });
    CompareDialog* dialog = compareWithDevice();
    // Proves that the checks inside the handler ran; if no line had been sent, they would have
    // been passed over silently.
    QVERIFY(checked);
    QVERIFY(m_window->form->findChild<QComboBox*>("CBTrassType")->isEnabled());
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // The result must hold exactly the four ids set in the tracker, with no extra row for a value
    // that is equal on both sides.
    QCOMPARE(rowIds(dialog), ids(kTrackerDiffers));
    QCOMPARE(dialog->findChild<QLabel*>("LCompareSummary")->text(),
             QStringLiteral("Различаются: 4, только с одной стороны: 0"));
    // The device was read into a copy: the document is as the template left it.
    QCOMPARE(documentValue("0912"), QStringLiteral("3"));
    QVERIFY(!m_window->form->context().documentModified());
    QVERIFY(changedIds().isEmpty());
    QVERIFY(m_window->form->treeView()->isEnabled());

    // The table filters on any column.
    dialog->findChild<QLineEdit*>("ECompareFilter")->setText("example");
    // Only the row of 0245 holds the text, in its device value example.org. The filter narrows the
    // view's model while the result keeps its four rows.
    QCOMPARE(dialog->table()->model()->rowCount(), 1);
    QVERIFY(dialog->findChild<QLabel*>("LCompareSummary")->text().endsWith(QStringLiteral("; показано: 1")));
}

void TestCompare::takeIntoDocumentChangesOnlyCheckedIds()
{
    CompareDialog* dialog = compareWithDevice();
    QVERIFY(dialog);
    check(dialog, {"0912", "0245"});
    // Taking rows only changes the document and starts no exchange, so there is nothing to wait
    // for before the checks.
    QTest::mouseClick(dialog->findChild<QPushButton*>("BTakeIntoDocument"), Qt::LeftButton);
    QCOMPARE(documentValue("0912"), QStringLiteral("5"));
    QCOMPARE(documentValue("0245"), QStringLiteral("example.org"));
    // The two unchecked rows keep the template's values, 10 and empty, although the tracker holds
    // 25 and internet.
    QCOMPARE(documentValue("0345"), QStringLiteral("10"));
    QCOMPARE(documentValue("0061"), QString());
    QVERIFY(m_window->form->context().documentModified());
    QVERIFY(m_window->form->windowTitle().contains(QLatin1Char('*')));
    // The table and the marks follow the document.
    QCOMPARE(rowIds(dialog), QSet<QString>({"0345", "0061"}));
    QCOMPARE(changedIds().contains("0912"), true);
}

void TestCompare::writeToDeviceWritesOnlyCheckedIds()
{
    CompareDialog* dialog = compareWithDevice();
    QVERIFY(dialog);
    check(dialog, {"0912", "0345"});
    // Writing starts an exchange with the device, so the test must wait for its end before it
    // looks at the tracker's values.
    test::actAndSettle(*m_window->form, [dialog] {
        QTest::mouseClick(dialog->findChild<QPushButton*>("BWriteToDevice"), Qt::LeftButton);
    });
    // The checked ids now hold the document's values, 3 and 10 in place of 5 and 25; the other two
    // still hold what the tracker had.
    QCOMPARE(m_window->tracker->value("0912"), QStringLiteral("3"));
    QCOMPARE(m_window->tracker->value("0345"), QStringLiteral("10"));
    QCOMPARE(m_window->tracker->value("0245"), QStringLiteral("example.org"));
    QCOMPARE(m_window->tracker->value("0061"), QStringLiteral("internet"));
    // Values went from the document to the device, so the document has nothing new to save.
    QVERIFY(!m_window->form->context().documentModified());
    QCOMPARE(rowIds(dialog), QSet<QString>({"0245", "0061"}));
}

void TestCompare::compareWithFile()
{
    QTemporaryDir dir;
    ConfigDocument other;
    CopyReader::copyDocument(m_window->form->context().document(), other);
    // The copy gets one changed value, and below it one parameter the document lacks, so both
    // kinds of difference appear: one that differs and one on one side only.
    ConfigDocument::findParamElement(other.rootElement(), "0913")->setAttribute(kValue, "1");
    ConfigElement* extra = other.rootElement()->appendChild("param");
    extra->setAttribute("param_name", "Extra");
    extra->setAttribute("param_num", "0FF1");
    extra->setAttribute(kValue, "9");
    const QString path = dir.filePath("other.cflumo");
    QVERIFY(ConfigFileWriter::writeFile(other, path).ok());
    // The queued path answers the file dialog that the action opens, so it must be queued before
    // the trigger.
    m_window->prompts->openPaths.enqueue(path);
    m_window->form->findChild<QAction*>("ACompareFile")->trigger();
    auto* dialog = m_window->form->findChild<CompareDialog*>("FormCompare");
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(rowIds(dialog), QSet<QString>({"0913", "0FF1"}));
    QCOMPARE(dialog->findChild<QLabel*>("LCompareSummary")->text(),
             QStringLiteral("Различаются: 1, только с одной стороны: 1"));

    // A broken file is named in a message; nothing else changes.
    const QString broken = writeBrokenFile(dir);
    QVERIFY(!broken.isEmpty());
    m_window->prompts->openPaths.enqueue(broken);
    m_window->form->findChild<QAction*>("ACompareFile")->trigger();
    // Exactly one: the comparison with the good file gave no warning, and the broken one gives a
    // single message.
    QCOMPARE(m_window->prompts->warnings.size(), 1);
    QVERIFY(m_window->prompts->warnings.first().contains("broken.cflumo"));
    // The failed comparison leaves the earlier result in the table instead of clearing it.
    QCOMPARE(rowIds(dialog), QSet<QString>({"0913", "0FF1"}));
}

// Each button names where the values come from and where they go.
void TestCompare::buttonsSayWhichWayValuesGo()
{
    CompareDialog* dialog = compareWithDevice();
    QVERIFY(dialog);
    // These pointers are used again after the second comparison, which works because the same
    // window is reused with new button texts.
    auto* take = dialog->findChild<QPushButton*>("BTakeIntoDocument");
    auto* write = dialog->findChild<QPushButton*>("BWriteToDevice");
    QVERIFY(take && write);
    QCOMPARE(take->text(), QStringLiteral("Взять значения устройства в документ"));
    QCOMPARE(write->text(), QStringLiteral("Записать в устройство значения документа"));

    QTemporaryDir dir;
    const QString path = dir.filePath("other.cflumo");
    // The file equals the document, as only the texts matter here, not the rows.
    QVERIFY(ConfigFileWriter::writeFile(m_window->form->context().document(), path).ok());
    m_window->prompts->openPaths.enqueue(path);
    m_window->form->findChild<QAction*>("ACompareFile")->trigger();
    QCOMPARE(take->text(), QStringLiteral("Взять значения файла в документ"));
    // Only the source of the values taken changes from device to file; writing still goes from the
    // document to the device.
    QCOMPARE(write->text(), QStringLiteral("Записать в устройство значения документа"));
}

// Meanwhile the context holds a stand-in for the document (the copy being read, the rows being
// written); Ctrl+S and the file menu stay at hand, and what they save is the document.
void TestCompare::saveWhileTheDeviceIsReadOrWritten_data()
{
    QTest::addColumn<bool>("writing");
    // Progress at which the operator saves: late in a read, when the values that differ are in.
    QTest::addColumn<int>("percent");
    // Closing the window with unsaved work offers Save, which the operator takes.
    QTest::addColumn<bool>("closing");
    QTest::newRow("while the device is read for a comparison") << false << 95 << false;
    QTest::newRow("while checked rows are written") << true << 0 << false;
    QTest::newRow("closing while checked rows are written") << true << 0 << true;
}

void TestCompare::saveWhileTheDeviceIsReadOrWritten()
{
    QFETCH(bool, writing);
    QFETCH(int, percent);
    QFETCH(bool, closing);
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.cflumo");
    CompareDialog* dialog = nullptr;
    if (writing) {
        // Done before the progress handler is connected, so that this preparatory read cannot use
        // up the one action meant for the write.
        dialog = compareWithDevice();
        QVERIFY(dialog);
        check(dialog, {"0912", "0345"});
    }
    m_window->prompts->savePaths.enqueue(path);
    BulkTransfer& bulk = m_window->form->bulkTransfer();
    bool acted = false;
    connect(&bulk, &BulkTransfer::progressChanged, this, [&](int reached) {
        // The flag is tested last, so a report that comes too early does not use it up: with 95
        // asked for, 94 returns and leaves it false, and 95 acts. Reports made while no transfer
        // runs are ignored.
        if (!bulk.isRunning() || reached < percent || std::exchange(acted, true))
            return;
        // Deferred to the event loop, so the save or the close comes as an operator's action
        // would, between two steps of the transfer and not from inside its signal.
        QTimer::singleShot(0, this, [this, closing] {
            if (closing)
                m_window->form->close();
            else
                m_window->form->findChild<QAction*>("ASaveConfig")->trigger();
        });
    });
    if (closing) {
        // Without unsaved work, closing would not ask, and the queued Yes would have no question
        // to answer.
        m_window->form->context().setDocumentModified(true);
        m_window->prompts->answers.enqueue(OperatorPrompts::Answer::Yes);
    }
    if (writing)
        test::actAndSettle(*m_window->form, [dialog] {
            QTest::mouseClick(dialog->findChild<QPushButton*>("BWriteToDevice"), Qt::LeftButton);
        });
    else
        compareWithDevice();
    QVERIFY(acted);
    QVERIFY(!bulk.isRunning());
    if (!QFile::exists(path))
        return; // refused while the stand-in is held: nothing lost either
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Taken after the exchange, when the context holds the document again. A file saved from the
    // copy being read would hold 5 for 0912 and not the document's 3, so its bytes would differ.
    const QByteArray document = ConfigFileWriter::toBytes(m_window->form->context().document()).value();
    QVERIFY2(saved.readAll() == document, "the file does not hold the document");
}

// Save on closing is refused while checked rows are written; the edit it would have applied first
// must not end up in the document without the document counting as modified.
void TestCompare::unappliedEditOnClosingWhileRowsAreWritten()
{
    CompareDialog* dialog = compareWithDevice();
    QVERIFY(dialog);
    check(dialog, {"0912"});
    ParameterTree* tree = m_window->form->treeView();
    const QModelIndex apn = treeIndexOf(QStringLiteral("0061"));
    QVERIFY(apn.isValid());
    // Selecting the row puts the parameter into the editor, so the text set next belongs to 0061.
    tree->setCurrentIndex(apn);
    auto* value = m_window->form->findChild<QLineEdit*>("EBParValue");
    value->setText("edited");
    // setText() does not emit textEdited(), which Qt keeps for typing by the user, so the signal
    // is sent by hand to make the edit count as pending.
    Q_EMIT value->textEdited(value->text());
    QVERIFY(m_window->form->session().editPending());
    // A pending edit has not reached the document yet, which is the state this test needs before
    // the write starts.
    QVERIFY(!m_window->form->context().documentModified());

    m_window->prompts->answers.enqueue(OperatorPrompts::Answer::Yes);
    bool acted = false;
    connect(&m_window->form->bulkTransfer(), &BulkTransfer::runningChanged, this, [&](bool running) {
        // Acts when the write starts; the signal that it has stopped comes with false and is
        // skipped.
        if (running && !std::exchange(acted, true))
            QTimer::singleShot(0, this, [this] { m_window->form->close(); });
    });
    test::actAndSettle(*m_window->form, [dialog] {
        QTest::mouseClick(dialog->findChild<QPushButton*>("BWriteToDevice"), Qt::LeftButton);
    });
    QVERIFY(acted);
    QVERIFY(!m_window->form->bulkTransfer().isRunning());
    // The save was refused, so the window stays; the end of the write drops an edit still pending.
    QVERIFY(m_window->form->isVisible());
    // Two outcomes are accepted: the edit was dropped, or it is in the document and the document
    // counts as modified.
    if (documentValue("0061") == QLatin1String("edited"))
        QVERIFY2(m_window->form->context().documentModified(), "an applied edit that no save or prompt will keep");
}

// The table stays open while a verified write reads the device back into a copy of the document:
// rows taken meanwhile go into the document, or the operator is told they did not.
void TestCompare::takeWhileAVerifiedWriteReadsBack()
{
    CompareDialog* dialog = compareWithDevice();
    QVERIFY(dialog);
    check(dialog, {"0912", "0245"});
    SafeWriteSettings safe;
    safe.verify = true;
    m_window->form->safeWriter().setSettings(safe);
    bool acted = false;
    connect(&m_window->form->bulkTransfer(), &BulkTransfer::runningChanged, this,
            [&](bool running, BulkTransfer::Operation operation) {
                // The verified write runs as two transfers, first the write and then the read
                // back. The operation is checked before the flag, so the write's start does not
                // use the flag up and the rows are taken during the read.
                if (running && operation == BulkTransfer::Operation::Read && !std::exchange(acted, true))
                    QTimer::singleShot(0, this, [dialog] {
                        QTest::mouseClick(dialog->findChild<QPushButton*>("BTakeIntoDocument"), Qt::LeftButton);
                    });
            });
    // Waits for the write and the read back together, so the checks below see the document after
    // both.
    click("BSendConfig");
    QVERIFY(acted);
    QVERIFY(!m_window->form->bulkTransfer().isRunning());
    // All or nothing: if 0912 was taken, 0245 must be taken too and the document be modified;
    // otherwise 0912 keeps 3 and a message must have been shown.
    if (documentValue("0912") == QLatin1String("5")) {
        QCOMPARE(documentValue("0245"), QStringLiteral("example.org"));
        QVERIFY(m_window->form->context().documentModified());
    } else {
        QCOMPARE(documentValue("0912"), QStringLiteral("3"));
        QVERIFY2(!m_window->prompts->messages.isEmpty(), "the rows were not taken, and nothing said so");
    }
}

// The table stays open when the document goes (the model "UNKNOWN", a file that fails to open);
// its checked rows then have nothing to take into or write from.
void TestCompare::checkedRowsAfterTheDocumentIsGone_data()
{
    QTest::addColumn<bool>("brokenFile"); // else "UNKNOWN" is chosen
    QTest::addColumn<bool>("writing");    // else the rows are taken into the document
    QTest::newRow("UNKNOWN, then write") << false << true;
    QTest::newRow("UNKNOWN, then take") << false << false;
    QTest::newRow("a broken file, then write") << true << true;
}

void TestCompare::checkedRowsAfterTheDocumentIsGone()
{
    QFETCH(bool, brokenFile);
    QFETCH(bool, writing);
    CompareDialog* dialog = compareWithDevice();
    QVERIFY(dialog);
    check(dialog, {"0912", "0345"});
    QTemporaryDir dir;
    if (brokenFile) {
        const QString broken = writeBrokenFile(dir);
        QVERIFY(!broken.isEmpty());
        m_window->prompts->openPaths.enqueue(broken);
        click("BOpenXML");
    } else
        m_window->chooseModel(0);
    // Both ways must leave an empty document, or the click below would test an ordinary take or
    // write.
    QVERIFY(m_window->form->context().document().isEmpty());
    auto* button = dialog->findChild<QPushButton*>(writing ? "BWriteToDevice" : "BTakeIntoDocument");
    // A disabled button is as good an answer as one that does nothing when clicked, so the test
    // accepts both.
    if (button->isEnabled())
        QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(m_window->form->context().document().isEmpty());
    // The click is not followed by a wait, so a transfer it had started would still be running
    // here.
    QVERIFY(!m_window->form->bulkTransfer().isRunning());
    // The tracker must keep its own 5 and 25; writing the checked rows would have put the
    // template's 3 and 10 there.
    QCOMPARE(m_window->tracker->value("0912"), QStringLiteral("5"));
    QCOMPARE(m_window->tracker->value("0345"), QStringLiteral("25"));
}

// Makes the main function with a QApplication. The moc output is included below because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestCompare)
#include "tst_compare.moc"
