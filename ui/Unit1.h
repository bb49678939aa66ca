#pragma once

#include "device/BulkTransfer.h"
#include "device/DeviceEngine.h"
#include "device/EngineNotifier.h"
#include "settings/AppSettings.h"
#include "ui/Unit3.h"
#include "ui/WindowState.h"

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
class LogFile;
class LogPages;
class LogSink;
class LogViewSink;
class OperatorPrompts;
class ParameterEditor;
class ParameterTree;
class PortStrip;
class QuickCommandPanel;
class ResponseDispatcher;
class RichLogView;
class SafeWriter;
class SerialLink;
class TForm2;
class TreePane;
class WindowActions;
class WindowStatusBar;

// The main window. It owns every long-lived object of a session, composes the panels and hands
// the operator's actions to the engine; the handlers keep the names the operators' manual uses.
class TForm1 final : public QMainWindow, public EngineNotifier
{
    Q_OBJECT
public:
    // Without prompts the real message boxes and file dialogs are used.
    explicit TForm1(std::shared_ptr<OperatorPrompts> prompts = nullptr, QWidget* parent = nullptr);
    // On settings already read (the program reads them before the window, for the language);
    // without them the window reads the settings file itself.
    explicit TForm1(std::unique_ptr<AppSettings> settings, std::shared_ptr<OperatorPrompts> prompts = nullptr,
                    QWidget* parent = nullptr);
    ~TForm1() override;

    // Shared state and services for the parts the window hosts.
    DeviceContext& context() { return *m_context; }
    DocumentSession& session() { return *m_session; }
    OperatorPrompts& prompts() { return *m_prompts; }
    LogSink& logSink();
    RichLogView* memoFull() const;
    RichLogView* setLog() const;
    ParameterTree* treeView() const { return m_treeView; }
    TreePane* treePane() const;
    CompareActions* compareActions() const { return m_compare; }
    SafeWriter& safeWriter() { return *m_safeWriter; }
    ParameterEditor* editorPanel() const { return m_panelEdit; }
    DocumentActions& documentActions() { return *m_documentActions; }
    QComboBox* deviceTypeBox() const;
    QTabWidget* pageControl() const;
    TForm2* settingsDialog();
    // The settings dialog filled with the values in use, as every opening shows it.
    TForm2* filledSettingsDialog();
    TAboutBox* aboutBox();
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
    const QString& ProgramVersion() const { return m_programVersion; }
    int SavedWindowState() const { return m_windowState.savedState(); }

    void setUrlOpener(UrlOpener opener);
    // The first panel of the status bar (state of a bulk operation).
    void setStatusText(const QString& text);
    QString statusText() const;

    void UpdateTitle();

    // Group switches of the device actions.
    void AEnableDevWorkExecute();
    void ADisableDevWorkExecute();
    void AEnableDevCMDExecute();
    void ADisableDevCMDExecute();

    // Port.
    void APortOpenExecute();
    void APortCloseExecute();
    void APortRefreshExecute();
    void APortRefreshBtnExecute();
    void PortOpened();
    void PortClosed();
    // Declared by the system for line errors of the port; they are reported by the link itself.
    void PortLineError();

    // Bulk transfer.
    void AGetConfigExecute();
    void AGetConfigItemExecute();
    void APutConfigExecute();
    void APutConfigItemExecute();
    void AStopOperationExecute();

    // Identification, quick and custom commands.
    void AAutoConfigExecute();
    void AAutoConfigDefExecute();
    void ASendPassExecute();
    void ASendCustomCommandExecute();
    void cbCustomCommandSelect(int index);
    // True when the key was handled (Ctrl+V with text on the clipboard).
    bool cbCustomCommandKeyDown(QKeyEvent* event);

    // Documents.
    void ALoadConfigExecute();
    void ASaveConfigExecute();
    void CBTrassTypeSelect();

    // Dialogs and the rest.
    void AOpenSettingFormExecute();
    void AOpenSettingBtnExecute();
    void AExitExecute();
    void N10Click();
    void N3Click();
    void Image1Click();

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
    void FormClose();
    void FormShow();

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
    ParameterEditor* m_panelEdit = nullptr;
    DocumentActions* m_documentActions = nullptr;
    DocumentHold* m_documentHold = nullptr;
    TForm2* m_form2 = nullptr;
    TAboutBox* m_aboutBox = nullptr;
};

} // namespace zr
