// Safe writing from the window: the settings dialog's switches, a read-back that catches a
// device which confirms a write and keeps its old value, and a backup taken before the write.
#include "device/DeviceContext.h"
#include "device/SerialLink.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileReader.h"
#include "document/DeviceCatalogue.h"
#include "settings/AppPaths.h"
#include "settings/AppSettings.h"
#include "sim/VirtualTracker.h"
#include "support/ScriptedPrompts.h"
#include "support/TrackerWindow.h"
#include "support/VerifyOutcome.h"
#include "support/WindowWait.h"
#include "ui/compare/CompareActions.h"
#include "ui/compare/CompareDialog.h"
#include "ui/compare/CompareTableModel.h"
#include "ui/dialogs/SettingsDialog.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/SafeWriter.h"
#include "ui/panels/RichLogView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace zr;

namespace {

// Drives configuration writes from the main window to a virtual tracker and compares three places
// afterwards: the tracker's values, the window's log and status, and the files on disk. Before
// each test init builds a new window and tracker, clears the default backup folder, chooses a
// model and opens the port. A test then sets the safe-writing switches, changes values in the
// document or on the tracker, and starts the write with a click. The tracker begins with a known
// server address, which is the old value that the read-back and backup checks look for.
constexpr char kPassword[] = "58203";
// Attribute that holds a parameter's value, in the window's document and in a backup file read
// back from disk.
const QString kValue = QStringLiteral("param_value");

// Returns the paths of all files at any depth, so a backup is found whatever subfolder it was put
// in. A missing folder gives an empty list.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

} // namespace

class TestSafeWrite : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void settingsDialogStoresSafeWriting();
    void defaultsWriteAsBefore();
    void verificationCatchesStaleWrite();
    void compareWriteIsVerified();
    void backupHoldsPreviousValues();
    void backupGoesUnderTheTrackerOnThePort_data();
    void backupGoesUnderTheTrackerOnThePort();
    void onlyDifferingValuesWritten();

private:
    void startWindow();
    void click(const char* name);
    void setDocumentValue(const QString& id, const QString& value);
    void answerSettingsDialog(const std::function<void(SettingsDialog&)>& edit);

    // Owns the window, the tracker and the prompts of one test; init replaces it and cleanup
    // destroys it.
    std::unique_ptr<test::TrackerWindow> m_window;
};

void TestSafeWrite::init()
{
    m_window = std::make_unique<test::TrackerWindow>();
    // The default backup folder lies outside the test's own objects, so it is removed here;
    // defaultsWriteAsBefore relies on its absence to show that no backup was made.
    QDir(AppPaths::backupFolder()).removeRecursively();
    startWindow();
}

void TestSafeWrite::cleanup()
{
    m_window.reset();
}

// The order matters: the tracker is prepared and given its value before the window can talk to it,
// and the model is chosen before the port is opened, so that the document already has the
// parameters the tests change.
void TestSafeWrite::startWindow()
{
    ZR_VERIFY_OK(m_window->prepare(QStringLiteral("Lumo"), QString::fromLatin1(kPassword)));
    // The old server address. Tests that expect a write to be refused or backed up compare with
    // this text.
    m_window->tracker->setValue("0245", "example.org");
    ZR_VERIFY_OK(m_window->show());
    m_window->chooseModel(DeviceCatalogue::kLumo);
    ZR_VERIFY_OK(m_window->openPort());
}

void TestSafeWrite::click(const char* name)
{
    ZR_VERIFY_OK(m_window->click(name));
}

// Changes the element in the document directly, without going through the window's editors. The id
// must exist in the chosen model's document, otherwise the check fails.
void TestSafeWrite::setDocumentValue(const QString& id, const QString& value)
{
    ConfigElement* e = ConfigDocument::findParamElement(m_window->form->context().document().rootElement(), id);
    QVERIFY(e);
    e->setAttribute(kValue, value);
}

// Answers the modal settings dialog once it is up: the edits, then OK.
void TestSafeWrite::answerSettingsDialog(const std::function<void(SettingsDialog&)>& edit)
{
    // Must be called before openSettings, which blocks while the modal dialog is up; the timer
    // then fires inside the dialog's own event loop. The edit is captured by copy, because the
    // caller's function object may be gone by that time. The window is the timer's context, so
    // nothing fires once it is destroyed.
    QTimer::singleShot(0, m_window->form.get(), [this, edit]() {
        SettingsDialog* dialog = m_window->form->settingsDialog();
        // The timer can fire before the dialog is on screen, so its visibility is polled.
        QTRY_VERIFY(dialog->isVisible());
        edit(*dialog);
        // Pressing OK ends the modal loop and lets openSettings return to the test.
        QTest::mouseClick(dialog->findChild<QPushButton*>("BOK"), Qt::LeftButton);
    });
}

void TestSafeWrite::settingsDialogStoresSafeWriting()
{
    QTemporaryDir folder;
    // Capturing the local folder by reference works because the dialog is answered within
    // openSettings, before this test returns.
    answerSettingsDialog([&](SettingsDialog& dialog) {
        // The defaults change nothing in a write.
        QVERIFY(!dialog.findChild<QCheckBox*>("CBVerifyWrite")->isChecked());
        QVERIFY(!dialog.findChild<QCheckBox*>("CBBackupWrite")->isChecked());
        QVERIFY(!dialog.findChild<QCheckBox*>("CBSkipEqual")->isChecked());
        // The folder field is disabled while backups are off, and its placeholder shows the
        // default folder.
        QVERIFY(!dialog.findChild<QLineEdit*>("EBackupFolder")->isEnabled());
        QCOMPARE(dialog.findChild<QLineEdit*>("EBackupFolder")->placeholderText(), AppPaths::backupFolder());
        auto* retries = dialog.findChild<QSpinBox*>("ERetries");
        QCOMPARE(retries->value(), 0);
        QCOMPARE(retries->maximum(), 5);
        QTest::mouseClick(dialog.findChild<QCheckBox*>("CBVerifyWrite"), Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<QCheckBox*>("CBBackupWrite"), Qt::LeftButton);
        dialog.findChild<QLineEdit*>("EBackupFolder")->setText(folder.path());
        // The spin box limits the value to its maximum: 7 is entered, 5 is kept, and 5 is what the
        // expected settings below contain.
        retries->setValue(7);
        // A short text in a wide row: the click goes to the box, not to the middle of the row.
        auto* skipEqual = dialog.findChild<QCheckBox*>("CBSkipEqual");
        QTest::mouseClick(skipEqual, Qt::LeftButton, {}, QPoint(6, skipEqual->height() / 2));
    });
    m_window->form->openSettings();
    // The fields are, in order: verify, backup, backup folder, retries, skip equal values. The
    // other tests use the same order.
    const SafeWriteSettings expected{true, true, folder.path(), 5, true};
    QVERIFY(m_window->form->safeWriter().settings() == expected);
    // The number of retries must also reach the transfer engine, not just the stored settings.
    QCOMPARE(m_window->form->engine().retry().retries(), 5);
    // Stored when OK is pressed: the settings file holds them before the window closes.
    QVERIFY(AppSettings().safeWriting() == expected);

    // Kept in the settings file and back at the next start.
    m_window->form->close();
    m_window->form.reset();
    // Read again after the window is gone, to show that closing it did not overwrite what OK had
    // stored.
    QVERIFY(AppSettings().safeWriting() == expected);
    m_window->form = std::make_unique<MainWindow>(m_window->prompts);
    QVERIFY(m_window->form->safeWriter().settings() == expected);
}

// With all switches off a write must still reach the tracker, but leave no trace of verification
// or backup in the log, the status or the file system.
void TestSafeWrite::defaultsWriteAsBefore()
{
    setDocumentValue("0245", "new.example");
    click("BSendConfig");
    QCOMPARE(m_window->tracker->value("0245"), QStringLiteral("new.example"));
    const QString log = m_window->form->repliesLogView()->toPlainText();
    QVERIFY(!log.contains(QStringLiteral("Проверка записи")));
    QVERIFY(!log.contains(QStringLiteral("Резервная копия")));
    QVERIFY(!QFileInfo::exists(AppPaths::backupFolder()));
    QVERIFY(!m_window->form->statusText().contains(QStringLiteral("проверена")));
}

void TestSafeWrite::verificationCatchesStaleWrite()
{
    // Set on the writer directly, bypassing the dialog: verification on, backup off, no retries.
    m_window->form->safeWriter().setSettings({true, false, QString(), 0});
    // The tracker will keep its old value for this id. The other changed parameter, 0912, is taken
    // normally and shows that the mismatch is reported for the right one.
    m_window->tracker->setStaleWriteIds({"0245"});
    setDocumentValue("0245", "new.example");
    setDocumentValue("0912", "6");
    click("BSendConfig");
    QCOMPARE(m_window->tracker->value("0245"), QStringLiteral("example.org"));
    QCOMPARE(m_window->tracker->value("0912"), QStringLiteral("6"));
    // One mismatch is 0245; 0912 reads back as the 6 that was sent and is not counted. Both were
    // answered, hence zero without an answer.
    QCOMPARE(m_window->form->statusText(), QStringLiteral("Запись проверена: несовпадений 1, без ответа 0"));
    const QString log = m_window->form->repliesLogView()->toPlainText();
    // The log line must name the parameter and show both sides, the value sent and the value the
    // device still holds.
    QVERIFY2(log.contains(QStringLiteral("Параметр 0245 (Server address) не совпадает: записано \"new.example\", в "
                                         "устройстве \"example.org\"")),
             qPrintable(log.right(600)));
    // Offered in the compare table, with the value the device holds.
    CompareDialog* dialog = m_window->form->compareActions()->dialog();
    QVERIFY(dialog && dialog->isVisible());
    const auto& rows = dialog->tableModel()->result().rows;
    QCOMPARE(int(rows.size()), 1);
    QCOMPARE(rows.front().id, QStringLiteral("0245"));
    QCOMPARE(rows.front().there, QStringLiteral("example.org"));

    // A write every id of which reads back as sent says so.
    m_window->tracker->setStaleWriteIds({});
    // The document still holds the new address, as the failed verification did not replace it with
    // the device's value, so the same write is simply repeated.
    click("BSendConfig");
    QVERIFY2(m_window->form->statusText().startsWith(QStringLiteral("Запись проверена: совпадают все ")),
             qPrintable(m_window->form->statusText()));
    QCOMPARE(m_window->tracker->value("0245"), QStringLiteral("new.example"));
}

// Follows the same check through the compare table: two differing rows are ticked and written, one
// is taken by the tracker and the other is not.
void TestSafeWrite::compareWriteIsVerified()
{
    m_window->form->safeWriter().setSettings({true, false, QString(), 0});
    // Makes the tracker differ from the document, which holds 3 for this parameter, so the
    // comparison has a second row to tick.
    m_window->tracker->setValue("0912", "5");
    m_window->tracker->setStaleWriteIds({"0245"});
    test::actAndSettle(*m_window->form, [this] { m_window->form->findChild<QAction*>("ACompareDevice")->trigger(); });
    CompareDialog* dialog = m_window->form->compareActions()->dialog();
    QVERIFY(dialog);
    dialog->tableModel()->setChecked("0245", true);
    dialog->tableModel()->setChecked("0912", true);
    test::actAndSettle(*m_window->form, [dialog] {
        QTest::mouseClick(dialog->findChild<QPushButton*>("BWriteToDevice"), Qt::LeftButton);
    });
    // The write carries the document's value, so 0912 goes from 5 to 3, while 0245 stays at the
    // old address because of the stale id.
    QCOMPARE(m_window->tracker->value("0912"), QStringLiteral("3"));
    QCOMPARE(m_window->tracker->value("0245"), QStringLiteral("example.org"));
    // The table keeps the parameter the device did not take, with the value it holds.
    const auto& rows = dialog->tableModel()->result().rows;
    QCOMPARE(int(rows.size()), 1);
    QCOMPARE(rows.front().id, QStringLiteral("0245"));
    QCOMPARE(m_window->form->statusText(), QStringLiteral("Запись проверена: несовпадений 1, без ответа 0"));
    // Writing from the compare table changes the device, so the document must not be marked as
    // modified.
    QVERIFY(!m_window->form->context().documentModified());
}

void TestSafeWrite::backupHoldsPreviousValues()
{
    QTemporaryDir folder;
    // Backup on, verification off, so the checks below depend on the backup alone.
    m_window->form->safeWriter().setSettings({false, true, folder.path(), 0});
    // Identified first, so the backup goes under the device's IMEI.
    m_window->form->action("AAutoConfig")->trigger();
    QTRY_COMPARE(m_window->form->findChild<QLineEdit*>("EIMEI")->text(), QStringLiteral("356938035643809"));
    // The IMEI field can be filled while a transfer is still running; the write is started after
    // that has ended.
    QTRY_VERIFY(!m_window->form->bulkTransfer().isRunning());

    setDocumentValue("0245", "new.example");
    click("BSendConfig");
    QCOMPARE(m_window->tracker->value("0245"), QStringLiteral("new.example"));
    const QStringList files = filesUnder(folder.path());
    QCOMPARE(files.size(), 1);
    // The prefix ends with a slash, so the IMEI must be the complete name of the folder and not
    // just the start of a longer one.
    QVERIFY2(files.first().startsWith(folder.filePath("356938035643809/")), qPrintable(files.first()));
    ConfigDocument backup;
    // The backup is read with the ordinary configuration reader, so it must be a complete file
    // that can be opened like any other.
    QVERIFY(ConfigFileReader::readFile(files.first(), backup).ok());
    const ConfigElement* held = ConfigDocument::findParamElement(backup.rootElement(), "0245");
    QVERIFY(held);
    // The tracker already holds new.example at this point, so finding example.org in the file
    // proves that the values were read before the write.
    QCOMPARE(held->attribute(kValue), QStringLiteral("example.org"));

    // A folder that cannot be made stops the write before a byte is sent.
    QFile blocker(folder.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_window->form->safeWriter().setSettings({false, true, folder.filePath("file"), 0});
    setDocumentValue("0245", "other.example");
    click("BSendConfig");
    // The value is still the one from the first write; other.example never arrived.
    QCOMPARE(m_window->tracker->value("0245"), QStringLiteral("new.example"));
    QVERIFY(m_window->form->repliesLogView()->toPlainText().contains(
        QStringLiteral("Запись отменена: нет резервной копии")));
}

void TestSafeWrite::backupGoesUnderTheTrackerOnThePort_data()
{
    // The two columns are separate cases: one row renews the connection with the same tracker, the
    // other changes the tracker's identity while the port stays open.
    QTest::addColumn<bool>("reopened");
    QTest::addColumn<bool>("swapped");
    QTest::newRow("port closed and opened again") << true << false;
    QTest::newRow("another tracker on the open port") << false << true;
}

// The IMEI is asked of the device just before the backup: neither a port opened again nor a
// tracker swapped on it files the backup under another name. The question changes neither the
// model chosen nor the document.
void TestSafeWrite::backupGoesUnderTheTrackerOnThePort()
{
    QFETCH(bool, reopened);
    QFETCH(bool, swapped);
    QTemporaryDir folder;
    // Fields not named here keep their defaults, so backup is the one switch turned on.
    SafeWriteSettings settings;
    settings.backup = true;
    settings.backupFolder = folder.path();
    m_window->form->safeWriter().setSettings(settings);
    // Fills the IMEI field before the change, so that in the swapped case the window holds an
    // outdated number which the backup must not use.
    m_window->form->action("AAutoConfig")->trigger();
    QTRY_COMPARE(m_window->form->findChild<QLineEdit*>("EIMEI")->text(), QStringLiteral("356938035643809"));
    if (reopened) {
        click("BPortClose");
        ZR_VERIFY_OK(m_window->openPort());
    }
    QString imei = QStringLiteral("356938035643809");
    if (swapped) {
        imei = QStringLiteral("356938035640002");
        // Changed on the tracker alone; the window gets no notice and still shows the earlier
        // number.
        m_window->tracker->setImei(imei);
    }
    // The tracker now names another model: asking its IMEI must not choose that model's template.
    QVERIFY(m_window->tracker->setModel(QStringLiteral("ZR740")));
    // Remembered before the write, to be compared with both the list and the context afterwards.
    const int model = m_window->form->deviceTypeBox()->currentIndex();
    setDocumentValue("0245", "new.example");

    click("BSendConfig");
    const QStringList files = filesUnder(folder.path());
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.first().startsWith(folder.filePath(imei + QLatin1Char('/'))), qPrintable(files.first()));
    QCOMPARE(m_window->form->deviceTypeBox()->currentIndex(), model);
    QCOMPARE(m_window->form->context().deviceType(), model);
    QCOMPARE(m_window->tracker->value("0245"), QStringLiteral("new.example"));
    // Had the question loaded another template or reread the device, this edit would have been
    // lost from the document.
    const ConfigElement* written =
        ConfigDocument::findParamElement(m_window->form->context().document().rootElement(), "0245");
    QVERIFY(written);
    QCOMPARE(written->attribute(kValue), QStringLiteral("new.example"));
    // The field must follow the answer given before the backup, which in the swapped case is the
    // new number.
    QCOMPARE(m_window->form->findChild<QLineEdit*>("EIMEI")->text(), imei);
}

// Only the parameter whose value differs from the device's is sent; every one is read back.
void TestSafeWrite::onlyDifferingValuesWritten()
{
    // The fifth field turns on skipping equal values; verification itself stays off.
    m_window->form->safeWriter().setSettings({false, false, QString(), 0, true});
    // The document first holds what the device holds.
    click("BReadConfig");
    setDocumentValue("0245", "new.example");
    // Forgets the traffic of the preceding read, so that the received lines belong to the write
    // alone.
    m_window->tracker->clearReceivedLines();
    click("BSendConfig");
    QCOMPARE(m_window->tracker->value("0245"), QStringLiteral("new.example"));
    // The filter drops the other commands of the exchange, and the exact comparison then allows a
    // single setparam, for the one value changed.
    QCOMPARE(m_window->tracker->receivedLines().filter(QStringLiteral("setparam")),
             QStringList{QStringLiteral("setparam 0245 new.example;")});
    const QString log = m_window->form->repliesLogView()->toPlainText();
    // The total depends on how many parameters the model has, so the pattern fixes just the count
    // of differing ones.
    QVERIFY2(log.contains(QRegularExpression(QStringLiteral("Записываются только отличающиеся от устройства параметры: "
                                                            "1 из \\d+"))),
             qPrintable(log.right(600)));
    // The result of a verification is reported although its switch is off, because skipping equal
    // values brings the read-back with it.
    QVERIFY2(m_window->form->statusText().startsWith(QStringLiteral("Запись проверена: совпадают все ")),
             qPrintable(m_window->form->statusText()));
}

QTEST_MAIN(TestSafeWrite)
#include "tst_safewrite.moc"
