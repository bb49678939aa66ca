/*
 * Runs the main window as a whole against real settings files: first start, restart, port choice,
 * command history, and the settings, about and unsaved-edit dialogs. init() removes the stored
 * files before a test, so a test that wants stored values writes them and only then builds its
 * window with makeForm(). Widgets and actions are mostly looked up by object name, which makes
 * those names part of what is checked. Modal dialogs block their caller, so the tests arm a timer
 * first and let it answer the dialog from inside the dialog's own event loop.
 */
#include "device/DeviceContext.h"
#include "document/CommandTable.h"
#include "settings/AppPaths.h"
#include "settings/AppSettings.h"
#include "settings/CommandHistory.h"
#include "settings/PasswordStore.h"
#include "support/ScriptedPrompts.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/dialogs/SettingsDialog.h"
#include "ui/mainwindow/DocumentSession.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/panels/RichLogView.h"
#include "ui/tree/ParameterTree.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <memory>

using namespace zr;

namespace {

// Hands the window scripted prompts when the test has none of its own, so that a question or
// warning does not open a real box and stop the run. Tests that check what was asked keep their
// own pointer to the prompts.
std::unique_ptr<MainWindow> makeForm(std::shared_ptr<test::ScriptedPrompts> prompts = nullptr)
{
    if (!prompts)
        prompts = std::make_shared<test::ScriptedPrompts>();
    return std::make_unique<MainWindow>(prompts);
}

// Replaces the whole settings file with one [Settings] group, so keys left out fall back to their
// defaults. Values go in as given, without INI escaping. Call it before the window is built: the
// tests expect a new window to have read the values.
void writeSettings(const QList<QPair<QString, QString>>& values)
{
    QFile file(AppPaths::settingsFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray text = "[Settings]\r\n";
    for (const auto& v : values)
        text += v.first.toUtf8() + '=' + v.second.toUtf8() + "\r\n";
    file.write(text);
}

// Returns the raw file rather than values read through QSettings, so tests can look for the text
// as it lies on disk. A file that cannot be opened gives an empty array.
QByteArray settingsBytes()
{
    QFile file(AppPaths::settingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the modal settings dialog once it is up: optional edits, then OK or Cancel.
void answerSettingsDialog(MainWindow& form, std::function<void(SettingsDialog&)> edit, bool ok)
{
    // Call the helper before the dialog is opened: the opening call blocks, and the timer then
    // fires in the dialog's loop. edit and ok are captured by value because this helper has
    // returned by then, while the form is held by reference and must outlive the dialog. As the
    // timer's context object it also cancels the shot if it is destroyed first.
    QTimer::singleShot(0, &form, [&form, edit, ok]() {
        SettingsDialog* dialog = form.settingsDialog();
        QTRY_VERIFY(dialog->isVisible());
        if (edit)
            edit(*dialog);
        QTest::mouseClick(dialog->findChild<QPushButton*>(ok ? "BOK" : "BCancel"), Qt::LeftButton);
    });
}

} // namespace

// init() and cleanup() run around each data row, not just around each test function, so a row does
// not inherit settings files or extra ports from the row before it.
class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void cleanupTestCase() { m_shared.reset(); }

    void firstStartUsesTheDesignedLayout();
    void startReadsThePasswordOnce();
    void controlsCarryTheirNames_data();
    void controlsCarryTheirNames();
    void actionsStartAsDesigned_data();
    void actionsStartAsDesigned();
    void groupSwitches();
    void failedOpenChangesNothing();
    void portSelectionAtStart_data();
    void portSelectionAtStart();
    void editorOnTheFirstShownConfigurationPage_data();
    void editorOnTheFirstShownConfigurationPage();
    void geometrySurvivesRestart_data();
    void geometrySurvivesRestart();
    void storedBoundsStayOnTheScreen_data();
    void storedBoundsStayOnTheScreen();
    void historyKeys();
    void arrowKeysWalkTheHistory();
    void settingsDialogOkAndCancel_data();
    void settingsDialogOkAndCancel();
    void passwordNeverInClear();
    void passwordThatWouldEndItsCommandIsRefused_data();
    void passwordThatWouldEndItsCommandIsRefused();
    void aboutBoxShowsVersionAndLinks();
    void unsavedEditPromptLooksAsDefined();
    void aboutBoxOpensCentredOnTheScreen();
    void keyboardShortcutsAndAccessibleNames();
    void aboutBoxHidesUnsetLinks_data();
    void aboutBoxHidesUnsetLinks();
    void demoHintInTheStatusBar();

private:
    // The naming checks only look: one untouched window serves all their rows.
    MainWindow& sharedForm()
    {
        // Built on first use and kept for later rows, although init() goes on deleting the
        // settings files. Callers may only read from it: a changed state would carry over into the
        // following rows.
        if (!m_shared)
            m_shared = makeForm();
        return *m_shared;
    }
    std::unique_ptr<MainWindow> m_shared;
};

void TestMainWindow::init()
{
    QFile::remove(AppPaths::settingsFilePath());
    QFile::remove(AppPaths::passwordFilePath());
    qunsetenv(AppPaths::ExtraPortsVariable);
}

// Runs even when a check has failed and left the test early, so a port list set by the test does
// not stay in the process environment.
void TestMainWindow::cleanup()
{
    qunsetenv(AppPaths::ExtraPortsVariable);
}

// With no stored files the window must come up with its built-in bounds, page, widths,
// communication settings and empty history. The second half covers the title and the menus.
void TestMainWindow::firstStartUsesTheDesignedLayout()
{
    auto prompts = std::make_shared<test::ScriptedPrompts>();
    auto form = makeForm(prompts);
    // Checked before show(), while no window manager can have moved or resized the window.
    QCOMPARE(form->geometry(), QRect(257, 115, 869, 611));
    // The version as the build sets it, taken once; the title has the form "name version -  document".
    const QString version = QStringLiteral(ZR_BUILD_VERSION);
    QVERIFY(QRegularExpression(QStringLiteral("^ZRxxx Configurator [0-9]+(\\.[0-9]+){3} -  NONE$"))
                .match(form->windowTitle())
                .hasMatch());
    QCOMPARE(form->windowTitle(), QStringLiteral("ZRxxx Configurator ") + version + QStringLiteral(" -  NONE"));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto* pages = form->findChild<QTabWidget*>("PageControl1");
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet1"));
    pages->setCurrentIndex(2);
    // The tree is on the page at index 2, whose layout settles only after the page is shown, so
    // the width is polled.
    QTRY_COMPARE(form->findChild<QTreeView*>("TreeView1")->width(), 188);
    QCOMPARE(form->findChild<QComboBox*>("CBTrassType")->currentText(), QStringLiteral("UNKNOWN"));
    const CommunicationSettings comm = form->communication();
    QCOMPARE(comm.ParamsCount, 3);
    QCOMPARE(comm.ParamsLen, 250);
    QCOMPARE(comm.WaitTime, 10);
    QCOMPARE(comm.BaudRate, 115200);
    QCOMPARE(comm.DevPass, QStringLiteral("58203"));
    QCOMPARE(form->findChild<QComboBox*>("cbCustomCommand")->count(), 0);
    QCOMPARE(form->findChild<QWidget*>("GroupBox1")->height(), 113);
    QCOMPARE(form->findChild<QWidget*>("GBLow")->width(), 137);

    // The title follows the document's name and modified flag; only the file name part shows.
    form->session().setDocumentName(QStringLiteral("C:\\configs\\car 12.cflumo"));
    QCOMPARE(form->windowTitle(),
             QStringLiteral("ZRxxx Configurator ") + version + QStringLiteral(" -  car 12.cflumo"));
    // The context's change reaches the title by itself; nothing here asks for a refresh. The star
    // follows the file name directly.
    form->context().setDocumentModified(true);
    QCOMPARE(form->windowTitle(),
             QStringLiteral("ZRxxx Configurator ") + version + QStringLiteral(" -  car 12.cflumo*"));

    QStringList fileMenu;
    for (QAction* a : form->findChild<QMenu*>("MFile")->actions()) {
        // The recent files' items show once a file was used.
        if (a->isVisible())
            fileMenu.append(a->isSeparator() ? QStringLiteral("-") : a->objectName() + QLatin1Char(' ') + a->text());
    }
    QCOMPARE(fileMenu, (QStringList{"N4 Открыть", "N5 Сохранить", "ASaveAs Сохранить как…", "-", "AExit Выход"}));
    QStringList helpMenu;
    for (QAction* a : form->findChild<QMenu*>("MHelp")->actions())
        helpMenu.append(a->objectName() + QLatin1Char(' ') + a->text());
    QCOMPARE(helpMenu, QStringList{"N10 О программе"});
    // The file menu's item opens the same dialog as the button (cancelled here).
    form->findChild<QAction*>("N4")->trigger();
    QCOMPARE(prompts->fileRequests.size(), 1);
}

// Every read of a protected password may wait for the keyring: a start reads it once.
void TestMainWindow::startReadsThePasswordOnce()
{
    {
        // Written and synced in its own scope, so the value is on disk before the window opens the
        // settings for itself.
        AppSettings settings;
        CommunicationSettings comm = settings.communication().value();
        comm.DevPass = QStringLiteral("4711");
        QVERIFY(settings.setCommunication(comm).ok());
        QVERIFY(settings.sync().ok());
    }
    // The counter belongs to the class and not to a window, so only the difference over this start
    // counts.
    const int before = PasswordStore::recoveries();
    auto form = makeForm();
    QCOMPARE(form->communication().DevPass, QStringLiteral("4711"));
    // Covers the constructor and the communication() call above together: asking for the settings
    // must not recover the password a second time.
    QCOMPARE(PasswordStore::recoveries() - before, 1);
}

// Columns are the object name, a Qt class the widget must derive from, and its caption. An empty
// caption means that the text is not checked, not that it must be empty.
void TestMainWindow::controlsCarryTheirNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    const QList<QStringList> rows = {
        {"MainMenu1", "QMenuBar", ""},
        {"MFile", "QMenu", "Файл"},
        {"MPort", "QMenu", "Порт"},
        {"MHelp", "QMenu", "Справка"},
        {"GroupBox1", "QGroupBox", "Настройки"},
        {"CBPorts", "QComboBox", ""},
        {"SBPortRefresh", "QToolButton", ""},
        {"SBSettings", "QToolButton", ""},
        {"BPortOpen", "QPushButton", "Открыть"},
        {"BPortClose", "QPushButton", "Закрыть"},
        {"BReadConfig", "QPushButton", "Прочитать"},
        {"PBRead", "QProgressBar", ""},
        {"BSendConfig", "QPushButton", "Записать"},
        {"PBSend", "QProgressBar", ""},
        {"BStopConfig", "QPushButton", "Стоп"},
        {"BOpenXML", "QPushButton", "Открыть"},
        {"BSaveXML", "QPushButton", "Сохранить"},
        {"CBTrassType", "QComboBox", ""},
        {"BAutoTypeConfLoad", "QPushButton", "Авто"},
        {"DAutoDef", "QPushButton", "AutoDef"},
        {"EIMEI", "QLineEdit", ""},
        {"EFW", "QLineEdit", ""},
        {"cbCustomCommand", "QComboBox", ""},
        {"bSendCommand", "QPushButton", "Отправить"},
        {"PageControl1", "QTabWidget", ""},
        {"TabSheet1", "QWidget", ""},
        {"TabSheet2", "QWidget", ""},
        {"TabSheet3", "QWidget", ""},
        {"MemoFull", "QTextEdit", ""},
        {"SetLog", "QTextEdit", ""},
        {"TreeView1", "QTreeView", ""},
        {"PanelEdit", "QWidget", ""},
        {"GBLow", "QGroupBox", "Команды"},
        {"Image1", "QLabel", ""},
        {"StatusBar1", "QStatusBar", ""},
        {"PM1", "QMenu", ""},
    };
    for (const QStringList& row : rows)
        QTest::newRow(qPrintable(row[0])) << row[0] << row[1] << row[2];
    const QList<QStringList> quickButtons = {
        {"BStatus", "Get Status"},  {"BGetGPS", "Get GPS"},       {"BGetIO", "Get IO"},
        {"BSend10sec", "Send 10s"}, {"BSend600sec", "Send 600s"}, {"BDeleteRecords", "Delete records"},
        {"BCPUreset", "CPU Reset"}, {"Button2", "Send now"},      {"Button4", "SetDebug"},
    };
    for (const QStringList& row : quickButtons)
        QTest::newRow(qPrintable(row[0])) << row[0] << "QPushButton" << row[1];
}

void TestMainWindow::controlsCarryTheirNames()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QWidget* widget = sharedForm().findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    // inherits() accepts subclasses, so a row can name the Qt base class of a widget the program
    // derives itself.
    QVERIFY2(widget->inherits(className.toLatin1().constData()), widget->metaObject()->className());
    if (text.isEmpty())
        return;
    // Buttons keep their caption in "text", menus and group boxes in "title". An unknown property
    // reads as an empty string, which leads on to the second lookup.
    QString shown = widget->property("text").toString();
    if (shown.isEmpty())
        shown = widget->property("title").toString();
    QCOMPARE(shown, text);
}

// Fixes the actions' state before any port is opened: opening is enabled, closing is not, and
// reading, writing and the quick commands are off. A null hint marks a row whose tool tip is not
// checked.
void TestMainWindow::actionsStartAsDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("hint");
    const struct
    {
        const char* name;
        const char* caption;
        const char* category;
        bool enabled;
        const char* hint;
    } rows[] = {
        {"APortOpen", "Открыть", "Port", true, "Открыть порт"},
        {"APortClose", "Закрыть", "Port", false, "Закрыть порт"},
        {"APortRefreshBtn", "", "Port", true, "Обновить список портов в системе"},
        {"APortRefresh", "APortRefresh", "Port", true, "Обновить список портов в системе"},
        {"AGetConfig", "Прочитать", "DevWork", false, "Прочитать конфигурацию из устройства"},
        {"AGetConfigItem", "Прочитать", "DevWork", false, "Прочитать настройку параметра из устройства"},
        {"APutConfig", "Записать", "DevWork", false, "Записать конфигурацию в устройство"},
        {"APutConfigItem", "Записать", "DevWork", false, "Записать настройку параметра в устройство"},
        {"AStopOperation", "Стоп", "DevWork", false, "Прекратить выполнение текущей операции"},
        {"AAutoConfig", "Авто", "DevWork", false, "Авто определение типа устройства, IMEI, версии прошивки"},
        {"AAutoConfigDef", "AutoDef", "DevWork", false, nullptr},
        {"ASendCustomCommand", "Отправить", "DevWork", false, "Отправить произвольную команду на устройство"},
        {"AEnableDevWork", "AEnableDevWork", "DevWork", true, nullptr},
        {"ADisableDevWork", "ADisableDevWork", "DevWork", true, nullptr},
        {"AEnableDevCMD", "AEnableDevCMD", "DevWork", true, nullptr},
        {"ADisableDevCMD", "ADisableDevCMD", "DevWork", true, nullptr},
        {"ASendPass", "ASendPass", "DevCMD", true, nullptr},
        {"ALoadConfig", "Открыть", "", true, "Загрузить файл конфигурации"},
        {"ASaveConfig", "Сохранить", "", true, "Сохранить конфигурацию в файл"},
        {"AOpenSettingForm", "Настройки", "", true, "Настройки программы"},
        {"AOpenSettingBtn", "", "", true, "Настройки программы"},
        {"AExit", "Выход", "", true, nullptr},
        {"EditCut1", "Вырезать", "Edit", true, nullptr},
        {"EditCopy1", "Копировать", "Edit", true, nullptr},
        {"EditPaste1", "Вставить", "Edit", true, nullptr},
        {"EditSelectAll1", "Выделить все", "Edit", true, nullptr},
        {"EditUndo1", "Отменить", "Edit", true, nullptr},
        {"EditDelete1", "Удалить", "Edit", true, nullptr},
    };
    for (const auto& r : rows) {
        QTest::newRow(r.name) << QString::fromUtf8(r.name) << QString::fromUtf8(r.caption)
                              << QString::fromUtf8(r.category) << r.enabled
                              << (r.hint ? QString::fromUtf8(r.hint) : QString());
    }
    // The quick commands are taken from CommandTable itself, so a row added there is checked here
    // without an edit. They share one category and start disabled.
    for (const QuickCommand& q : CommandTable::rows())
        QTest::newRow(qPrintable(q.action)) << q.action << q.caption << "DevCMD" << false << CommandTable::hint(q);
}

void TestMainWindow::actionsStartAsDesigned()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, category);
    QFETCH(bool, enabled);
    QFETCH(QString, hint);
    QAction* a = sharedForm().findChild<QAction*>(name);
    QVERIFY(a);
    QCOMPARE(a->text(), caption);
    QCOMPARE(a->property("category").toString(), category);
    QCOMPARE(a->isEnabled(), enabled);
    // toolTip() falls back to the action's text when no tip is set, so rows without a hint cannot
    // be compared with an empty string.
    if (!hint.isEmpty())
        QCOMPARE(a->toolTip(), hint);
}

// Walks the switches in one window, where each call starts from the state the last one left.
// APortOpen runs opposite to the device group: off while device work is enabled, on once it is
// disabled.
void TestMainWindow::groupSwitches()
{
    auto form = makeForm();
    const QStringList devWorkNamed = {"APortClose", "AGetConfig",  "AGetConfigItem", "APutConfigItem",
                                      "APutConfig", "AAutoConfig", "AAutoConfigDef"};
    const QStringList devCmd = {"AGetStatus",        "AGetGPS",    "AGetIO",   "ASend10s",  "ASend600s",
                                "ADeleterecords",    "ACPUReset1", "AGetFuel", "ASetDebug", "ASendPass",
                                "ASendCustomCommand"};
    auto enabled = [&](const QString& name) { return form->findChild<QAction*>(name)->isEnabled(); };

    form->enableDeviceWork();
    QVERIFY(!enabled("APortOpen"));
    for (const QString& n : devWorkNamed + devCmd)
        QVERIFY2(enabled(n), qPrintable(n));
    QVERIFY2(!enabled("AStopOperation"), "the switches leave Stop alone");

    form->disableDeviceCommands();
    for (const QString& n : devCmd)
        QVERIFY2(!enabled(n), qPrintable(n));
    for (const QString& n : devWorkNamed)
        QVERIFY2(enabled(n), qPrintable(n));

    form->disableDeviceWork();
    QVERIFY(enabled("APortOpen"));
    for (const QString& n : devWorkNamed + devCmd)
        QVERIFY2(!enabled(n), qPrintable(n));
    // The buttons follow their actions.
    QVERIFY(!form->findChild<QPushButton*>("BStatus")->isEnabled());
    // Turns the commands on by itself, without device work being enabled again first.
    form->enableDeviceCommands();
    QVERIFY(form->findChild<QPushButton*>("BStatus")->isEnabled());
}

// A port that cannot be opened must leave the window as it was: opening still possible, closing
// not, the port list usable and the replies log empty. The user is told through exactly one
// warning.
void TestMainWindow::failedOpenChangesNothing()
{
    // The path has to be in the variable before the window is built, or the port list searched
    // below would lack it.
    qputenv(AppPaths::ExtraPortsVariable, "/nonexistent/zr-port");
    auto prompts = std::make_shared<test::ScriptedPrompts>();
    auto form = makeForm(prompts);
    auto* ports = form->findChild<QComboBox*>("CBPorts");
    ports->setCurrentIndex(ports->findText(QStringLiteral("/nonexistent/zr-port")));
    QTest::mouseClick(form->findChild<QPushButton*>("BPortOpen"), Qt::LeftButton);
    QCOMPARE(prompts->warnings.size(), 1);
    QVERIFY(!prompts->warnings.first().isEmpty());
    QVERIFY(form->findChild<QAction*>("APortOpen")->isEnabled());
    QVERIFY(!form->findChild<QAction*>("APortClose")->isEnabled());
    QVERIFY(ports->isEnabled());
    QVERIFY(form->repliesLogView()->toPlainText().isEmpty());
}

// Extra ports are separated by colons. An empty stored port writes no settings file, so COM1
// applies as the default; in the first row it is matched with the second entry, com1, which shows
// that the first one was not simply taken.
void TestMainWindow::portSelectionAtStart_data()
{
    QTest::addColumn<QString>("extraPorts");
    QTest::addColumn<QString>("storedPort");
    QTest::addColumn<QString>("selected");
    QTest::newRow("default COM1, matched ignoring case") << "/tmp/zr-a:com1:/tmp/zr-b"
                                                         << ""
                                                         << "com1";
    QTest::newRow("stored port") << "/tmp/zr-a:/tmp/zr-b"
                                 << "/tmp/zr-b"
                                 << "/tmp/zr-b";
    QTest::newRow("absent port selects the first extra port") << "/tmp/zr-a:/tmp/zr-b"
                                                              << "/tmp/zr-none"
                                                              << "/tmp/zr-a";
}

void TestMainWindow::portSelectionAtStart()
{
    QFETCH(QString, extraPorts);
    QFETCH(QString, storedPort);
    QFETCH(QString, selected);
    qputenv(AppPaths::ExtraPortsVariable, extraPorts.toUtf8());
    if (!storedPort.isEmpty())
        writeSettings({{"PortName", storedPort}});
    auto form = makeForm();
    auto* ports = form->findChild<QComboBox*>("CBPorts");
    // With fewer than two ports the last one would also be the first, and the refresh check below
    // would prove nothing.
    QVERIFY(ports->count() >= 2);
    if (selected.isEmpty())
        QCOMPARE(ports->currentIndex(), 0);
    else
        QCOMPARE(ports->currentText(), selected);

    // Refreshing selects the first item, not the one selected before.
    ports->setCurrentIndex(ports->count() - 1);
    // The form is never shown here, so a synthetic mouse click is not reliably delivered; click() is.
    form->findChild<QAbstractButton*>("SBPortRefresh")->click();
    QCOMPARE(ports->currentIndex(), 0);
}

void TestMainWindow::editorOnTheFirstShownConfigurationPage_data()
{
    QTest::addColumn<bool>("withDocument");
    QTest::newRow("no document") << false;
    QTest::newRow("a model chosen while the page was hidden") << true;
}

// The configuration page is not shown at start; whatever happened before it first shows, its
// editor shows the edited node (or the empty state) and its buttons carry the window's actions.
void TestMainWindow::editorOnTheFirstShownConfigurationPage()
{
    QFETCH(bool, withDocument);
    auto form = makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    if (withDocument) {
        auto* models = form->findChild<QComboBox*>("CBTrassType");
        models->setCurrentIndex(1);
        // Setting the index in code does not emit activated(), which Qt reserves for a choice by
        // the user, so the test emits it to make the window act.
        Q_EMIT models->activated(1);
        QVERIFY(form->treeView()->selectedElement());
    }
    form->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(2);
    auto* name = form->findChild<QLineEdit*>("EBParName");
    QVERIFY(name);
    QTRY_VERIFY(name->isVisible());
    // Without a document the name field is disabled and empty; the selected element is read only
    // in the other case, where it is not null.
    QCOMPARE(name->isEnabled(), withDocument);
    QCOMPARE(name->text(),
             withDocument ? form->treeView()->selectedElement()->attribute(QStringLiteral("param_name")) : QString());
    // Showing the page must not count as an edit, so there is nothing to apply yet.
    QCOMPARE(form->findChild<QPushButton*>("BApplyChanges")->isEnabled(), false);
    // The same action object, not one that looks alike: only then does enabling or disabling the
    // action reach the button.
    QCOMPARE(form->findChild<QToolButton*>("BReadConfigItem")->defaultAction(),
             form->findChild<QAction*>("AGetConfigItem"));
    QCOMPARE(form->findChild<QToolButton*>("BSendConfigItem")->defaultAction(),
             form->findChild<QAction*>("APutConfigItem"));
}

// State 0 is normal, 1 minimised and 2 maximised. Minimised is stored as 1 but comes back as 0, so
// the program does not start out of sight.
void TestMainWindow::geometrySurvivesRestart_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("reopenedState");
    QTest::newRow("normal") << 0 << 0;
    QTest::newRow("minimised opens normal") << 1 << 0;
    QTest::newRow("maximised") << 2 << 2;
}

// The first window sets bounds, splitter and state and is closed and destroyed; the file is then
// checked; the second window must open from what was stored.
void TestMainWindow::geometrySurvivesRestart()
{
    QFETCH(int, state);
    QFETCH(int, reopenedState);
    const QRect normal(140, 90, 700, 500);
    {
        auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The normal bounds are set and settled before the state changes, since they are what a
        // maximised or minimised window has to remember.
        form->setGeometry(normal);
        QTRY_COMPARE(form->geometry(), normal);
        form->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(2);
        auto* splitter = form->findChild<QSplitter*>("Splitter1");
        QTRY_VERIFY(splitter->isVisible());
        // The two sizes and the handle add up to the splitter's width. If they did not, QSplitter
        // would spread the difference and the tree would miss 250. With a width of 690 and a
        // handle of 4 they are 250 and 436.
        splitter->setSizes({250, splitter->width() - 250 - splitter->handleWidth()});
        QTRY_COMPARE(form->findChild<QTreeView*>("TreeView1")->width(), 250);
        if (state == 2) {
            form->showMaximized();
            QTRY_VERIFY(form->windowState() & Qt::WindowMaximized);
        } else if (state == 1) {
            form->showMinimized();
            QTRY_VERIFY(form->windowState() & Qt::WindowMinimized);
        }
        form->close();
    }
    const QByteArray ini = settingsBytes();
    // Compared as raw text, so the names and form of the keys are fixed as well. RestoredWidth is
    // 700 in all three rows, also for a window closed while maximised or minimised.
    QVERIFY(ini.contains("WindowState=" + QByteArray::number(state)));
    QVERIFY(ini.contains("RestoredWidth=700"));
    QVERIFY(ini.contains("TV1=250"));

    auto form = makeForm();
    QCOMPARE(form->SavedWindowState(), reopenedState);
    QCOMPARE(form->geometry(), normal);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(bool(form->windowState() & Qt::WindowMaximized), reopenedState == 2);
    form->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(2);
    QTRY_COMPARE(form->findChild<QTreeView*>("TreeView1")->width(), 250);
    if (reopenedState == 2) {
        form->showNormal();
        QTRY_COMPARE(form->geometry(), normal);
    }
}

// Bounds that do not fit the screen are brought back onto it. Rows that keep their size need a
// screen with room for 700 by 500; the last one is too large to keep its size and only has to end
// up inside.
void TestMainWindow::storedBoundsStayOnTheScreen_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<bool>("keepsSize");
    QTest::newRow("on a monitor that is gone") << QRect(3000, 200, 700, 500) << true;
    QTest::newRow("above and left of the screen") << QRect(-900, -700, 700, 500) << true;
    QTest::newRow("over the right-hand edge") << QRect(1000, 100, 700, 500) << true;
    QTest::newRow("larger than the screen") << QRect(0, 0, 3000, 2000) << false;
}

void TestMainWindow::storedBoundsStayOnTheScreen()
{
    QFETCH(QRect, stored);
    QFETCH(bool, keepsSize);
    writeSettings({{"Left", QString::number(stored.left())},
                   {"Top", QString::number(stored.top())},
                   {"Width", QString::number(stored.width())},
                   {"Height", QString::number(stored.height())}});
    auto form = makeForm();
    // The available area leaves out task bars and docks. geometry() is without the window frame,
    // so only the client area is compared.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(area.contains(form->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                             .arg(form->geometry().left())
                                                             .arg(form->geometry().top())
                                                             .arg(form->geometry().width())
                                                             .arg(form->geometry().height())));
    if (keepsSize)
        QCOMPARE(form->geometry().size(), stored.size());
}

void TestMainWindow::historyKeys()
{
    // Stored SendStr0 and SendStr2 with an empty SendStr1: two items in key order.
    writeSettings({{"SendStr0", "getver"},
                   {"SendStr1", ""},
                   {"SendStr2", "getio"},
                   {"SendStr5", "old"},
                   {"CustCMD", "getstatus"}});
    {
        auto form = makeForm();
        auto* box = form->findChild<QComboBox*>("cbCustomCommand");
        // Empty and missing keys are passed over without ending the read: SendStr0, 2 and 5 become
        // items 0, 1 and 2. CustCMD fills the edit field and is not an item.
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(0), QStringLiteral("getver"));
        QCOMPARE(box->itemText(1), QStringLiteral("getio"));
        QCOMPARE(box->itemText(2), QStringLiteral("old"));
        QCOMPARE(box->currentText(), QStringLiteral("getstatus"));
        // Text that is typed but not sent is stored as CustCMD on closing and does not enter the
        // history.
        box->setEditText(QStringLiteral("getgps"));
        form->close();
    }
    // Three items are written as SendStr0..2; keys beyond are neither written nor removed.
    QSettings ini(AppPaths::settingsFilePath(), QSettings::IniFormat);
    // The items are written back without gaps, so getio moves from SendStr2 to SendStr1 and old
    // from SendStr5 to SendStr2.
    QCOMPARE(ini.value("Settings/SendStr0").toString(), QStringLiteral("getver"));
    QCOMPARE(ini.value("Settings/SendStr1").toString(), QStringLiteral("getio"));
    QCOMPARE(ini.value("Settings/SendStr2").toString(), QStringLiteral("old"));
    QCOMPARE(ini.value("Settings/SendStr5").toString(), QStringLiteral("old"));
    QVERIFY(!ini.contains("Settings/SendStr3"));
    QCOMPARE(ini.value("Settings/CustCMD").toString(), QStringLiteral("getgps"));
}

// The walk starts from typed text that is no item, so the first Down lands on the first entry.
// Down at the last entry stays there: four presses give getver, getio, getgps, getgps, and two
// presses of Up then lead back to getver.
void TestMainWindow::arrowKeysWalkTheHistory()
{
    writeSettings({{"SendStr0", "getver"}, {"SendStr1", "getio"}, {"SendStr2", "getgps"}, {"CustCMD", "typed"}});
    auto form = makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto* box = form->findChild<QComboBox*>("cbCustomCommand");
    box->setFocus();
    QStringList seen;
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up}) {
        QTest::keyClick(box, key);
        seen.append(box->currentText());
    }
    QCOMPARE(seen, (QStringList{"getver", "getio", "getgps", "getgps", "getio", "getver"}));
    // Walking picks nothing: the history keeps its order.
    QCOMPARE(form->commandHistory().items(), (QStringList{"getver", "getio", "getgps"}));
}

// A row stores one value, opens the dialog and names what its field must show and what must hold
// afterwards. The dialog can show only allowed values, so 50 parameters appear as 10. OK stores
// what is shown, 10, while Cancel leaves the stored 50 alone.
void TestMainWindow::settingsDialogOkAndCancel_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("afterwards");
    QTest::newRow("speed not listed, OK") << "BaudRate"
                                          << "9600"
                                          << "CBBaudrate"
                                          << "115200" << true << 115200;
    QTest::newRow("speed not listed, Cancel") << "BaudRate"
                                              << "9600"
                                              << "CBBaudrate"
                                              << "115200" << false << 9600;
    QTest::newRow("listed speed, OK") << "BaudRate"
                                      << "460800"
                                      << "CBBaudrate"
                                      << "460800" << true << 460800;
    QTest::newRow("count above limit, OK") << "ParamsCount"
                                           << "50"
                                           << "EParamsCount"
                                           << "10" << true << 10;
    QTest::newRow("count above limit, Cancel") << "ParamsCount"
                                               << "50"
                                               << "EParamsCount"
                                               << "10" << false << 50;
    QTest::newRow("length below limit, OK") << "ParamsLen"
                                            << "0"
                                            << "EParamsLen"
                                            << "1" << true << 1;
    QTest::newRow("wait in limits, OK") << "WaitTime"
                                        << "25"
                                        << "EWaitTime"
                                        << "25" << true << 25;
    QTest::newRow("wait below limit, Cancel") << "WaitTime"
                                              << "3"
                                              << "EWaitTime"
                                              << "10" << false << 3;
    QTest::newRow("in flight, OK") << "RequestsInFlight"
                                   << "2"
                                   << "ERequestsInFlight"
                                   << "2" << true << 2;
    QTest::newRow("in flight auto, OK") << "RequestsInFlight"
                                        << "auto"
                                        << "ERequestsInFlight"
                                        << "0" << true << 0;
    // Brought inside its limits when read: a hand-edited file must not flood the device.
    QTest::newRow("in flight above limit, Cancel") << "RequestsInFlight"
                                                   << "9"
                                                   << "ERequestsInFlight"
                                                   << "4" << false << 4;
}

void TestMainWindow::settingsDialogOkAndCancel()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, widget);
    QFETCH(QString, shown);
    QFETCH(bool, ok);
    QFETCH(int, afterwards);
    writeSettings({{key, stored}});
    auto form = makeForm();
    const CommunicationSettings before = form->communication();
    QString seen;
    // seen is filled by reference inside the timer's lambda. That works because the click on
    // SBSettings returns only after the dialog has been answered.
    answerSettingsDialog(
        *form,
        [&](SettingsDialog& dialog) {
            QWidget* input = dialog.findChild<QWidget*>(widget);
            if (auto* spin = qobject_cast<QSpinBox*>(input))
                seen = QString::number(spin->value());
            else if (auto* box = qobject_cast<QComboBox*>(input))
                seen = box->currentText();
            auto* speeds = dialog.findChild<QComboBox*>("CBBaudrate");
            QStringList offered;
            for (int i = 0; i < speeds->count(); ++i)
                offered << speeds->itemText(i);
            QCOMPARE(offered, (QStringList{"115200", "230400", "256000", "460800", "921600"}));
            QCOMPARE(dialog.findChild<QLineEdit*>("EDevPass")->echoMode(), QLineEdit::Password);
        },
        ok);
    QTest::mouseClick(form->findChild<QWidget*>("SBSettings"), Qt::LeftButton);
    QCOMPARE(seen, shown);
    const CommunicationSettings after = form->communication();
    // Picks the field that belongs to the row's key; WaitTime takes what is left, so a row with a
    // new key needs a branch here.
    const int value = key == "BaudRate"           ? after.BaudRate
                      : key == "ParamsCount"      ? after.ParamsCount
                      : key == "ParamsLen"        ? after.ParamsLen
                      : key == "RequestsInFlight" ? after.RequestsInFlight
                                                  : after.WaitTime;
    QCOMPARE(value, afterwards);
    QCOMPARE(after.DevPass, before.DevPass);
    // The engine works with what the dialog left.
    QCOMPARE(form->bulkTransfer().settings().RequestsInFlight, after.RequestsInFlight);
    QCOMPARE(form->bulkTransfer().settings().WaitTime, after.WaitTime);

    // Cancel after editing every field changes nothing.
    answerSettingsDialog(
        *form,
        [](SettingsDialog& dialog) {
            dialog.findChild<QSpinBox*>("EParamsCount")->setValue(7);
            dialog.findChild<QSpinBox*>("EParamsLen")->setValue(77);
            dialog.findChild<QSpinBox*>("EWaitTime")->setValue(777);
            dialog.findChild<QSpinBox*>("ERequestsInFlight")->setValue(3);
            // Index 4 is 921600, a speed that no row expects, so an edit that slipped through
            // Cancel would show.
            dialog.findChild<QComboBox*>("CBBaudrate")->setCurrentIndex(4);
            dialog.findChild<QLineEdit*>("EDevPass")->setText(QStringLiteral("x"));
        },
        false);
    form->openSettings();
    QCOMPARE(form->communication().ParamsCount, after.ParamsCount);
    QCOMPARE(form->communication().ParamsLen, after.ParamsLen);
    QCOMPARE(form->communication().WaitTime, after.WaitTime);
    QCOMPARE(form->communication().RequestsInFlight, after.RequestsInFlight);
    QCOMPARE(form->communication().BaudRate, after.BaudRate);
    QCOMPARE(form->communication().DevPass, after.DevPass);
}

// Four windows in turn: one stores the password, the second must get it back, the third stores an
// empty one and the fourth must read that as empty.
void TestMainWindow::passwordNeverInClear()
{
    const QString secret = QStringLiteral("Zq81-secret");
    {
        auto form = makeForm();
        answerSettingsDialog(
            *form, [&](SettingsDialog& dialog) { dialog.findChild<QLineEdit*>("EDevPass")->setText(secret); }, true);
        form->openSettings();
        QCOMPARE(form->communication().DevPass, secret);
        form->close();
    }
    // The file is read after the window has closed and gone. The key must be present, so that a
    // file without the secret cannot pass just because nothing was saved.
    const QByteArray ini = settingsBytes();
    QVERIFY(ini.contains("DevPass="));
    QVERIFY2(!ini.contains(secret.toUtf8()), ini.constData());
    {
        auto form = makeForm();
        QCOMPARE(form->communication().DevPass, secret);
        form->close();
    }
    // An empty password is a password too.
    {
        auto form = makeForm();
        answerSettingsDialog(
            *form, [](SettingsDialog& dialog) { dialog.findChild<QLineEdit*>("EDevPass")->clear(); }, true);
        form->openSettings();
        form->close();
    }
    auto form = makeForm();
    // An empty stored password must not be taken for a missing one, which would bring back the
    // default.
    QCOMPARE(form->communication().DevPass, QString());
}

// In each row one character that ends a command is followed by what would then go out as a command
// of its own.
void TestMainWindow::passwordThatWouldEndItsCommandIsRefused_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow(";") << QStringLiteral("1234;setparam 0246 777");
    QTest::newRow("LF") << QStringLiteral("1234\nsetparam 0246 777");
    QTest::newRow("CR") << QStringLiteral("1234\rsetparam 0246 777");
}

// The password goes out inside one command: the dialog keeps one that would end it open, says
// why, and OK takes nothing until it is mended.
void TestMainWindow::passwordThatWouldEndItsCommandIsRefused()
{
    QFETCH(QString, password);
    auto form = makeForm();
    const QString before = form->communication().DevPass;
    bool stayedOpen = false;
    QString said;
    // answerSettingsDialog() does not fit here, since it presses one button. The refused OK leaves
    // the dialog open, so Cancel has to follow or openSettings() would never return.
    QTimer::singleShot(0, form.get(), [&] {
        SettingsDialog* dialog = form->settingsDialog();
        QTRY_VERIFY(dialog->isVisible());
        dialog->findChild<QLineEdit*>("EDevPass")->setText(password);
        QTest::mouseClick(dialog->findChild<QPushButton*>("BOK"), Qt::LeftButton);
        stayedOpen = dialog->isVisible();
        // Taken only from a visible label, so a reason that is set but not shown leaves said empty
        // and fails the test.
        if (const QLabel* problem = dialog->findChild<QLabel*>("LDevPassProblem"); problem && problem->isVisible())
            said = problem->text();
        QTest::mouseClick(dialog->findChild<QPushButton*>("BCancel"), Qt::LeftButton);
    });
    form->openSettings();
    QVERIFY(stayedOpen);
    QVERIFY2(said.contains(QLatin1String(";")), qPrintable(said));
    QCOMPARE(form->communication().DevPass, before);
}

void TestMainWindow::aboutBoxShowsVersionAndLinks()
{
    auto form = makeForm();
    QList<QUrl> opened;
    // Collects the links instead of starting a browser, and must be in place before the first
    // click.
    form->setUrlOpener([&](const QUrl& url) { opened.append(url); });
    AboutDialog* about = form->aboutBox();
    QVERIFY(!about->isVisible());
    QCOMPARE(about->findChild<QLabel*>("Version")->text(), form->programVersion());
    QVERIFY(form->windowTitle().contains(form->programVersion()));
    QCOMPARE(about->findChild<QLabel*>("ProductName")->text(), QStringLiteral("ZRXXX Configurator"));
    QCOMPARE(about->windowTitle(), QStringLiteral("About"));

    QTimer::singleShot(0, about, [about]() {
        QTRY_VERIFY(about->isVisible());
        for (const char* name : {"Label3", "Label4", "Label5", "Label7"})
            QTest::mouseClick(about->findChild<QLabel*>(name), Qt::LeftButton);
        QTest::mouseClick(about->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
    });
    form->findChild<QAction*>("N10")->trigger();
    QVERIFY(!about->isVisible());
    QTest::mouseClick(form->findChild<QLabel*>("Image1"), Qt::LeftButton);
    // Four labels in the dialog and Image1 in the main window make five. Image1 is clicked after
    // the dialog has closed, so its link is the last one.
    QCOMPARE(opened.size(), 5);
    for (const QUrl& url : opened)
        QVERIFY2(url.toString().startsWith(QLatin1String("https://example.org/zrconfig")), qPrintable(url.toString()));
    QCOMPARE(opened.last(), QUrl(QStringLiteral("https://example.org/zrconfig")));
}

// Through the real message box: the caption "Настройки " (with its blank) and no icon.
void TestMainWindow::unsavedEditPromptLooksAsDefined()
{
    // Built without scripted prompts, unlike the windows from makeForm(), so that the program's
    // own message box appears.
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QComboBox* models = form.deviceTypeBox();
    models->setCurrentIndex(1);
    Q_EMIT models->activated(1);
    form.pageControl()->setCurrentIndex(2);
    ParameterTree* tree = form.treeView();
    QTRY_VERIFY(tree->isVisible());
    const QModelIndex group = tree->model()->index(0, 0);
    // Item views take mouse events on their viewport, and visualRect() is given in viewport
    // coordinates, so the click goes there and not to the tree.
    auto clickRow = [tree](const QModelIndex& index) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
    };
    clickRow(tree->model()->index(0, 0, group));
    // Typing into the value field of the first parameter makes the edit pending, and this is what
    // raises the question when another row is clicked.
    QTest::keyClicks(form.findChild<QLineEdit*>("EBParValue"), QStringLiteral("7"));
    QVERIFY(form.session().editPending());

    QString caption;
    // -1 is no icon value and NoIcon is 0, so the check below fails if the lambda never ran.
    int icon = -1;
    // Armed before the second click, because the message box blocks inside that click.
    QTimer::singleShot(0, &form, [&]() {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        caption = box->windowTitle();
        icon = box->icon();
        box->reject();
    });
    clickRow(tree->model()->index(1, 0, group));
    QCOMPARE(caption, QStringLiteral("Настройки "));
    QCOMPARE(icon, int(QMessageBox::NoIcon));
    QVERIFY(form.session().editPending());
}

void TestMainWindow::aboutBoxOpensCentredOnTheScreen()
{
    auto form = makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Puts the window away from the middle of the screen, so a box centred on its parent would be
    // told apart from one centred on the screen.
    form->setGeometry(10, 20, 400, 300);
    AboutDialog* about = form->aboutBox();
    // A start value far outside the tolerance, so the test fails if the box was never measured.
    QPoint offset(-1000, -1000);
    int frame = 0;
    QTimer::singleShot(0, about, [&]() {
        QTRY_VERIFY(about->isVisible());
        offset = about->geometry().center() - about->screen()->availableGeometry().center();
        // Width of the left and right frame together. With a frame of 8 the tolerance below is 8 /
        // 2 + 1 = 5, where the 1 allows for rounding of the centre points.
        frame = about->frameGeometry().width() - about->geometry().width();
        about->accept();
    });
    form->showAbout();
    // The frame the platform adds is not known before the box shows: centred up to its width.
    const int tolerance = frame / 2 + 1;
    QVERIFY2(qAbs(offset.x()) <= tolerance && qAbs(offset.y()) <= tolerance,
             qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
}

void TestMainWindow::keyboardShortcutsAndAccessibleNames()
{
    MainWindow& form = sharedForm();
    // The standard keys are compared through Qt, since the sequence for Open and Save depends on
    // the platform; the function keys and Escape are fixed.
    QCOMPARE(form.action("ALoadConfig")->shortcut(), QKeySequence(QKeySequence::Open));
    QCOMPARE(form.action("ASaveConfig")->shortcut(), QKeySequence(QKeySequence::Save));
    QCOMPARE(form.action("AGetConfig")->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(form.action("APutConfig")->shortcut(), QKeySequence(Qt::Key_F6));
    QCOMPARE(form.action("AStopOperation")->shortcut(), QKeySequence(Qt::Key_Escape));
    // The same wording as the hints of APortRefreshBtn and AOpenSettingBtn, whose captions are
    // empty, so a screen reader still has something to say.
    QCOMPARE(form.findChild<QWidget*>("SBPortRefresh")->accessibleName(),
             QStringLiteral("Обновить список портов в системе"));
    QCOMPARE(form.findChild<QWidget*>("SBSettings")->accessibleName(), QStringLiteral("Настройки программы"));
}

void TestMainWindow::aboutBoxHidesUnsetLinks_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("tracker");
    QTest::newRow("none") << ""
                          << "";
    QTest::newRow("home page only") << "https://example.net/home"
                                    << "";
    QTest::newRow("tracker only") << ""
                                  << "https://example.net/bugs";
}

void TestMainWindow::aboutBoxHidesUnsetLinks()
{
    QFETCH(QString, home);
    QFETCH(QString, tracker);
    AboutDialog about(QStringLiteral("1.2.3.4"), ProjectLinks{home, tracker});
    // isHidden() and not isVisible(): the dialog is never shown, so isVisible() would be false
    // even for a label that is meant to appear.
    for (const char* name : {"Label3", "Label6", "Label7"})
        QCOMPARE(about.findChild<QWidget*>(name)->isHidden(), home.isEmpty());
    for (const char* name : {"Label4", "Label5"})
        QCOMPARE(about.findChild<QWidget*>(name)->isHidden(), tracker.isEmpty());
    QCOMPARE(about.findChild<QTextEdit*>("Memo")->toPlainText().contains(QLatin1String("https:")), !tracker.isEmpty());
    // The icon opens nothing, so it shows no link cursor.
    QCOMPARE(about.findChild<QWidget*>("ProgramIcon")->cursor().shape(), Qt::ArrowCursor);
}

void TestMainWindow::demoHintInTheStatusBar()
{
    qputenv(AppPaths::ExtraPortsVariable, "/tmp/zr-demo-port");
    qputenv(AppPaths::DemoPortVariable, "/tmp/zr-demo-port");
    auto form = makeForm();
    // Removed at once, since the second window below must start without it and cleanup() clears
    // only the extra ports variable.
    qunsetenv(AppPaths::DemoPortVariable);
    auto* hint = form->findChild<QLabel*>("StatusBar1Hint");
    QVERIFY(!hint->isHidden());
    QVERIFY2(hint->text().contains(QLatin1String("/tmp/zr-demo-port")), qPrintable(hint->text()));
    QVERIFY(hint->text().contains(QLatin1String("AutoDef")));
    QVERIFY(form->generalLogView()->toPlainText().isEmpty());
    QVERIFY(form->repliesLogView()->toPlainText().isEmpty());
    // Without the demo's tracker there is no hint.
    auto plain = makeForm();
    // The extra port is still set here, so what brings up the hint is the demo variable and not
    // the port's presence.
    QVERIFY(plain->findChild<QLabel*>("StatusBar1Hint")->isHidden());
}

// Creates the QApplication that widgets need, then runs the tests. The .moc include has to follow
// the class, because Q_OBJECT is used in a source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
