/*
 * Builds the configurator's main window and joins its panels, document actions and device engine;
 * many handlers only pass the call on to the object that does the work. Actions are bound by name
 * to member handlers, while signals of the port, the bulk transfer and the document come back to
 * update the controls, the title, the status bar and the tree. Construction order matters, because
 * later steps use objects made by earlier ones, and the destructor releases part of them in a
 * fixed order. Settings are restored while the window is constructed and mostly stored by
 * saveOnClose; the recent files, the column choice and the safe-writing choices are stored as they
 * change.
 */
#include "ui/mainwindow/MainWindow.h"

#include "ZrVersion.h"
#include "device/DeviceActions.h"
#include "device/DeviceContext.h"
#include "device/ResponseDispatcher.h"
#include "device/SerialLink.h"
#include "session/RecentFiles.h"
#include "settings/AppPaths.h"
#include "settings/AppSettings.h"
#include "settings/Language.h"
#include "settings/LogFile.h"
#include "ui/ProjectLinks.h"
#include "ui/QtOperatorPrompts.h"
#include "ui/Retranslation.h"
#include "ui/ScreenFit.h"
#include "ui/WheelGuard.h"
#include "ui/compare/CompareActions.h"
#include "ui/dialogs/SettingsDialog.h"
#include "ui/editor/ParameterEditor.h"
#include "ui/line/LineWindow.h"
#include "ui/mainwindow/ConfigurationPage.h"
#include "ui/mainwindow/DocumentActions.h"
#include "ui/mainwindow/DocumentHold.h"
#include "ui/mainwindow/DocumentSession.h"
#include "ui/mainwindow/QuickCommandRunner.h"
#include "ui/mainwindow/ReadReporter.h"
#include "ui/mainwindow/SafeWriter.h"
#include "ui/mainwindow/WindowActions.h"
#include "ui/mainwindow/WriteReporter.h"
#include "ui/panels/CustomCommandBox.h"
#include "ui/panels/DeviceStrip.h"
#include "ui/panels/LogPages.h"
#include "ui/panels/LogView.h"
#include "ui/panels/PortStrip.h"
#include "ui/panels/QuickCommandPanel.h"
#include "ui/panels/RichLogView.h"
#include "ui/panels/WindowStatusBar.h"
#include "ui/tree/ParameterTree.h"
#include "ui/tree/ParameterTreeModel.h"
#include "ui/tree/TreeColumnChoice.h"
#include "ui/tree/TreeFilterBar.h"
#include "ui/tree/TreePane.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zr {

// Passes an empty settings pointer, which the other constructor replaces with a default
// AppSettings.
MainWindow::MainWindow(std::shared_ptr<OperatorPrompts> prompts, QWidget* parent)
    : MainWindow(std::unique_ptr<AppSettings>(), std::move(prompts), parent)
{
}

// Null prompts or settings are replaced by default objects, so the rest of the class uses both
// without checking.
MainWindow::MainWindow(std::unique_ptr<AppSettings> settings, std::shared_ptr<OperatorPrompts> prompts, QWidget* parent)
    : QMainWindow(parent), m_prompts(prompts ? std::move(prompts) : std::make_shared<QtOperatorPrompts>()),
      m_settings(settings ? std::move(settings) : std::make_unique<AppSettings>()),
      m_programVersion(QStringLiteral(ZR_VERSION_STRING)), m_openUrl(DesktopUrlOpener())
{
    setObjectName(QStringLiteral("Form1"));
    setMinimumSize(100, 100);
    // Every dialog opens within its screen, whatever the scale.
    ScreenFit::install();
    QFont windowFont(QStringLiteral("Tahoma"));
    windowFont.setPixelSize(11);
    setFont(windowFont);

    // The context and the session come before the panels because the parameter editor built in
    // createPanels takes references to both.
    m_context = new DeviceContext(this);
    m_context->setObjectName(QStringLiteral("DeviceContext"));
    m_session = new DocumentSession(this);
    m_session->setObjectName(QStringLiteral("DocumentSession"));

    createPanels();
    WheelGuard::guard(this);
    bindHandlers();

    // The sink writes into the two log views, so it needs the pages; the document actions and the
    // engine are given references to it, so it must exist before them and outlive them.
    m_logSink = std::make_unique<LogViewSink>(m_pages->generalLogView(), m_pages->repliesLogView());
    m_documentActions = new DocumentActions(*m_context, *m_session, *m_treeView, *m_panelEdit, *m_prompts, *m_logSink,
                                            *m_deviceStrip->deviceTypeBox(), this);
    m_documentActions->setFileButtons(findChild<QWidget*>(QStringLiteral("BOpenXML")),
                                      findChild<QWidget*>(QStringLiteral("BSaveXML")));
    m_documentActions->setItemActions(action("AGetConfigItem"), action("APutConfigItem"));
    m_documentActions->setDialogParent(this);
    m_documentActions->setOpenDirectory(QCoreApplication::applicationDirPath());
    m_documentActions->setLastFolder(m_settings->value(Setting::LastFolder));
    // The IMEI is asked for when a name is proposed, not now, so one that becomes known later in
    // the session is still used.
    m_documentActions->setImeiSource([this] { return m_deviceStrip->imei(); });
    m_recentFiles = std::make_unique<RecentFiles>(Setting::RecentFileCount, m_settings->recentFiles());
    m_actions->setRecentFiles(m_recentFiles->files());
    // A file chosen from the recent list takes the same path as any other opening: DocumentActions
    // reports the result by signal, and rememberFile or forgetFile then updates the list.
    connect(m_actions, &WindowActions::recentFileChosen, m_documentActions, &DocumentActions::openFile);
    connect(m_documentActions, &DocumentActions::fileOpened, this, &MainWindow::rememberFile);
    connect(m_documentActions, &DocumentActions::fileSaved, this, &MainWindow::rememberFile);
    connect(m_documentActions, &DocumentActions::fileMissing, this, &MainWindow::forgetFile);
    // The controls that open, choose or save a document; AutoDef's template, which comes through
    // the receiver instead, is refused by DocumentActions itself while the hold lasts.
    m_documentHold = new DocumentHold(this);
    m_documentHold->setControls(
        {m_deviceStrip->deviceTypeBox(), action("ALoadConfig"), action("ASaveConfig"), action("ASaveAs")});
    // The same hold object is handed to the safe writer in createEngine and to the comparison in
    // createCompare, so a hold taken through either of them is seen here. It must therefore be
    // created before those two calls.
    m_documentActions->setDocumentHold(m_documentHold);
    m_panelEdit->setItemActions(action("AGetConfigItem"), action("APutConfigItem"));

    // The order of a session's start: the link and its handlers, then from the settings file the
    // window's bounds, the communication values, the tree's width, the custom command box and the
    // ports, the receiver, the first page, the title, the log file.
    createEngine();
    // Runs after createEngine, whose engine and safe writer it uses. The order also decides which
    // slots run first where both methods connect to the same signal.
    createCompare();
    m_windowState.restore(*this, *m_settings);
    // The restored values go straight into the engine and the safe writer, so this cannot move
    // above createEngine.
    restoreCommunication();
    m_configurationPage->setTreeWidth(m_settings->value(Setting::TV1));
    restoreTreeColumns();
    m_commandBox->restore(*m_settings);
    m_portStrip->selectStartPort(m_settings->value(Setting::PortName));
    // Compares the selected port with the demo port, so the start port has to be chosen first.
    showDemoHint();

    m_pages->setCurrentIndex(0);
    m_session->setDocumentName(QStringLiteral("NONE"));
    // The session already starts with the name "NONE", so setting it again emits nothing, and the
    // title signals are connected only below: the first title needs this direct call.
    updateTitle();
    connect(m_session, &DocumentSession::titleUpdateRequested, this, &MainWindow::updateTitle);
    connect(m_session, &DocumentSession::documentNameChanged, this, &MainWindow::updateTitle);
    connect(m_context, &DeviceContext::documentModifiedChanged, this, &MainWindow::updateTitle);
    m_logFile->openLogFile();
}

// WindowActions is made first because the menu bar, the strips, the log pages and the quick
// commands are built on its actions. Nothing here may use the engine or the document actions
// directly, as both are created later in the constructor.
void MainWindow::createPanels()
{
    m_actions = new WindowActions(*this);
    m_actions->addWindowActions();
    m_actions->fillMenuBar(*menuBar(), [this]() { showAbout(); });

    m_portStrip = new PortStrip(*m_actions, this);
    m_deviceStrip = new DeviceStrip(*m_actions, m_portStrip->contents());
    m_commandBox = new CustomCommandBox(*m_actions, m_portStrip->contents());
    // The device strip and the command box are children of the port strip's contents and are laid
    // into its rows, so the three panels look like one. The rows are finished only after both have
    // been placed.
    m_deviceStrip->placeIn(m_portStrip->deviceRow(), m_portStrip->firmwareRow());
    m_commandBox->placeIn(m_portStrip->commandCaptionRow(), m_portStrip->commandRow());
    m_portStrip->finishRows();

    m_pages = new LogPages(*m_actions, this);
    m_treeView = new ParameterTree(m_pages);
    m_panelEdit = new ParameterEditor(*m_context, *m_session, *m_prompts, m_pages, ParameterEditor::Fields::WhenNeeded);
    m_configurationPage = new ConfigurationPage(m_treeView, m_panelEdit, m_pages);
    m_pages->addConfigurationPage(m_configurationPage);

    // The command runner does not exist yet; createEngine makes it. The lambda captures the window
    // and reads the member when a command is chosen, so it must not run before construction is
    // over.
    m_quickCommands = new QuickCommandPanel(
        *m_actions, [this](const QString& action) { m_commandRunner->run(action); }, this);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("CentralWidget"));
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(2, 0, 2, 0);
    centralLayout->setSpacing(2);
    centralLayout->addWidget(m_portStrip);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(2);
    // Stretch 1 gives spare width to the pages, while the quick commands, added without a stretch,
    // do not compete for it.
    middle->addWidget(m_pages, 1);
    middle->addWidget(m_quickCommands);
    centralLayout->addLayout(middle, 1);
    setCentralWidget(central);

    m_statusBar = new WindowStatusBar(m_programVersion, this);
    setStatusBar(m_statusBar);
}

void MainWindow::bindHandlers()
{
    // Each row pairs an action's name with a member function without arguments, so a new action of
    // this kind needs one more row. The names must match those WindowActions knows, since nothing
    // checks them at build time.
    const struct
    {
        const char* action;
        void (MainWindow::*handler)();
    } handlers[] = {
        {"APortOpen", &MainWindow::openPort},
        {"APortClose", &MainWindow::closePort},
        {"APortRefreshBtn", &MainWindow::refreshPortsFromButton},
        {"APortRefresh", &MainWindow::refreshPorts},
        {"AGetConfig", &MainWindow::readConfiguration},
        {"AGetConfigItem", &MainWindow::readSelectedNode},
        {"APutConfig", &MainWindow::writeConfiguration},
        {"APutConfigItem", &MainWindow::writeSelectedNode},
        {"AStopOperation", &MainWindow::stopOperation},
        {"AAutoConfig", &MainWindow::identifyDevice},
        {"AAutoConfigDef", &MainWindow::identifyAndLoadTemplate},
        {"ASendCustomCommand", &MainWindow::sendCustomCommand},
        {"AEnableDevWork", &MainWindow::enableDeviceWork},
        {"ADisableDevWork", &MainWindow::disableDeviceWork},
        {"AEnableDevCMD", &MainWindow::enableDeviceCommands},
        {"ADisableDevCMD", &MainWindow::disableDeviceCommands},
        {"ASendPass", &MainWindow::sendPassword},
        {"ALoadConfig", &MainWindow::openConfiguration},
        {"ASaveConfig", &MainWindow::saveConfiguration},
        {"ASaveAs", &MainWindow::saveConfigurationAs},
        {"AOpenSettingForm", &MainWindow::openSettings},
        {"AOpenSettingBtn", &MainWindow::openSettingsFromButton},
        {"AExit", &MainWindow::exitProgram},
        {"ALineWindow", &MainWindow::openLineWindow},
    };
    // The member pointer is copied into the lambda because the table is a local array and is gone
    // once this method returns.
    for (const auto& h : handlers)
        m_actions->bind(h.action, [this, handler = h.handler]() { (this->*handler)(); });

    connect(m_deviceStrip, &DeviceStrip::modelChosen, this, &MainWindow::chooseModel);
    connect(m_commandBox, &CustomCommandBox::picked, this, &MainWindow::pickFromHistory);
    connect(m_quickCommands, &QuickCommandPanel::logoClicked, this, &MainWindow::openHomePage);
}

// Creates the engine and then the objects that work through it: the log file's recorder, the safe
// writer, the reporters and the command runner. The log sink, the document actions, the document
// hold and the panels must exist by now.
void MainWindow::createEngine()
{
    m_engine = std::make_unique<DeviceEngine>(*m_context, *m_logSink, this);
    SerialLink& link = m_engine->link();
    link.setObjectName(QStringLiteral("SerialLink"));
    connect(&link, &SerialLink::portOpened, this, &MainWindow::onPortOpened);
    connect(&link, &SerialLink::portClosed, this, &MainWindow::onPortClosed);

    // Only the object is made and attached here; openLogFile is called as the last step of the
    // constructor, after the settings have been restored.
    m_logFile = std::make_unique<LogFile>(m_logSink.get());
    m_engine->setLineRecorder(m_logFile.get());
    // The number passed in is ignored: selectIdentifiedModel takes the model from the device
    // context. The lambda is called while the session runs, when a reply has identified the
    // device.
    m_engine->dispatcher().setTemplateLoader([this](int) {
        m_documentActions->selectIdentifiedModel();
        return true;
    });
    m_deviceStrip->connectEngine(*m_engine);

    BulkTransfer& bulk = m_engine->bulk();
    bulk.setObjectName(QStringLiteral("BulkTransfer"));
    // Connected before the refresh that createCompare attaches to the same signal. Qt calls slots
    // in the order of connection, so at the end of a run the views are unlocked first and
    // refreshed afterwards.
    connect(&bulk, &BulkTransfer::runningChanged, this, &MainWindow::bulkRunningChanged);
    connect(&bulk, &BulkTransfer::statusTextChanged, this, &MainWindow::setStatusText);
    connect(&bulk, &BulkTransfer::progressChanged, m_portStrip, &PortStrip::setProgress);

    m_commandBox->connectEngine(m_engine->actions());

    m_safeWriter = new SafeWriter(*m_engine, this);
    m_safeWriter->setDocumentHold(m_documentHold);
    connect(m_safeWriter, &SafeWriter::verificationReported, this, &MainWindow::setStatusText);
    // No member is needed: the window owns the reporter as its parent, and only its signal is
    // used.
    auto* writeReporter = new WriteReporter(*m_safeWriter, link, m_engine->dispatcher(), this);
    connect(writeReporter, &WriteReporter::statusReported, this, &MainWindow::setStatusText);

    // Unlike the write reporter this one is kept, because the read handlers tell it which element
    // a read is about to cover.
    m_readReporter = new ReadReporter(bulk, link, *m_treeView->treeModel(), this);
    connect(m_readReporter, &ReadReporter::statusReported, this, &MainWindow::setStatusText);
    connect(m_readReporter, &ReadReporter::marksChanged, this, [this] { treePane()->documentValuesChanged(); });
    // Before the views refresh for the applied value (createCompare): its mark goes first.
    connect(m_panelEdit, &ParameterEditor::elementApplied, m_treeView->treeModel(), &ParameterTreeModel::markEdited);

    m_commandRunner = new QuickCommandRunner(*m_engine, *m_prompts, this, this);
    m_commandRunner->setConfirmation(m_settings->value(Setting::ConfirmRiskyCommands) != 0);

    // rememberFile was connected to the same signals in the constructor and runs first; these
    // connections only add the message for the status bar.
    connect(m_documentActions, &DocumentActions::fileSaved, this,
            [this](const QString& path) { setStatusText(tr("Сохранено: %1").arg(QDir::toNativeSeparators(path))); });
    connect(m_documentActions, &DocumentActions::fileOpened, this,
            [this](const QString& path) { setStatusText(tr("Открыто: %1").arg(QDir::toNativeSeparators(path))); });
}

// Builds the compare button of the tree pane and the connections that refresh the views after
// values change. Three sources lead to the same refresh: the end of a bulk run, an applied edit
// and a finished safe write.
void MainWindow::createCompare()
{
    BulkTransfer& bulk = m_engine->bulk();
    m_compare =
        new CompareActions(*m_context, *m_session, bulk, m_engine->link(), *m_safeWriter, *m_prompts, this, this);
    m_compare->setDocumentHold(m_documentHold);
    TreePane* pane = treePane();
    auto* compareButton = new QToolButton(pane);
    compareButton->setObjectName(QStringLiteral("BCompare"));
    keepTranslated(compareButton, [compareButton] { compareButton->setText(tr("Сравнить")); });
    // The compare actions are not widgets: the button keeps their texts in the chosen language too.
    keepTranslated(compareButton, [this] { m_compare->retranslate(); });
    // The button has no action of its own, so a click opens the menu of its two actions at once.
    compareButton->setPopupMode(QToolButton::InstantPopup);
    compareButton->addAction(m_compare->compareFileAction());
    compareButton->addAction(m_compare->compareDeviceAction());
    pane->filterBar()->addTool(compareButton);
    // Reads, writes, Apply and takes change values in place: the marks, the filter and an open
    // comparison follow; a rebuilt tree means another document.
    auto valuesChanged = [this, pane] {
        pane->documentValuesChanged();
        m_compare->documentChanged();
    };
    // Only the end of a run refreshes the views; at its start no value has changed yet.
    connect(&bulk, &BulkTransfer::runningChanged, this, [valuesChanged](bool running) {
        if (!running)
            valuesChanged();
    });
    connect(m_panelEdit, &ParameterEditor::elementApplied, this, valuesChanged);
    connect(m_safeWriter, &SafeWriter::writeFinished, this, valuesChanged);
    connect(m_treeView, &ParameterTree::treeBuilt, m_compare, &CompareActions::documentChanged);
    connect(m_safeWriter, &SafeWriter::verificationFailed, m_compare, &CompareActions::offerVerification);
    connect(m_compare, &CompareActions::documentValuesTaken, this, [this, pane] {
        pane->documentValuesChanged();
        // With an edit still pending the editor is not shown the node again, so what the operator
        // has typed is not disturbed; the tree pane is refreshed in either case.
        if (!m_session->editPending())
            m_panelEdit->showNode(m_treeView->selectedNode());
    });
}

// Shows the hint only when a demo port is available and is also the one selected; with a real port
// chosen the status bar stays as it is.
void MainWindow::showDemoHint()
{
    const QString demo = AppPaths::demoPort();
    if (demo.isEmpty() || m_portStrip->currentPort() != demo)
        return;
    // Once, in the status bar: the logs stay the device's and the program's own.
    m_statusBar->showHint(
        tr("Демо: виртуальный трекер на порту %1. Откройте порт, нажмите AutoDef, затем Прочитать.").arg(demo));
    // The first port opened, whichever it is, clears the hint, and the single-shot connection then
    // removes itself, so later openings do not touch it.
    connect(
        &serialLink(), &SerialLink::portOpened, m_statusBar, [this]() { m_statusBar->showHint(QString()); },
        Qt::SingleShotConnection);
}

// Keeps the values and passes on those the engine needs: the password and the limits of the bulk
// transfer. The baud rate stays in m_comm and is read by openPort, so a new rate takes effect at
// the next opening and not on a port already open.
void MainWindow::setCommunication(const CommunicationSettings& values)
{
    m_comm = values;
    m_engine->setPassword(values.DevPass);
    BulkSettings bulk;
    bulk.ParamsCount = values.ParamsCount;
    bulk.ParamsLen = values.ParamsLen;
    bulk.WaitTime = values.WaitTime;
    // The number of requests in flight is copied unchanged, including the value that means
    // automatic. If the constant changed on one side only, a stored automatic choice would be
    // taken for a real count, so the build stops instead.
    static_assert(Setting::AutoRequestsInFlight == BulkSettings::kAutoInFlight);
    bulk.RequestsInFlight = values.RequestsInFlight;
    m_engine->bulk().setSettings(bulk);
}

void MainWindow::showRepliesPage()
{
    m_pages->showReplies();
}

void MainWindow::message(const QString& text)
{
    m_prompts->information(this, text);
}

// Called at the start and at the end of each bulk run. The document views are locked before
// anything else changes at the start, and each of the three steps has its counterpart at the end.
// Any operation other than Read counts as not reading.
void MainWindow::bulkRunningChanged(bool running, BulkTransfer::Operation operation)
{
    const bool reading = operation == BulkTransfer::Operation::Read;
    if (running) {
        m_documentActions->lockDocumentViews();
        m_actions->bulkStarted(reading);
        m_portStrip->showProgress(reading);
        return;
    }
    m_actions->bulkFinished(reading);
    m_documentActions->unlockDocumentViews();
    m_portStrip->hideProgress();
}

MainWindow::~MainWindow()
{
    // closeEvent normally saves and sets m_closed. This branch serves a window destroyed without
    // being closed: its settings are still stored and its port closed, but no question about the
    // document is asked here.
    if (!m_closed)
        saveOnClose();
    // The engine holds references to the log sink and the log file, which go before the
    // window's children do: release it first, in a fixed order.
    delete m_documentActions;
    m_documentActions = nullptr;
    m_engine.reset();
    // The panels outlive this part of the window: QWidget's destructor closes the window, and
    // the focus leaving the command box makes it give signals while MainWindow is already gone.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

LogSink& MainWindow::logSink()
{
    return *m_logSink;
}

RichLogView* MainWindow::generalLogView() const
{
    return m_pages->generalLogView();
}

RichLogView* MainWindow::repliesLogView() const
{
    return m_pages->repliesLogView();
}

QComboBox* MainWindow::deviceTypeBox() const
{
    return m_deviceStrip->deviceTypeBox();
}

TreePane* MainWindow::treePane() const
{
    return m_configurationPage->treePane();
}

QTabWidget* MainWindow::pageControl() const
{
    return m_pages;
}

CommandHistory& MainWindow::commandHistory()
{
    return m_commandBox->history();
}

QAction* MainWindow::action(const char* name) const
{
    return m_actions->action(name);
}

// The dialogs are built when first wanted: the window appears sooner, and most sessions never
// open them.
SettingsDialog* MainWindow::settingsDialog()
{
    if (!m_form2) {
        m_form2 = new SettingsDialog(this);
        // The dialog may be built while a port is open, after onPortOpened has already run, so it
        // takes its starting state from the link. From then on onPortOpened and onPortClosed keep
        // the box in step.
        m_form2->baudRateBox()->setEnabled(!m_engine->link().isConnected());
    }
    return m_form2;
}

AboutDialog* MainWindow::aboutBox()
{
    if (!m_aboutBox) {
        m_aboutBox = new AboutDialog(m_programVersion, ProjectLinks::fromBuild(), this);
        // The member is read at the click and not copied here, so an opener given to setUrlOpener
        // after the box was built is used too.
        m_aboutBox->setUrlOpener([this](const QUrl& url) { m_openUrl(url); });
    }
    return m_aboutBox;
}

void MainWindow::setUrlOpener(UrlOpener opener)
{
    m_openUrl = std::move(opener);
}

void MainWindow::restoreCommunication()
{
    const Result<CommunicationSettings> values = m_settings->communication();
    if (!values)
        m_logSink->write(LogChannel::Replies, LogKind::Error, values.error(), true);
    // Applied after a logged error too, so a failed read of the settings does not leave the engine
    // without communication values.
    setCommunication(values.value());
    m_safeWriter->setSettings(m_settings->safeWriting());
}

QStringList MainWindow::listPorts()
{
    return PortStrip::listPorts();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window that is hidden and shown again receives another show event; the flag keeps the
    // stored window state from being applied a second time.
    if (!m_shownOnce) {
        m_shownOnce = true;
        restoreOnFirstShow();
    }
}

void MainWindow::restoreOnFirstShow()
{
    m_windowState.applyAtFirstShow(*this);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A cancelled question or a failed save ignores the event, so the window stays open and
    // nothing has been stored or closed yet. Once m_closed is set, a further close event is
    // accepted without asking or saving again.
    if (!m_closed && !m_documentActions->settleUnsavedWork()) {
        event->ignore();
        return;
    }
    if (!m_closed)
        saveOnClose();
    event->accept();
}

void MainWindow::saveOnClose()
{
    // Set before the rest because the warnings below may let events through while they wait: a
    // close event arriving then must not start the saving again.
    m_closed = true;
    // The port closes first, so its line is the last one the replies log receives.
    if (serialLink().isConnected())
        serialLink().closePort();

    AppSettings& s = *m_settings;
    m_windowState.save(*this, s);
    s.setValue(Setting::PortName, m_portStrip->currentPort());
    // A failure here is shown but does not stop the method: the remaining values are still stored,
    // and a failed sync is reported on its own at the end.
    if (const Outcome stored = s.setCommunication(m_comm); !stored)
        m_prompts->warning(this, stored.error());
    s.setSafeWriting(m_safeWriter->settings());
    m_commandBox->save(s);
    s.setValue(Setting::TV1, m_configurationPage->treeWidth());
    if (const Outcome synced = s.sync(); !synced)
        m_prompts->warning(this, synced.error());
}

// ---- title and groups ----

void MainWindow::updateTitle()
{
    QString name = m_session->documentName();
    const int cut = qMax(qMax(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/'))),
                         name.lastIndexOf(QLatin1Char(':')));
    name = name.mid(cut + 1);
    QString title = QStringLiteral("ZRxxx Configurator ") + m_programVersion + QStringLiteral(" -  ") + name;
    if (m_context->documentModified())
        title += QLatin1Char('*');
    setWindowTitle(title);
}

void MainWindow::enableDeviceWork()
{
    m_actions->enableDevWork();
}

void MainWindow::disableDeviceWork()
{
    m_actions->disableDevWork();
}

void MainWindow::enableDeviceCommands()
{
    m_actions->enableDevCmd();
}

void MainWindow::disableDeviceCommands()
{
    m_actions->disableDevCmd();
}

void MainWindow::setStatusText(const QString& text)
{
    m_statusBar->setOperationText(text);
}

QString MainWindow::statusText() const
{
    return m_statusBar->operationText();
}

// ---- handlers bound to the engine ----

void MainWindow::openPort()
{
    // The name and the baud rate are handed to the link at each attempt, so the current choices
    // count. The controls are switched by onPortOpened and not here, so a failed attempt leaves
    // them as they were.
    SerialLink& link = serialLink();
    link.setPortName(m_portStrip->currentPort());
    link.setBaudRate(m_comm.BaudRate);
    if (const Outcome opened = link.openPort(); !opened) {
        setStatusText(tr("Порт %1 не открылся: проверьте, что адаптер подключён и порт не занят другой программой")
                          .arg(link.portName()));
        m_prompts->warning(this, opened.error());
    }
}

void MainWindow::closePort()
{
    // A running operation is cancelled while its link is still open; only then is the port closed.
    stopOperation();
    serialLink().closePort();
}

void MainWindow::refreshPorts()
{
    m_portStrip->fillPorts(QString());
}

void MainWindow::refreshPortsFromButton()
{
    refreshPorts();
}

void MainWindow::onPortOpened()
{
    m_actions->portOpened();
    // The baud rate must not change under an open port. A dialog not built yet needs nothing here,
    // as settingsDialog sets the box when it creates it.
    if (m_form2)
        m_form2->baudRateBox()->setEnabled(false);
    m_portStrip->setPortChoiceEnabled(false);
}

void MainWindow::onPortClosed()
{
    m_actions->portClosed();
    if (m_form2)
        m_form2->baudRateBox()->setEnabled(true);
    m_portStrip->setPortChoiceEnabled(true);
}

void MainWindow::readConfiguration()
{
    // The reporter is told what to expect before the read starts, so it misses none of the
    // signals. If the read does not start, the expectation is withdrawn, or it would be applied to
    // a later operation.
    m_readReporter->expect(m_context->document().rootElement());
    if (!bulkTransfer().startRead())
        m_readReporter->forget();
}

void MainWindow::readSelectedNode()
{
    // Without a selected node there is nothing to read; the reason goes to the replies log, and
    // that page is brought forward so the operator sees it.
    if (!m_treeView->selectedNode()) {
        m_logSink->write(LogChannel::Replies, LogKind::Error, tr("Загрузите шаблон или конфигурацию !!!!"), true);
        showRepliesPage();
        return;
    }
    // The editor shows the node's values as read once the read is over.
    const QMetaObject::Connection refresh = connect(&bulkTransfer(), &BulkTransfer::finished, this,
                                                    &MainWindow::showSelectedNode, Qt::SingleShotConnection);
    m_readReporter->expect(m_treeView->selectedElement());
    // When the read does not start, both preparations are undone. Left in place, the single-shot
    // connection would fire at the end of some later, unrelated operation.
    if (!bulkTransfer().start(BulkTransfer::Operation::Read, m_treeView->selectedElement())) {
        disconnect(refresh);
        m_readReporter->forget();
    }
}

bool MainWindow::deviceBusy() const
{
    // The safe writer and the comparison work in several bulk steps, so they are asked separately
    // and not judged by the bulk transfer alone. The comparison is created after the engine, hence
    // the check for null.
    return m_engine->bulk().isRunning() || m_safeWriter->isRunning() || (m_compare && m_compare->isBusy());
}

void MainWindow::showSelectedNode()
{
    m_panelEdit->showNode(m_treeView->selectedNode());
}

void MainWindow::writeConfiguration()
{
    // Writing goes through the safe writer and not directly to the bulk transfer; the root element
    // stands for the whole document.
    m_safeWriter->write(m_context->document().rootElement());
}

void MainWindow::writeSelectedNode()
{
    if (!m_treeView->selectedNode()) {
        m_logSink->write(LogChannel::Replies, LogKind::Error, tr("Загрузите шаблон или конфигурацию !!!!"), true);
        showRepliesPage();
        return;
    }
    const QMetaObject::Connection refresh = connect(m_safeWriter, &SafeWriter::writeFinished, this,
                                                    &MainWindow::showSelectedNode, Qt::SingleShotConnection);
    // If the write is refused because another one is running, the connection stays and the editor
    // is refreshed when that one ends. With none running no writeFinished would follow, so the
    // connection is removed.
    if (!m_safeWriter->write(m_treeView->selectedElement()) && !m_safeWriter->isRunning())
        disconnect(refresh);
}

void MainWindow::stopOperation()
{
    // Every step of a safe write or a comparison is a bulk operation: it ends, and no step follows.
    bulkTransfer().cancel();
}

void MainWindow::identifyDevice()
{
    deviceActions().identifyDevice();
}

void MainWindow::identifyAndLoadTemplate()
{
    // The identified model's template will replace the document: unsaved work is settled first.
    if (!m_documentActions->settleUnsavedWork())
        return;
    // This only starts the identification. The template is loaded later by the loader set in
    // createEngine, once the device has answered.
    deviceActions().identifyAndLoadTemplate();
}

void MainWindow::sendPassword()
{
    serialLink().sendPassword();
}

void MainWindow::sendCustomCommand()
{
    m_commandBox->send(deviceActions());
}

void MainWindow::pickFromHistory(int index)
{
    m_commandBox->pick(index);
}

bool MainWindow::historyKeyPressed(QKeyEvent* event)
{
    return m_commandBox->keyDown(event);
}

void MainWindow::openConfiguration()
{
    m_documentActions->openConfiguration();
}

void MainWindow::saveConfiguration()
{
    m_documentActions->saveConfiguration();
}

void MainWindow::saveConfigurationAs()
{
    m_documentActions->saveConfigurationAs();
}

// Serves opened and saved files alike. The menu and the settings are given the same list, so they
// cannot drift apart, and the folder is stored too, so that the dialogs of the next session start
// there.
void MainWindow::rememberFile(const QString& path)
{
    m_recentFiles->add(path);
    m_actions->setRecentFiles(m_recentFiles->files());
    m_settings->setRecentFiles(m_recentFiles->files());
    m_settings->setValue(Setting::LastFolder, m_documentActions->lastFolder());
}

void MainWindow::restoreTreeColumns()
{
    TreeColumnChoice& columns = treePane()->columns();
    columns.setShown(m_settings->value(Setting::TreeNumberColumn) != 0,
                     m_settings->value(Setting::TreeValueColumn) != 0);
    // Connected after the stored choice has been applied, so restoring it does not write it back;
    // from then on each change by the operator is stored as 1 or 0.
    connect(&columns, &TreeColumnChoice::changed, this, [this, &columns] {
        m_settings->setValue(Setting::TreeNumberColumn, columns.numberShown() ? 1 : 0);
        m_settings->setValue(Setting::TreeValueColumn, columns.valueShown() ? 1 : 0);
    });
}

// The counterpart of rememberFile for a file no longer there: it leaves the list, the menu and the
// settings, while the last folder stays unchanged.
void MainWindow::forgetFile(const QString& path)
{
    m_recentFiles->remove(path);
    m_actions->setRecentFiles(m_recentFiles->files());
    m_settings->setRecentFiles(m_recentFiles->files());
}

void MainWindow::chooseModel()
{
    m_documentActions->chooseModel();
}

// ---- dialogs ----

SettingsDialog* MainWindow::filledSettingsDialog()
{
    // The dialog object is kept between openings, so it is filled from the values in force each
    // time; otherwise entries from a cancelled visit would appear again.
    SettingsDialog* dialog = settingsDialog();
    dialog->load(m_comm);
    dialog->loadSafeWriting(m_safeWriter->settings());
    dialog->setConfirmCommands(m_commandRunner->confirmation());
    dialog->setLanguage(Language::choice());
    return dialog;
}

void MainWindow::openSettings()
{
    SettingsDialog* dialog = filledSettingsDialog();
    if (dialog->exec() != QDialog::Accepted)
        return;
    // Reached only after the dialog was accepted. The communication values take effect here but
    // are written to the settings by saveOnClose, unlike the choices stored below.
    setCommunication(dialog->values());
    m_safeWriter->setSettings(dialog->safeWriting());
    m_commandRunner->setConfirmation(dialog->confirmCommands());
    m_settings->setValue(Setting::ConfirmRiskyCommands, dialog->confirmCommands() ? 1 : 0);
    // The safe-writing choices are stored at once: a write made before the window closes, or a
    // program that ends without closing it, must not lose them.
    m_settings->setSafeWriting(dialog->safeWriting());
    if (const Outcome synced = m_settings->sync(); !synced)
        m_prompts->warning(this, synced.error());
    // Left as it was, a language given by --lang holds for this run only and is not stored.
    if (const QString language = dialog->language(); language != Language::choice()) {
        Language::apply(language);
        m_settings->setValue(Setting::Language, language);
    }
}

void MainWindow::openSettingsFromButton()
{
    openSettings();
}

void MainWindow::exitProgram()
{
    // Goes through closeEvent, so unsaved work is asked about and a cancel keeps the program
    // running.
    close();
}

void MainWindow::showAbout()
{
    aboutBox()->exec();
}

void MainWindow::openLineWindow()
{
    if (!m_lineWindow)
        m_lineWindow = new LineWindow(*m_settings, *m_prompts, this);
    // The window is created once and then reused. Raising and activating it matter when it is
    // already open but covered by others, where show alone would change nothing.
    m_lineWindow->show();
    m_lineWindow->raise();
    m_lineWindow->activateWindow();
}

void MainWindow::openHomePage()
{
    // A build without a home page leaves the address empty, and a click on the logo then does
    // nothing.
    if (const QString home = ProjectLinks::fromBuild().homePage; !home.isEmpty())
        m_openUrl(QUrl(home));
}

} // namespace zr
