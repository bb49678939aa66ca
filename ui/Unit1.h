#pragma once

#include "device/BulkTransfer.h"
#include "device/DeviceEngine.h"
#include "device/EngineNotifier.h"
#include "settings/AppSettings.h"
#include "ui/Unit3.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeView;

namespace zr {

class CommandHistory;
class DeviceActions;
class DeviceContext;
class DocumentActions;
class DocumentSession;
class LogFile;
class LogSink;
class LogViewSink;
class OperatorPrompts;
class ParameterEditor;
class ParameterTree;
class ResponseDispatcher;
class RichLogView;
class SerialLink;
class TForm2;

// The main window. It owns every long-lived object of a session and hands the operator's
// actions to the engine; the handlers keep the names the operators' manual uses.
class TForm1 final : public QMainWindow, public EngineNotifier
{
    Q_OBJECT
public:
    // Without prompts the real message boxes and file dialogs are used.
    explicit TForm1(std::shared_ptr<OperatorPrompts> prompts = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    // Shared state and services for the parts the window hosts.
    DeviceContext& context() { return *m_context; }
    DocumentSession& session() { return *m_session; }
    OperatorPrompts& prompts() { return *m_prompts; }
    LogSink& logSink();
    RichLogView* memoFull() const { return m_memoFull; }
    RichLogView* setLog() const { return m_setLog; }
    ParameterTree* treeView() const { return m_treeView; }
    ParameterEditor* editorPanel() const { return m_panelEdit; }
    DocumentActions& documentActions() { return *m_documentActions; }
    QComboBox* deviceTypeBox() const { return m_cbTrassType; }
    QTabWidget* pageControl() const { return m_pageControl; }
    TForm2* settingsDialog() const { return m_form2; }
    TAboutBox* aboutBox() const { return m_aboutBox; }
    QAction* action(const char* name) const;

    SerialLink& serialLink() { return *m_link; }
    BulkTransfer& bulkTransfer() { return *m_bulk; }
    ResponseDispatcher& dispatcher() { return *m_dispatcher; }
    CommandHistory& commandHistory() { return *m_history; }
    DeviceActions& deviceActions() { return *m_deviceActions; }
    LogFile& logFile() { return *m_logFile; }
    AppSettings& settings() { return *m_settings; }

    const CommunicationSettings& communication() const { return m_comm; }
    // Takes effect at once for the password and the request packing; the speed at the next open.
    void setCommunication(const CommunicationSettings& values);
    const QString& ProgramVersion() const { return m_programVersion; }
    int SavedWindowState() const { return m_savedWindowState; }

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

    // The ports offered in CBPorts: the system's serial ports, then those named in the
    // environment variable ZRCONFIG_EXTRA_PORTS (colon-separated paths of pseudo-terminals).
    static QStringList listPorts();

    // EngineNotifier
    void showRepliesPage() override;
    void message(const QString& text) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    void createMenus();
    QWidget* createSettingsStrip();
    QWidget* createPages();
    QWidget* createCommandColumn();
    void createStatusBar();
    void createPM1();
    void showPopup(QWidget* component, const QPoint& pos);
    void runEditCommand(const char* slot);
    void createEngine();
    void bulkRunningChanged(bool running, BulkTransfer::Operation operation);
    void showHistory(const QStringList& items);
    void restoreWindow();
    void restoreCommunication();
    void restoreCustomCommand();
    void fillPorts(const QString& wanted);
    void FormClose();
    void FormShow();

    QAction* addAction(const char* name, const QString& caption, const QString& category, bool enabled,
                       const QString& hint = QString());

    std::shared_ptr<OperatorPrompts> m_prompts;
    DeviceContext* m_context = nullptr;
    DocumentSession* m_session = nullptr;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<LogViewSink> m_logSink;
    std::unique_ptr<LogFile> m_logFile;
    std::unique_ptr<DeviceEngine> m_engine;
    SerialLink* m_link = nullptr;
    ResponseDispatcher* m_dispatcher = nullptr;
    BulkTransfer* m_bulk = nullptr;
    CommandHistory* m_history = nullptr;
    DeviceActions* m_deviceActions = nullptr;
    BulkTransfer::Operation m_bulkOperation = BulkTransfer::Operation::None;
    CommunicationSettings m_comm;
    QString m_programVersion;
    int m_savedWindowState = 0;
    bool m_shownOnce = false;
    int m_treeWidth = 0;
    bool m_treeWidthApplied = false;
    bool m_closed = false;
    UrlOpener m_openUrl;

    QObject* m_actionList = nullptr;
    QList<QAction*> m_actions;

    QComboBox* m_cbPorts = nullptr;
    QPushButton* m_bReadConfig = nullptr;
    QPushButton* m_bSendConfig = nullptr;
    QProgressBar* m_pbRead = nullptr;
    QProgressBar* m_pbSend = nullptr;
    QComboBox* m_cbTrassType = nullptr;
    QLineEdit* m_eImei = nullptr;
    QLineEdit* m_eFw = nullptr;
    QComboBox* m_cbCustomCommand = nullptr;
    QTabWidget* m_pageControl = nullptr;
    RichLogView* m_memoFull = nullptr;
    RichLogView* m_setLog = nullptr;
    QSplitter* m_splitter = nullptr;
    ParameterTree* m_treeView = nullptr;
    ParameterEditor* m_panelEdit = nullptr;
    DocumentActions* m_documentActions = nullptr;
    QLabel* m_statusPanel0 = nullptr;
    QLabel* m_statusPanel1 = nullptr;
    QMenu* m_pm1 = nullptr;
    QPointer<QWidget> m_popupComponent;
    TForm2* m_form2 = nullptr;
    TAboutBox* m_aboutBox = nullptr;
};

} // namespace zr
