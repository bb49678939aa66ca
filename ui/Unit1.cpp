/*
 * Builds the main window, connects its panels to the device engine and carries a session from
 * start to close. The constructor makes the document objects, the panels, the log sink, the engine
 * and the comparison in that order, because each takes references to earlier ones, and then
 * restores the stored settings. After that, control flows from named actions through the bound
 * handlers to the engine, the safe writer or the document actions. Their signals come back here to
 * switch actions, progress, status text and title. FormClose() saves the session once, whether the
 * window is closed or simply destroyed.
 */
#include "ui/Unit1.h"

#include "ZrVersion.h"
#include "device/DeviceActions.h"
#include "device/DeviceContext.h"
#include "device/ResponseDispatcher.h"
#include "device/SerialLink.h"
#include "settings/AppPaths.h"
#include "settings/AppSettings.h"
#include "settings/Language.h"
#include "settings/LogFile.h"
#include "ui/ConfigurationPage.h"
#include "ui/CustomCommandBox.h"
#include "ui/DeviceStrip.h"
#include "ui/DocumentActions.h"
#include "ui/DocumentHold.h"
#include "ui/DocumentSession.h"
#include "ui/LogPages.h"
#include "ui/LogView.h"
#include "ui/ParameterEditor.h"
#include "ui/ParameterTree.h"
#include "ui/PortStrip.h"
#include "ui/ProjectLinks.h"
#include "ui/QtOperatorPrompts.h"
#include "ui/QuickCommandPanel.h"
#include "ui/Retranslation.h"
#include "ui/RichLogView.h"
#include "ui/SafeWriter.h"
#include "ui/Unit2.h"
#include "ui/WindowActions.h"
#include "ui/WindowStatusBar.h"
#include "ui/compare/CompareActions.h"
#include "ui/tree/TreeFilterBar.h"
#include "ui/tree/TreePane.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zr {

// Passes no settings, so the constructor below makes the default AppSettings.
TForm1::TForm1(std::shared_ptr<OperatorPrompts> prompts, QWidget* parent)
    : TForm1(std::unique_ptr<AppSettings>(), std::move(prompts), parent)
{
}

// Null prompts or settings are replaced by the real ones here, so the rest of the window uses both
// without a check.
TForm1::TForm1(std::unique_ptr<AppSettings> settings, std::shared_ptr<OperatorPrompts> prompts, QWidget* parent)
    : QMainWindow(parent), m_prompts(prompts ? std::move(prompts) : std::make_shared<QtOperatorPrompts>()),
      m_settings(settings ? std::move(settings) : std::make_unique<AppSettings>()),
      m_programVersion(QStringLiteral(ZR_VERSION_STRING)), m_openUrl(DesktopUrlOpener())
{
    setObjectName(QStringLiteral("Form1"));
    setMinimumSize(100, 100);
    // The child widgets inherit this font. A pixel size, unlike a point size, does not follow the
    // screen's logical DPI.
    QFont windowFont(QStringLiteral("Tahoma"));
    windowFont.setPixelSize(11);
    setFont(windowFont);

    // Both come before the panels, since the parameter editor takes references to them.
    m_context = new DeviceContext(this);
    m_context->setObjectName(QStringLiteral("DeviceContext"));
    m_session = new DocumentSession(this);
    m_session->setObjectName(QStringLiteral("DocumentSession"));

    createPanels();
    bindHandlers();

    // The sink writes into two views that createPanels() has made, and the document actions and
    // the engine in turn take a reference to the sink.
    m_logSink = std::make_unique<LogViewSink>(m_pages->memoFull(), m_pages->setLog());
    m_documentActions = new DocumentActions(*m_context, *m_session, *m_treeView, *m_panelEdit, *m_prompts, *m_logSink,
                                            *m_deviceStrip->deviceTypeBox(), this);
    // The buttons are found by object name. After a rename the code would still compile, but
    // findChild() would give null.
    m_documentActions->setFileButtons(findChild<QWidget*>(QStringLiteral("BOpenXML")),
                                      findChild<QWidget*>(QStringLiteral("BSaveXML")));
    m_documentActions->setItemActions(action("AGetConfigItem"), action("APutConfigItem"));
    m_documentActions->setDialogParent(this);
    m_documentActions->setOpenDirectory(QCoreApplication::applicationDirPath());
    // The controls that open, choose or save a document; AutoDef's template, which comes through
    // the receiver instead, is refused by DocumentActions itself while the hold lasts.
    m_documentHold = new DocumentHold(this);
    m_documentHold->setControls({m_deviceStrip->deviceTypeBox(), action("ALoadConfig"), action("ASaveConfig")});
    m_documentActions->setDocumentHold(m_documentHold);
    m_panelEdit->setItemActions(action("AGetConfigItem"), action("APutConfigItem"));

    // The order of a session's start: the link and its handlers, then from the settings file the
    // window's bounds, the communication values, the tree's width, the custom command box and the
    // ports, the receiver, the first page, the title, the log file.
    createEngine();
    // Follows createEngine(), because the comparison takes the bulk transfer, the link and the
    // safe writer from it.
    createCompare();
    m_windowState.restore(*this, *m_settings);
    restoreCommunication();
    m_configurationPage->setTreeWidth(m_settings->value(Setting::TV1));
    m_commandBox->restore(*m_settings);
    m_portStrip->selectStartPort(m_settings->value(Setting::PortName));
    showDemoHint();

    m_pages->setCurrentIndex(0);
    m_session->setDocumentName(QStringLiteral("NONE"));
    // Called directly because the signals that keep the title current are connected only below,
    // after the first document name has been set.
    UpdateTitle();
    connect(m_session, &DocumentSession::titleUpdateRequested, this, &TForm1::UpdateTitle);
    connect(m_session, &DocumentSession::documentNameChanged, this, &TForm1::UpdateTitle);
    connect(m_context, &DeviceContext::documentModifiedChanged, this, &TForm1::UpdateTitle);
    m_logFile->OpenLogFile();
}

// Builds the widgets in order of dependence: the actions first, as the panels register theirs
// there, then the port strip, whose contents() is the parent of the device strip and the command
// box. No engine exists yet, so nothing here may call it.
void TForm1::createPanels()
{
    m_actions = new WindowActions(*this);
    m_actions->addWindowActions();
    m_actions->fillMenuBar(*menuBar(), [this]() { N10Click(); });

    m_portStrip = new PortStrip(*m_actions, this);
    m_deviceStrip = new DeviceStrip(*m_actions, m_portStrip->contents());
    m_commandBox = new CustomCommandBox(*m_actions, m_portStrip->contents());
    m_deviceStrip->placeIn(m_portStrip->deviceRow(), m_portStrip->firmwareRow());
    m_commandBox->placeIn(m_portStrip->commandCaptionRow(), m_portStrip->commandRow());
    m_portStrip->finishRows();

    m_pages = new LogPages(*m_actions, this);
    m_treeView = new ParameterTree(m_pages);
    m_panelEdit = new ParameterEditor(*m_context, *m_session, *m_prompts, m_pages, ParameterEditor::Fields::WhenNeeded);
    m_configurationPage = new ConfigurationPage(m_treeView, m_panelEdit, m_pages);
    m_pages->addConfigurationPage(m_configurationPage);

    // The engine is looked up when a command runs, not now: it is created only after the panels.
    m_quickCommands = new QuickCommandPanel(
        *m_actions, [this](const QString& action) { deviceActions().runQuickCommand(action); }, this);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("CentralWidget"));
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(2, 0, 2, 0);
    centralLayout->setSpacing(2);
    centralLayout->addWidget(m_portStrip);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(2);
    // The pages take all spare width while the command column keeps its fixed 137. In a central
    // widget 800 wide, less margins of 2 + 2 and a gap of 2, the pages get 657.
    middle->addWidget(m_pages, 1);
    middle->addWidget(m_quickCommands);
    centralLayout->addLayout(middle, 1);
    setCentralWidget(central);

    m_statusBar = new WindowStatusBar(m_programVersion, this);
    setStatusBar(m_statusBar);
}

// Ties action names to member functions. The handlers may use the engine although it does not
// exist yet, because they run only when an action is triggered.
void TForm1::bindHandlers()
{
    const struct
    {
        const char* action;
        void (TForm1::*handler)();
    } handlers[] = {
        {"APortOpen", &TForm1::APortOpenExecute},
        {"APortClose", &TForm1::APortCloseExecute},
        {"APortRefreshBtn", &TForm1::APortRefreshBtnExecute},
        {"APortRefresh", &TForm1::APortRefreshExecute},
        {"AGetConfig", &TForm1::AGetConfigExecute},
        {"AGetConfigItem", &TForm1::AGetConfigItemExecute},
        {"APutConfig", &TForm1::APutConfigExecute},
        {"APutConfigItem", &TForm1::APutConfigItemExecute},
        {"AStopOperation", &TForm1::AStopOperationExecute},
        {"AAutoConfig", &TForm1::AAutoConfigExecute},
        {"AAutoConfigDef", &TForm1::AAutoConfigDefExecute},
        {"ASendCustomCommand", &TForm1::ASendCustomCommandExecute},
        {"AEnableDevWork", &TForm1::AEnableDevWorkExecute},
        {"ADisableDevWork", &TForm1::ADisableDevWorkExecute},
        {"AEnableDevCMD", &TForm1::AEnableDevCMDExecute},
        {"ADisableDevCMD", &TForm1::ADisableDevCMDExecute},
        {"ASendPass", &TForm1::ASendPassExecute},
        {"ALoadConfig", &TForm1::ALoadConfigExecute},
        {"ASaveConfig", &TForm1::ASaveConfigExecute},
        {"AOpenSettingForm", &TForm1::AOpenSettingFormExecute},
        {"AOpenSettingBtn", &TForm1::AOpenSettingBtnExecute},
        {"AExit", &TForm1::AExitExecute},
    };
    // The handler pointer is copied into each lambda, since the table is local and gone when this
    // method returns.
    for (const auto& h : handlers)
        m_actions->bind(h.action, [this, handler = h.handler]() { (this->*handler)(); });

    connect(m_deviceStrip, &DeviceStrip::modelChosen, this, &TForm1::CBTrassTypeSelect);
    connect(m_commandBox, &CustomCommandBox::picked, this, &TForm1::cbCustomCommandSelect);
    connect(m_quickCommands, &QuickCommandPanel::logoClicked, this, &TForm1::Image1Click);
}

// Needs the log sink, the document actions, the document hold and the panels, all of which it
// hands to the engine or connects to it.
void TForm1::createEngine()
{
    m_engine = std::make_unique<DeviceEngine>(*m_context, *m_logSink, this);
    SerialLink& link = m_engine->link();
    link.setObjectName(QStringLiteral("SerialLink"));
    connect(&link, &SerialLink::portOpened, this, &TForm1::PortOpened);
    connect(&link, &SerialLink::portClosed, this, &TForm1::PortClosed);

    m_logFile = std::make_unique<LogFile>(m_logSink.get());
    m_engine->setLineRecorder(m_logFile.get());
    // Called when the receiver wants a template for the identified model. The number passed in is
    // not used; DocumentActions selects the model itself.
    m_engine->dispatcher().setTemplateLoader([this](int) {
        m_documentActions->selectIdentifiedModel();
        return true;
    });
    m_deviceStrip->connectEngine(*m_engine);

    BulkTransfer& bulk = m_engine->bulk();
    bulk.setObjectName(QStringLiteral("BulkTransfer"));
    connect(&bulk, &BulkTransfer::runningChanged, this, &TForm1::bulkRunningChanged);
    connect(&bulk, &BulkTransfer::statusTextChanged, this, &TForm1::setStatusText);
    connect(&bulk, &BulkTransfer::progressChanged, m_portStrip, &PortStrip::setProgress);

    m_commandBox->connectEngine(m_engine->actions());

    m_safeWriter = new SafeWriter(*m_engine, this);
    m_safeWriter->setDocumentHold(m_documentHold);
    // Shares the status text with the bulk transfer, so the verdict of a check replaces the last
    // transfer message.
    connect(m_safeWriter, &SafeWriter::verificationReported, this, &TForm1::setStatusText);
}

// Adds the comparison and its button in the tree's filter bar, then connects every source of
// changed values to the views that depend on them.
void TForm1::createCompare()
{
    BulkTransfer& bulk = m_engine->bulk();
    m_compare =
        new CompareActions(*m_context, *m_session, bulk, m_engine->link(), *m_safeWriter, *m_prompts, this, this);
    m_compare->setDocumentHold(m_documentHold);
    TreePane* pane = treePane();
    auto* compareButton = new QToolButton(pane);
    compareButton->setObjectName(QStringLiteral("BCompare"));
    KeepTranslated(compareButton, [compareButton] { compareButton->setText(tr("Сравнить")); });
    // The compare actions are not widgets: the button keeps their texts in the chosen language too.
    KeepTranslated(compareButton, [this] { m_compare->retranslate(); });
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
    // Only the end of a transfer matters here; the same signal with true announces its start.
    connect(&bulk, &BulkTransfer::runningChanged, this, [valuesChanged](bool running) {
        if (!running)
            valuesChanged();
    });
    connect(m_panelEdit, &ParameterEditor::elementApplied, this, valuesChanged);
    connect(m_safeWriter, &SafeWriter::writeFinished, this, valuesChanged);
    connect(m_treeView, &ParameterTree::treeBuilt, m_compare, &CompareActions::documentChanged);
    connect(m_safeWriter, &SafeWriter::verificationFailed, m_compare, &CompareActions::offerVerification);
    // Values taken from a comparison may belong to the node now in the editor, so it is loaded
    // again. A pending edit is left alone, as reloading would discard what the operator has typed.
    connect(m_compare, &CompareActions::documentValuesTaken, this, [this, pane] {
        pane->documentValuesChanged();
        if (!m_session->EditPending())
            m_panelEdit->TreeView1Change(m_treeView->selectedNode());
    });
}

// Reads the selected port, so it has to run after selectStartPort(). The hint appears only if a
// demo port exists and is the one selected.
void TForm1::showDemoHint()
{
    const QString demo = AppPaths::demoPort();
    if (demo.isEmpty() || m_portStrip->currentPort() != demo)
        return;
    // Once, in the status bar: the logs stay the device's and the program's own.
    m_statusBar->showHint(
        tr("Демо: виртуальный трекер на порту %1. Откройте порт, нажмите AutoDef, затем Прочитать.").arg(demo));
    // An empty text clears the hint at the first opening of the port; the connection then removes
    // itself.
    connect(
        &serialLink(), &SerialLink::portOpened, m_statusBar, [this]() { m_statusBar->showHint(QString()); },
        Qt::SingleShotConnection);
}

// The one place where new communication values take effect, at the start and after the settings
// dialog. The password and the transfer limits reach the engine at once; the baud rate just stays
// in m_comm until APortOpenExecute() next uses it.
void TForm1::setCommunication(const CommunicationSettings& values)
{
    m_comm = values;
    m_engine->setPassword(values.DevPass);
    BulkSettings bulk;
    bulk.ParamsCount = values.ParamsCount;
    bulk.ParamsLen = values.ParamsLen;
    bulk.WaitTime = values.WaitTime;
    // The stored number is passed on unchanged, so both sides must use the same value for the
    // automatic choice. If they drift apart, the build stops here.
    static_assert(Setting::AutoRequestsInFlight == BulkSettings::kAutoInFlight);
    bulk.RequestsInFlight = values.RequestsInFlight;
    m_engine->bulk().setSettings(bulk);
}

void TForm1::showRepliesPage()
{
    m_pages->showReplies();
}

void TForm1::message(const QString& text)
{
    m_prompts->information(this, text);
}

// Runs at the start and end of each bulk operation. A safe write can consist of several, so the
// views unlock between its steps, while its document hold lasts for the whole write.
void TForm1::bulkRunningChanged(bool running, BulkTransfer::Operation operation)
{
    const bool reading = operation == BulkTransfer::Operation::Read;
    if (running) {
        m_documentActions->LockDocumentViews();
        m_actions->bulkStarted(reading);
        m_portStrip->showProgress(reading);
        return;
    }
    m_actions->bulkFinished(reading);
    m_documentActions->UnlockDocumentViews();
    m_portStrip->hideProgress();
}

// A window destroyed without being closed still saves its session. That has to come first, while
// the engine, the panels and the document actions are all alive.
TForm1::~TForm1()
{
    if (!m_closed)
        FormClose();
    // The engine holds references to the log sink and the log file, which go before the
    // window's children do: release it first, in a fixed order.
    delete m_documentActions;
    m_documentActions = nullptr;
    m_engine.reset();
    // The panels outlive this part of the window: QWidget's destructor closes the window, and
    // the focus leaving the command box makes it give signals while TForm1 is already gone.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

LogSink& TForm1::logSink()
{
    return *m_logSink;
}

RichLogView* TForm1::memoFull() const
{
    return m_pages->memoFull();
}

RichLogView* TForm1::setLog() const
{
    return m_pages->setLog();
}

QComboBox* TForm1::deviceTypeBox() const
{
    return m_deviceStrip->deviceTypeBox();
}

TreePane* TForm1::treePane() const
{
    return m_configurationPage->treePane();
}

QTabWidget* TForm1::pageControl() const
{
    return m_pages;
}

CommandHistory& TForm1::commandHistory()
{
    return m_commandBox->history();
}

QAction* TForm1::action(const char* name) const
{
    return m_actions->action(name);
}

// The dialogs are built when first wanted: the window appears sooner, and most sessions never
// open them.
TForm2* TForm1::settingsDialog()
{
    if (!m_form2) {
        m_form2 = new TForm2(this);
        // PortOpened() and PortClosed() skip a dialog that is not built yet, so a new one takes
        // over the link's present state here.
        m_form2->baudRateBox()->setEnabled(!m_engine->link().Connected());
    }
    return m_form2;
}

TAboutBox* TForm1::aboutBox()
{
    if (!m_aboutBox) {
        m_aboutBox = new TAboutBox(m_programVersion, ProjectLinks::fromBuild(), this);
        // m_openUrl is read at the click, so an opener set later with setUrlOpener() also serves a
        // dialog already built.
        m_aboutBox->setUrlOpener([this](const QUrl& url) { m_openUrl(url); });
    }
    return m_aboutBox;
}

void TForm1::setUrlOpener(UrlOpener opener)
{
    m_openUrl = std::move(opener);
}

// Needs the engine: setCommunication() passes values to it directly, and the safe writer passes it
// the retry count. An error in the stored values goes to the replies log and does not stop the
// start.
void TForm1::restoreCommunication()
{
    const Result<CommunicationSettings> values = m_settings->communication();
    if (!values)
        m_logSink->write(LogChannel::Replies, LogKind::Error, values.error(), true);
    setCommunication(values.value());
    m_safeWriter->setSettings(m_settings->safeWriting());
}

QStringList TForm1::listPorts()
{
    return PortStrip::listPorts();
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events come again whenever the window is hidden and shown, but the stored state is
    // applied only the first time.
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TForm1::FormShow()
{
    m_windowState.applyAtFirstShow(*this);
}

// The operator can still keep the window open while unsaved work is being settled; the event is
// then ignored and nothing is saved or closed. Once the session is saved, a further close event is
// simply accepted.
void TForm1::closeEvent(QCloseEvent* event)
{
    if (!m_closed && !m_documentActions->settleUnsavedWork()) {
        event->ignore();
        return;
    }
    if (!m_closed)
        FormClose();
    event->accept();
}

void TForm1::FormClose()
{
    // Set before anything else, because the warnings below run their own event loop: a close event
    // arriving meanwhile, or the destructor later, must not save a second time.
    m_closed = true;
    // The port closes first, so its line is the last one the replies log receives.
    if (serialLink().Connected())
        serialLink().APortCloseExecute();

    AppSettings& s = *m_settings;
    m_windowState.save(*this, s);
    s.setValue(Setting::PortName, m_portStrip->currentPort());
    // A failure here or in sync() is shown to the operator, but the remaining steps and the
    // closing go on.
    if (const Outcome stored = s.setCommunication(m_comm); !stored)
        m_prompts->warning(this, stored.error());
    s.setSafeWriting(m_safeWriter->settings());
    m_commandBox->save(s);
    s.setValue(Setting::TV1, m_configurationPage->treeWidth());
    if (const Outcome synced = s.sync(); !synced)
        m_prompts->warning(this, synced.error());
}

// ---- title and groups ----

void TForm1::UpdateTitle()
{
    QString name = m_session->DocumentName();
    // Keeps what follows the last backslash, slash or colon. In "C:\cfg\a.xml" the last one is at
    // index 6, so the name from index 7 on is "a.xml". "NONE" has none of them: the result is -1
    // and the whole name stays.
    const int cut = qMax(qMax(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/'))),
                         name.lastIndexOf(QLatin1Char(':')));
    name = name.mid(cut + 1);
    QString title = QStringLiteral("ZRxxx Configurator ") + m_programVersion + QStringLiteral(" -  ") + name;
    if (m_context->DocumentModified())
        title += QLatin1Char('*');
    setWindowTitle(title);
}

void TForm1::AEnableDevWorkExecute()
{
    m_actions->enableDevWork();
}

void TForm1::ADisableDevWorkExecute()
{
    m_actions->disableDevWork();
}

void TForm1::AEnableDevCMDExecute()
{
    m_actions->enableDevCmd();
}

void TForm1::ADisableDevCMDExecute()
{
    m_actions->disableDevCmd();
}

void TForm1::setStatusText(const QString& text)
{
    m_statusBar->setOperationText(text);
}

QString TForm1::statusText() const
{
    return m_statusBar->operationText();
}

// ---- handlers bound to the engine ----

void TForm1::APortOpenExecute()
{
    SerialLink& link = serialLink();
    // Port and baud rate are read at every opening, so a choice made while the port was closed
    // applies now. The controls change in PortOpened(), on the link's signal, and not here.
    link.setPortName(m_portStrip->currentPort());
    link.setBaudRate(m_comm.BaudRate);
    if (const Outcome opened = link.APortOpenExecute(); !opened)
        m_prompts->warning(this, opened.error());
}

void TForm1::APortCloseExecute()
{
    // A running transfer is cancelled while the link is still open, and only then is the port
    // closed.
    AStopOperationExecute();
    serialLink().APortCloseExecute();
}

void TForm1::APortRefreshExecute()
{
    m_portStrip->fillPorts(QString());
}

void TForm1::APortRefreshBtnExecute()
{
    APortRefreshExecute();
}

// The port and the baud rate take effect only on opening, so both choices are locked until
// PortClosed().
void TForm1::PortOpened()
{
    m_actions->portOpened();
    if (m_form2)
        m_form2->baudRateBox()->setEnabled(false);
    m_portStrip->setPortChoiceEnabled(false);
}

void TForm1::PortClosed()
{
    m_actions->portClosed();
    if (m_form2)
        m_form2->baudRateBox()->setEnabled(true);
    m_portStrip->setPortChoiceEnabled(true);
}

void TForm1::PortLineError() {}

void TForm1::AGetConfigExecute()
{
    bulkTransfer().startRead();
}

void TForm1::AGetConfigItemExecute()
{
    if (!m_treeView->selectedNode()) {
        m_logSink->write(LogChannel::Replies, LogKind::Error, tr("Загрузите шаблон или конфигурацию !!!!"), true);
        showRepliesPage();
        return;
    }
    // The editor shows the node's values as read once the read is over.
    const QMetaObject::Connection refresh =
        connect(&bulkTransfer(), &BulkTransfer::finished, this, &TForm1::showSelectedNode, Qt::SingleShotConnection);
    // A read that did not start must not leave the connection behind, or the end of some later
    // transfer would trigger it. It is made before the start so that even a read ending at once is
    // not missed.
    if (!bulkTransfer().start(BulkTransfer::Operation::Read, m_treeView->selectedElement()))
        disconnect(refresh);
}

// The bulk transfer alone is not enough: a safe write or a comparison runs several transfers and
// is still busy between them. The comparison is tested for null because it is created after the
// engine.
bool TForm1::deviceBusy() const
{
    return m_engine->bulk().isRunning() || m_safeWriter->isRunning() || (m_compare && m_compare->isBusy());
}

void TForm1::showSelectedNode()
{
    m_panelEdit->TreeView1Change(m_treeView->selectedNode());
}

// The root may be null when no document is loaded; SafeWriter::write() then leaves the refusal to
// the bulk write.
void TForm1::APutConfigExecute()
{
    m_safeWriter->write(m_context->document().RootElement());
}

void TForm1::APutConfigItemExecute()
{
    if (!m_treeView->selectedNode()) {
        m_logSink->write(LogChannel::Replies, LogKind::Error, tr("Загрузите шаблон или конфигурацию !!!!"), true);
        showRepliesPage();
        return;
    }
    // Waits for writeFinished, which follows the check as well, rather than for the end of a
    // single transfer. The connection must exist before write() is called, as the signal is sent
    // before write() returns.
    const QMetaObject::Connection refresh =
        connect(m_safeWriter, &SafeWriter::writeFinished, this, &TForm1::showSelectedNode, Qt::SingleShotConnection);
    if (!m_safeWriter->write(m_treeView->selectedElement()) && !m_safeWriter->isRunning())
        disconnect(refresh);
}

void TForm1::AStopOperationExecute()
{
    // Every step of a safe write or a comparison is a bulk operation: it ends, and no step follows.
    bulkTransfer().cancel();
}

void TForm1::AAutoConfigExecute()
{
    deviceActions().AAutoConfigExecute();
}

void TForm1::AAutoConfigDefExecute()
{
    // The identified model's template will replace the document: unsaved work is settled first.
    if (!m_documentActions->settleUnsavedWork())
        return;
    // The model's template arrives later, through the template loader set in createEngine().
    deviceActions().AAutoConfigDefExecute();
}

void TForm1::ASendPassExecute()
{
    serialLink().ASendPassExecute();
}

void TForm1::ASendCustomCommandExecute()
{
    m_commandBox->send(deviceActions());
}

void TForm1::cbCustomCommandSelect(int index)
{
    m_commandBox->pick(index);
}

bool TForm1::cbCustomCommandKeyDown(QKeyEvent* event)
{
    return m_commandBox->keyDown(event);
}

void TForm1::ALoadConfigExecute()
{
    m_documentActions->ALoadConfigExecute();
}

void TForm1::ASaveConfigExecute()
{
    m_documentActions->ASaveConfigExecute();
}

void TForm1::CBTrassTypeSelect()
{
    m_documentActions->CBTrassTypeSelect();
}

// ---- dialogs ----

TForm2* TForm1::filledSettingsDialog()
{
    // The same dialog object serves every opening, so it is filled anew each time; otherwise edits
    // cancelled earlier would still be in it.
    TForm2* dialog = settingsDialog();
    dialog->load(m_comm);
    dialog->loadSafeWriting(m_safeWriter->settings());
    dialog->setLanguage(Language::choice());
    return dialog;
}

void TForm1::AOpenSettingFormExecute()
{
    TForm2* dialog = filledSettingsDialog();
    if (dialog->exec() != QDialog::Accepted)
        return;
    // These values apply at once but go to the settings only in FormClose(). A changed language is
    // put into the settings right here.
    setCommunication(dialog->values());
    m_safeWriter->setSettings(dialog->safeWriting());
    // Left as it was, a language given by --lang holds for this run only and is not stored.
    if (const QString language = dialog->language(); language != Language::choice()) {
        Language::apply(language);
        m_settings->setValue(Setting::Language, language);
    }
}

void TForm1::AOpenSettingBtnExecute()
{
    AOpenSettingFormExecute();
}

void TForm1::AExitExecute()
{
    // Goes through closeEvent(), so leaving by the action also settles unsaved work and saves the
    // session.
    close();
}

void TForm1::N10Click()
{
    aboutBox()->exec();
}

void TForm1::N3Click()
{
    m_pages->clearPopupView();
}

void TForm1::Image1Click()
{
    // Without a home page set at build time, a click on the logo does nothing.
    if (const QString home = ProjectLinks::fromBuild().homePage; !home.isEmpty())
        m_openUrl(QUrl(home));
}

} // namespace zr
