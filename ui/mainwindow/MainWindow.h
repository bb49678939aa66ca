#pragma once

#include "device/BulkTransfer.h"
#include "device/DeviceEngine.h"
#include "device/EngineNotifier.h"
#include "settings/AppSettings.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/mainwindow/WindowState.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QComboBox;
class QKeyEvent;
class QTabWidget;

namespace zr {

class CommandHistory;
class CompareActions;
class ConfigurationPage;
class CustomCommandBox;
class DeviceActions;
class DeviceContext;
class DeviceStrip;
class DocumentActions;
class DocumentHold;
class DocumentSession;
class LineWindow;
class LogFile;
class LogPages;
class LogSink;
class LogViewSink;
class OperatorPrompts;
class ParameterEditor;
class ParameterTree;
class PortStrip;
class QuickCommandPanel;
class QuickCommandRunner;
class ReadReporter;
class RecentFiles;
class ResponseDispatcher;
class RichLogView;
class SafeWriter;
class SerialLink;
class SettingsDialog;
class TreePane;
class WindowActions;
class WindowStatusBar;

// The main window. It owns every long-lived object of a session, composes the panels and hands
// the operator's actions to the engine; the handlers keep the names the operators' manual uses.
class MainWindow final : public QMainWindow, public EngineNotifier
{
    Q_OBJECT
public:
    // Without prompts the real message boxes and file dialogs are used.
    explicit MainWindow(std::shared_ptr<OperatorPrompts> prompts = nullptr, QWidget* parent = nullptr);
    // On settings already read (the program reads them before the window, for the language);
    // without them the window reads the settings file itself.
    explicit MainWindow(std::unique_ptr<AppSettings> settings, std::shared_ptr<OperatorPrompts> prompts = nullptr,
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shared state and services for the parts the window hosts.
    DeviceContext& context() { return *m_context; }
    DocumentSession& session() { return *m_session; }
    OperatorPrompts& prompts() { return *m_prompts; }
    LogSink& logSink();
    RichLogView* generalLogView() const;
    RichLogView* repliesLogView() const;
    ParameterTree* treeView() const { return m_treeView; }
    TreePane* treePane() const;
    CompareActions* compareActions() const { return m_compare; }
    SafeWriter& safeWriter() { return *m_safeWriter; }
    ParameterEditor* editorPanel() const { return m_panelEdit; }
    DocumentActions& documentActions() { return *m_documentActions; }
    QComboBox* deviceTypeBox() const;
    QTabWidget* pageControl() const;
    SettingsDialog* settingsDialog();
    // The settings dialog filled with the values in use, as every opening shows it.
    SettingsDialog* filledSettingsDialog();
    AboutDialog* aboutBox();
    QAction* action(const char* name) const;
    WindowActions& windowActions() { return *m_actions; }

    DeviceEngine& engine() { return *m_engine; }
    SerialLink& serialLink() { return m_engine->link(); }
    BulkTransfer& bulkTransfer() { return m_engine->bulk(); }
    // An exchange with the device runs: a read, a write with its steps, or a comparison's read.
    bool deviceBusy() const;
    ResponseDispatcher& dispatcher() { return m_engine->dispatcher(); }
    DeviceActions& deviceActions() { return m_engine->actions(); }
    CommandHistory& commandHistory();
    LogFile& logFile() { return *m_logFile; }
    AppSettings& settings() { return *m_settings; }

    const CommunicationSettings& communication() const { return m_comm; }
    // Takes effect at once for the password and the request packing; the speed at the next open.
    void setCommunication(const CommunicationSettings& values);
    const QString& programVersion() const { return m_programVersion; }
    int SavedWindowState() const { return m_windowState.savedState(); }

    void setUrlOpener(UrlOpener opener);
    // The first panel of the status bar (state of a bulk operation).
    void setStatusText(const QString& text);
    QString statusText() const;

    void updateTitle();

    // Group switches of the device actions.
    void enableDeviceWork();
    void disableDeviceWork();
    void enableDeviceCommands();
    void disableDeviceCommands();

    // Port.
    void openPort();
    void closePort();
    void refreshPorts();
    void refreshPortsFromButton();
    void onPortOpened();
    void onPortClosed();
    // Declared by the system for line errors of the port; they are reported by the link itself.

    // Bulk transfer.
    void readConfiguration();
    void readSelectedNode();
    void writeConfiguration();
    void writeSelectedNode();
    void stopOperation();

    // Identification, quick and custom commands.
    void identifyDevice();
    void identifyAndLoadTemplate();
    void sendPassword();
    void sendCustomCommand();
    void pickFromHistory(int index);
    // True when the key was handled (Ctrl+V with text on the clipboard).
    bool historyKeyPressed(QKeyEvent* event);

    // Documents.
    void openConfiguration();
    void saveConfiguration();
    void saveConfigurationAs();
    void chooseModel();

    // Dialogs and the rest.
    void openSettings();
    void openSettingsFromButton();
    void exitProgram();
    void showAbout();
    // The production-line window, made at its first opening.
    void openLineWindow();
    LineWindow* lineWindow() const { return m_lineWindow; }
    void openHomePage();

    // The ports offered in CBPorts (see PortStrip::listPorts).
    static QStringList listPorts();

    // EngineNotifier
    void showRepliesPage() override;
    void message(const QString& text) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createPanels();
    void bindHandlers();
    void createEngine();
    void createCompare();
    void bulkRunningChanged(bool running, BulkTransfer::Operation operation);
    void showSelectedNode();
    void restoreCommunication();
    void showDemoHint();
    void saveOnClose();
    void restoreOnFirstShow();
    // The file menu's recent files and the dialogs' folder follow each file opened or saved.
    void rememberFile(const QString& path);
    void forgetFile(const QString& path);
    void restoreTreeColumns();

    std::shared_ptr<OperatorPrompts> m_prompts;
    DeviceContext* m_context = nullptr;
    DocumentSession* m_session = nullptr;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<LogViewSink> m_logSink;
    std::unique_ptr<LogFile> m_logFile;
    std::unique_ptr<DeviceEngine> m_engine;
    CommunicationSettings m_comm;
    QString m_programVersion;
    WindowState m_windowState;
    bool m_shownOnce = false;
    bool m_closed = false;
    UrlOpener m_openUrl;

    WindowActions* m_actions = nullptr;
    PortStrip* m_portStrip = nullptr;
    DeviceStrip* m_deviceStrip = nullptr;
    CustomCommandBox* m_commandBox = nullptr;
    QuickCommandPanel* m_quickCommands = nullptr;
    LogPages* m_pages = nullptr;
    ConfigurationPage* m_configurationPage = nullptr;
    WindowStatusBar* m_statusBar = nullptr;
    ParameterTree* m_treeView = nullptr;
    CompareActions* m_compare = nullptr;
    SafeWriter* m_safeWriter = nullptr;
    ReadReporter* m_readReporter = nullptr;
    QuickCommandRunner* m_commandRunner = nullptr;
    ParameterEditor* m_panelEdit = nullptr;
    DocumentActions* m_documentActions = nullptr;
    DocumentHold* m_documentHold = nullptr;
    std::unique_ptr<RecentFiles> m_recentFiles;
    SettingsDialog* m_form2 = nullptr;
    AboutDialog* m_aboutBox = nullptr;
    LineWindow* m_lineWindow = nullptr;
};

} // namespace zr
