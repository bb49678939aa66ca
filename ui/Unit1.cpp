#include "ui/Unit1.h"

#include "ZrVersion.h"
#include "device/DeviceActions.h"
#include "device/DeviceContext.h"
#include "device/ResponseDispatcher.h"
#include "device/SerialLink.h"
#include "document/CommandTable.h"
#include "document/DeviceCatalogue.h"
#include "settings/AppPaths.h"
#include "settings/AppSettings.h"
#include "settings/CommandHistory.h"
#include "settings/LogFile.h"
#include "ui/ActionBinding.h"
#include "ui/DocumentActions.h"
#include "ui/DocumentSession.h"
#include "ui/LogView.h"
#include "ui/ParameterEditor.h"
#include "ui/ParameterTree.h"
#include "ui/ProductLogo.h"
#include "ui/ProjectLinks.h"
#include "ui/QtOperatorPrompts.h"
#include "ui/RichLogView.h"
#include "ui/Unit2.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <array>

namespace zr {

namespace {

const char* const kCategory = "category";

QString actionCategory(const QAction* action)
{
    return action->property(kCategory).toString();
}

QPushButton* makeButton(QWidget* parent, const char* name, QAction* action, const QString& caption = QString())
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    BindButtonToAction(button, action, caption);
    return button;
}

QLabel* makeLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    return label;
}

} // namespace

TForm1::TForm1(std::shared_ptr<OperatorPrompts> prompts, QWidget* parent)
    : QMainWindow(parent), m_prompts(prompts ? std::move(prompts) : std::make_shared<QtOperatorPrompts>()),
      m_openUrl(DesktopUrlOpener())
{
    setObjectName(QStringLiteral("Form1"));
    setMinimumSize(100, 100);
    QFont windowFont(QStringLiteral("Tahoma"));
    windowFont.setPixelSize(11);
    setFont(windowFont);

    m_context = new DeviceContext(this);
    m_context->setObjectName(QStringLiteral("DeviceContext"));
    m_session = new DocumentSession(this);
    m_session->setObjectName(QStringLiteral("DocumentSession"));

    createActions();
    createMenus();

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("CentralWidget"));
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(2, 0, 2, 0);
    centralLayout->setSpacing(2);
    centralLayout->addWidget(createSettingsStrip());
    auto* middle = new QHBoxLayout;
    middle->setSpacing(2);
    middle->addWidget(createPages(), 1);
    middle->addWidget(createCommandColumn());
    centralLayout->addLayout(middle, 1);
    setCentralWidget(central);
    createStatusBar();
    createPM1();

    m_logSink = std::make_unique<LogViewSink>(m_memoFull, m_setLog);
    m_form2 = new TForm2(this);
    m_documentActions = new DocumentActions(*m_context, *m_session, *m_treeView, *m_panelEdit, *m_prompts, *m_logSink,
                                            *m_cbTrassType, this);
    m_documentActions->setFileButtons(findChild<QWidget*>(QStringLiteral("BOpenXML")),
                                      findChild<QWidget*>(QStringLiteral("BSaveXML")));
    m_documentActions->setItemActions(action("AGetConfigItem"), action("APutConfigItem"));
    m_documentActions->setDialogParent(this);
    m_documentActions->setOpenDirectory(QCoreApplication::applicationDirPath());
    m_panelEdit->setItemActions(action("AGetConfigItem"), action("APutConfigItem"));

    // The order of a session's start: the link and its handlers, the settings file, the window's
    // bounds, the communication values, the tree's width, the custom command box and the ports,
    // the receiver, the first page, the title, the log file.
    createEngine();
    m_settings = std::make_unique<AppSettings>();
    restoreWindow();
    restoreCommunication();
    // The splitter is sized only once its page is first shown; the width is applied then.
    m_treeWidth = m_settings->value(Setting::TV1);
    m_splitter->installEventFilter(this);
    restoreCustomCommand();
    const QString storedPort = m_settings->value(Setting::PortName);
    fillPorts(storedPort);
    // Without the stored port, an offered extra port (the demo's virtual tracker) is the likely choice.
    if (const QStringList extra = AppPaths::extraPorts();
        !extra.isEmpty() && m_cbPorts->currentText().compare(storedPort, Qt::CaseInsensitive) != 0)
        m_cbPorts->setCurrentIndex(qMax(0, m_cbPorts->findText(extra.first())));

    m_pageControl->setCurrentIndex(0);
    m_programVersion = QStringLiteral(ZR_VERSION_STRING);
    m_session->setDocumentName(QStringLiteral("NONE"));
    UpdateTitle();
    connect(m_session, &DocumentSession::titleUpdateRequested, this, &TForm1::UpdateTitle);
    connect(m_session, &DocumentSession::documentNameChanged, this, &TForm1::UpdateTitle);
    connect(m_context, &DeviceContext::documentModifiedChanged, this, &TForm1::UpdateTitle);
    m_logFile->OpenLogFile();

    m_aboutBox = new TAboutBox(m_programVersion, this);
    m_aboutBox->setUrlOpener([this](const QUrl& url) { m_openUrl(url); });
}

void TForm1::createEngine()
{
    m_engine = std::make_unique<DeviceEngine>(*m_context, *m_logSink, this);
    m_link = &m_engine->link();
    m_link->setObjectName(QStringLiteral("SerialLink"));
    connect(m_link, &SerialLink::portOpened, this, &TForm1::PortOpened);
    connect(m_link, &SerialLink::portClosed, this, &TForm1::PortClosed);

    m_logFile = std::make_unique<LogFile>(m_logSink.get());
    m_dispatcher = &m_engine->dispatcher();
    m_engine->setLineRecorder(m_logFile.get());
    m_dispatcher->setTemplateLoader([this](int) {
        m_documentActions->selectIdentifiedModel();
        return true;
    });
    connect(m_dispatcher, &ResponseDispatcher::firmwareReceived, m_eFw, &QLineEdit::setText);
    connect(m_dispatcher, &ResponseDispatcher::imeiReceived, m_eImei, &QLineEdit::setText);
    connect(m_context, &DeviceContext::deviceTypeChanged, this, [this](int type) {
        // Selecting by program must not run the operator's handler.
        const QSignalBlocker blocker(m_cbTrassType);
        m_cbTrassType->setCurrentIndex(type);
    });

    m_bulk = &m_engine->bulk();
    m_bulk->setObjectName(QStringLiteral("BulkTransfer"));
    connect(m_bulk, &BulkTransfer::runningChanged, this, &TForm1::bulkRunningChanged);
    connect(m_bulk, &BulkTransfer::statusTextChanged, this, &TForm1::setStatusText);
    connect(m_bulk, &BulkTransfer::progressChanged, this, [this](int percent) {
        QProgressBar* bar = m_bulkOperation == BulkTransfer::Operation::Write ? m_pbSend : m_pbRead;
        bar->setValue(percent);
        if (bar->isVisible())
            bar->repaint();
    });

    m_history = new CommandHistory(this);
    connect(m_history, &CommandHistory::itemsChanged, this, &TForm1::showHistory);
    m_deviceActions = &m_engine->actions();
    connect(m_deviceActions, &DeviceActions::customCommandSent, m_history, &CommandHistory::add);
    connect(m_deviceActions, &DeviceActions::identificationStarted, this, [this]() {
        m_eImei->clear();
        m_eFw->clear();
    });
}

void TForm1::setCommunication(const CommunicationSettings& values)
{
    m_comm = values;
    m_engine->setPassword(values.DevPass);
    BulkSettings bulk;
    bulk.ParamsCount = values.ParamsCount;
    bulk.ParamsLen = values.ParamsLen;
    bulk.WaitTime = values.WaitTime;
    bulk.RequestsInFlight = values.RequestsInFlight;
    m_bulk->setSettings(bulk);
}

void TForm1::showRepliesPage()
{
    m_pageControl->setCurrentIndex(1);
}

void TForm1::message(const QString& text)
{
    m_prompts->information(this, text);
}

void TForm1::bulkRunningChanged(bool running, BulkTransfer::Operation operation)
{
    const bool reading = operation == BulkTransfer::Operation::Read;
    QPushButton* button = reading ? m_bReadConfig : m_bSendConfig;
    QProgressBar* bar = reading ? m_pbRead : m_pbSend;
    if (running) {
        m_bulkOperation = operation;
        m_documentActions->LockDocumentViews();
        ADisableDevCMDExecute();
        for (const char* name : {"AGetConfig", "APutConfig", "APutConfigItem", "AGetConfigItem"})
            action(name)->setEnabled(false);
        action("AStopOperation")->setEnabled(true);
        for (const char* name : reading ? std::array<const char*, 2>{"AGetConfig", "AGetConfigItem"}
                                        : std::array<const char*, 2>{"APutConfig", "APutConfigItem"})
            action(name)->setVisible(false);
        bar->setGeometry(button->geometry());
        bar->setValue(0);
        bar->show();
        bar->raise();
        bar->repaint();
        return;
    }
    for (const char* name : {"AGetConfig", "APutConfig", "APutConfigItem", "AGetConfigItem"})
        action(name)->setEnabled(true);
    action("AStopOperation")->setEnabled(false);
    m_documentActions->UnlockDocumentViews();
    AEnableDevCMDExecute();
    bar->setValue(0);
    bar->hide();
    for (const char* name : reading ? std::array<const char*, 2>{"AGetConfig", "AGetConfigItem"}
                                    : std::array<const char*, 2>{"APutConfig", "APutConfigItem"})
        action(name)->setVisible(true);
    m_bulkOperation = BulkTransfer::Operation::None;
}

TForm1::~TForm1()
{
    if (!m_closed)
        FormClose();
    // The engine holds references to the log sink and the log file, which go before the
    // window's children do: release it first, in a fixed order.
    delete m_documentActions;
    m_documentActions = nullptr;
    m_engine.reset();
    m_bulk = nullptr;
    m_deviceActions = nullptr;
    m_dispatcher = nullptr;
    m_link = nullptr;
}

LogSink& TForm1::logSink()
{
    return *m_logSink;
}

QAction* TForm1::action(const char* name) const
{
    for (QAction* a : m_actions) {
        if (a->objectName() == QLatin1String(name))
            return a;
    }
    return nullptr;
}

void TForm1::setUrlOpener(UrlOpener opener)
{
    m_openUrl = std::move(opener);
}

QAction* TForm1::addAction(const char* name, const QString& caption, const QString& category, bool enabled,
                           const QString& hint)
{
    auto* a = new QAction(caption, m_actionList);
    a->setObjectName(QLatin1String(name));
    a->setProperty(kCategory, category);
    a->setEnabled(enabled);
    if (!hint.isEmpty())
        a->setToolTip(hint);
    m_actions.append(a);
    QWidget::addAction(a);
    return a;
}

void TForm1::createActions()
{
    m_actionList = new QObject(this);
    m_actionList->setObjectName(QStringLiteral("ActionList1"));

    const QString port = QStringLiteral("Port");
    const QString devWork = QStringLiteral("DevWork");
    const QString devCmd = QStringLiteral("DevCMD");
    const QString edit = QStringLiteral("Edit");

    auto bind = [this](QAction* a, void (TForm1::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler]() { (this->*handler)(); });
    };

    bind(addAction("APortOpen", tr("Открыть"), port, true, tr("Открыть порт")), &TForm1::APortOpenExecute);
    bind(addAction("APortClose", tr("Закрыть"), port, false, tr("Закрыть порт")), &TForm1::APortCloseExecute);
    QAction* refreshBtn = addAction("APortRefreshBtn", QString(), port, true, tr("Обновить список портов в системе"));
    refreshBtn->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    bind(refreshBtn, &TForm1::APortRefreshBtnExecute);
    bind(addAction("APortRefresh", QStringLiteral("APortRefresh"), port, true, tr("Обновить список портов в системе")),
         &TForm1::APortRefreshExecute);

    bind(addAction("AGetConfig", tr("Прочитать"), devWork, false, tr("Прочитать конфигурацию из устройства")),
         &TForm1::AGetConfigExecute);
    bind(
        addAction("AGetConfigItem", tr("Прочитать"), devWork, false, tr("Прочитать настройку параметра из устройства")),
        &TForm1::AGetConfigItemExecute);
    bind(addAction("APutConfig", tr("Записать"), devWork, false, tr("Записать конфигурацию в устройство")),
         &TForm1::APutConfigExecute);
    bind(addAction("APutConfigItem", tr("Записать"), devWork, false, tr("Записать настройку параметра в устройство")),
         &TForm1::APutConfigItemExecute);
    bind(addAction("AStopOperation", tr("Стоп"), devWork, false, tr("Прекратить выполнение текущей операции")),
         &TForm1::AStopOperationExecute);
    bind(addAction("AAutoConfig", tr("Авто"), devWork, false,
                   tr("Авто определение типа устройства, IMEI, версии прошивки")),
         &TForm1::AAutoConfigExecute);
    bind(addAction("AAutoConfigDef", QStringLiteral("AutoDef"), devWork, false), &TForm1::AAutoConfigDefExecute);
    bind(addAction("ASendCustomCommand", tr("Отправить"), devWork, false,
                   tr("Отправить произвольную команду на устройство")),
         &TForm1::ASendCustomCommandExecute);
    bind(addAction("AEnableDevWork", QStringLiteral("AEnableDevWork"), devWork, true), &TForm1::AEnableDevWorkExecute);
    bind(addAction("ADisableDevWork", QStringLiteral("ADisableDevWork"), devWork, true),
         &TForm1::ADisableDevWorkExecute);
    bind(addAction("AEnableDevCMD", QStringLiteral("AEnableDevCMD"), devWork, true), &TForm1::AEnableDevCMDExecute);
    bind(addAction("ADisableDevCMD", QStringLiteral("ADisableDevCMD"), devWork, true), &TForm1::ADisableDevCMDExecute);

    for (const QuickCommand& q : CommandTable::rows()) {
        QAction* a = addAction(q.action.toLatin1().constData(), q.caption, devCmd, false, CommandTable::hint(q));
        const QString name = q.action;
        connect(a, &QAction::triggered, this, [this, name]() { m_deviceActions->runQuickCommand(name); });
    }
    bind(addAction("ASendPass", QStringLiteral("ASendPass"), devCmd, true), &TForm1::ASendPassExecute);

    bind(addAction("ALoadConfig", tr("Открыть"), QString(), true, tr("Загрузить файл конфигурации")),
         &TForm1::ALoadConfigExecute);
    bind(addAction("ASaveConfig", tr("Сохранить"), QString(), true, tr("Сохранить конфигурацию в файл")),
         &TForm1::ASaveConfigExecute);
    bind(addAction("AOpenSettingForm", tr("Настройки"), QString(), true, tr("Настройки программы")),
         &TForm1::AOpenSettingFormExecute);
    QAction* settingsBtn = addAction("AOpenSettingBtn", QString(), QString(), true, tr("Настройки программы"));
    settingsBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    bind(settingsBtn, &TForm1::AOpenSettingBtnExecute);
    bind(addAction("AExit", tr("Выход"), QString(), true), &TForm1::AExitExecute);

    const struct
    {
        const char* name;
        const char* caption;
        QKeySequence keys;
        const char* slot;
    } edits[] = {
        {"EditCut1", QT_TR_NOOP("Вырезать"), QKeySequence(Qt::CTRL | Qt::Key_X), "cut"},
        {"EditCopy1", QT_TR_NOOP("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C), "copy"},
        {"EditPaste1", QT_TR_NOOP("Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V), "paste"},
        {"EditSelectAll1", QT_TR_NOOP("Выделить все"), QKeySequence(Qt::CTRL | Qt::Key_A), "selectAll"},
        {"EditUndo1", QT_TR_NOOP("Отменить"), QKeySequence(Qt::CTRL | Qt::Key_Z), "undo"},
        {"EditDelete1", QT_TR_NOOP("Удалить"), QKeySequence(Qt::Key_Delete), "del"},
    };
    for (const auto& e : edits) {
        QAction* a = addAction(e.name, tr(e.caption), edit, true);
        a->setShortcut(e.keys);
        // The focused text control handles its own keys first; the shortcut only shows in the menu
        // and serves controls that do not.
        a->setShortcutContext(Qt::WidgetShortcut);
        const char* slot = e.slot;
        connect(a, &QAction::triggered, this, [this, slot]() { runEditCommand(slot); });
    }
}

void TForm1::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = bar->addMenu(tr("Файл"));
    file->setObjectName(QStringLiteral("MFile"));
    // The menu items carry names of their own and follow their actions.
    for (const auto& [item, target] : {std::pair{"N4", "ALoadConfig"}, std::pair{"N5", "ASaveConfig"}}) {
        QAction* source = action(target);
        QAction* entry = file->addAction(source->text());
        entry->setObjectName(QLatin1String(item));
        auto sync = [entry, source]() {
            entry->setText(source->text());
            entry->setEnabled(source->isEnabled());
            entry->setVisible(source->isVisible());
        };
        connect(source, &QAction::changed, entry, sync);
        connect(entry, &QAction::triggered, source, [source]() { source->trigger(); });
    }
    file->addSeparator();
    file->addAction(action("AExit"));
    QMenu* port = bar->addMenu(tr("Порт"));
    port->setObjectName(QStringLiteral("MPort"));
    port->addAction(action("APortOpen"));
    port->addAction(action("APortClose"));
    QMenu* help = bar->addMenu(tr("Справка"));
    help->setObjectName(QStringLiteral("MHelp"));
    QAction* about = help->addAction(tr("О программе"));
    about->setObjectName(QStringLiteral("N10"));
    connect(about, &QAction::triggered, this, &TForm1::N10Click);
}

QWidget* TForm1::createSettingsStrip()
{
    auto* group = new QGroupBox(tr("Настройки"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    group->setFixedHeight(113);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(2, 2, 2, 2);

    auto* scroll = new QScrollArea(group);
    scroll->setObjectName(QStringLiteral("ScrollBox1"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    groupLayout->addWidget(scroll);

    auto* box = new QWidget(scroll);
    box->setObjectName(QStringLiteral("ScrollBoxContents"));
    scroll->setWidget(box);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(2, 0, 2, 0);
    rows->setSpacing(3);

    // First row: the port, the device transfer and the files.
    auto* row1 = new QHBoxLayout;
    m_cbPorts = new QComboBox(box);
    m_cbPorts->setObjectName(QStringLiteral("CBPorts"));
    m_cbPorts->setEditable(false);
    m_cbPorts->setMinimumWidth(130);
    m_cbPorts->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row1->addWidget(m_cbPorts);
    auto* sbRefresh = new QToolButton(box);
    sbRefresh->setObjectName(QStringLiteral("SBPortRefresh"));
    sbRefresh->setDefaultAction(action("APortRefreshBtn"));
    row1->addWidget(sbRefresh);
    auto* sbSettings = new QToolButton(box);
    sbSettings->setObjectName(QStringLiteral("SBSettings"));
    sbSettings->setDefaultAction(action("AOpenSettingBtn"));
    row1->addWidget(sbSettings);
    row1->addWidget(makeButton(box, "BPortOpen", action("APortOpen")));
    row1->addWidget(makeButton(box, "BPortClose", action("APortClose")));
    m_bReadConfig = makeButton(box, "BReadConfig", action("AGetConfig"));
    row1->addWidget(m_bReadConfig);
    m_bSendConfig = makeButton(box, "BSendConfig", action("APutConfig"));
    row1->addWidget(m_bSendConfig);
    row1->addWidget(makeButton(box, "BStopConfig", action("AStopOperation")));
    row1->addWidget(makeButton(box, "BOpenXML", action("ALoadConfig")));
    row1->addWidget(makeButton(box, "BSaveXML", action("ASaveConfig")));
    row1->addStretch(1);
    rows->addLayout(row1);

    // The progress bars are not in the layout: they are laid over their buttons while running.
    m_pbRead = new QProgressBar(box);
    m_pbRead->setObjectName(QStringLiteral("PBRead"));
    m_pbRead->setRange(0, 100);
    m_pbRead->setValue(0);
    m_pbRead->setTextVisible(false);
    m_pbRead->hide();
    m_pbSend = new QProgressBar(box);
    m_pbSend->setObjectName(QStringLiteral("PBSend"));
    m_pbSend->setRange(0, 100);
    m_pbSend->setValue(0);
    m_pbSend->setTextVisible(false);
    m_pbSend->hide();

    // Second row: the device type and identification.
    auto* row2 = new QHBoxLayout;
    row2->addWidget(makeLabel(box, tr("Тип устройства")));
    m_cbTrassType = new QComboBox(box);
    m_cbTrassType->setObjectName(QStringLiteral("CBTrassType"));
    m_cbTrassType->setEditable(false);
    m_cbTrassType->addItems(DeviceCatalogue::listTexts());
    m_cbTrassType->setCurrentIndex(0);
    m_cbTrassType->setMinimumWidth(130);
    connect(m_cbTrassType, QOverload<int>::of(&QComboBox::activated), this, [this]() { CBTrassTypeSelect(); });
    row2->addWidget(m_cbTrassType);
    row2->addWidget(makeButton(box, "BAutoTypeConfLoad", action("AAutoConfig")));
    row2->addWidget(makeButton(box, "DAutoDef", action("AAutoConfigDef")));
    row2->addWidget(makeLabel(box, tr("IMEI: ")));
    m_eImei = new QLineEdit(box);
    m_eImei->setObjectName(QStringLiteral("EIMEI"));
    m_eImei->setReadOnly(true);
    m_eImei->setFixedWidth(130);
    row2->addWidget(m_eImei);
    row2->addWidget(makeLabel(box, tr("Произвольная команда:")));
    row2->addStretch(1);
    rows->addLayout(row2);

    // Third row: firmware and the custom command.
    auto* row3 = new QHBoxLayout;
    row3->addWidget(makeLabel(box, tr("FW:")));
    m_eFw = new QLineEdit(box);
    m_eFw->setObjectName(QStringLiteral("EFW"));
    m_eFw->setReadOnly(true);
    m_eFw->setMinimumWidth(330);
    row3->addWidget(m_eFw, 2);
    m_cbCustomCommand = new QComboBox(box);
    m_cbCustomCommand->setObjectName(QStringLiteral("cbCustomCommand"));
    m_cbCustomCommand->setEditable(true);
    m_cbCustomCommand->setInsertPolicy(QComboBox::NoInsert);
    m_cbCustomCommand->setMinimumWidth(200);
    m_cbCustomCommand->installEventFilter(this);
    if (QLineEdit* line = m_cbCustomCommand->lineEdit())
        line->installEventFilter(this);
    connect(m_cbCustomCommand, QOverload<int>::of(&QComboBox::activated), this, &TForm1::cbCustomCommandSelect);
    row3->addWidget(m_cbCustomCommand, 1);
    row3->addWidget(makeButton(box, "bSendCommand", action("ASendCustomCommand")));
    row3->addStretch(0);
    rows->addLayout(row3);

    return group;
}

QWidget* TForm1::createPages()
{
    m_pageControl = new QTabWidget(this);
    m_pageControl->setObjectName(QStringLiteral("PageControl1"));

    auto* tab1 = new QWidget(m_pageControl);
    tab1->setObjectName(QStringLiteral("TabSheet1"));
    auto* tab1Layout = new QVBoxLayout(tab1);
    tab1Layout->setContentsMargins(0, 0, 0, 0);
    m_memoFull = new RichLogView(tab1);
    m_memoFull->setObjectName(QStringLiteral("MemoFull"));
    m_memoFull->setReadOnly(true);
    QPalette white = m_memoFull->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    m_memoFull->setPalette(white);
    tab1Layout->addWidget(m_memoFull);
    m_pageControl->addTab(tab1, tr("Лог"));

    auto* tab2 = new QWidget(m_pageControl);
    tab2->setObjectName(QStringLiteral("TabSheet2"));
    auto* tab2Layout = new QVBoxLayout(tab2);
    tab2Layout->setContentsMargins(0, 0, 0, 0);
    m_setLog = new RichLogView(tab2);
    m_setLog->setObjectName(QStringLiteral("SetLog"));
    tab2Layout->addWidget(m_setLog);
    m_pageControl->addTab(tab2, tr("Ответы устройства"));

    auto* tab3 = new QWidget(m_pageControl);
    tab3->setObjectName(QStringLiteral("TabSheet3"));
    auto* tab3Layout = new QVBoxLayout(tab3);
    tab3Layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, tab3);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_splitter->setChildrenCollapsible(false);
    m_treeView = new ParameterTree(m_splitter);
    m_treeView->setObjectName(QStringLiteral("TreeView1"));
    m_panelEdit = new ParameterEditor(*m_context, *m_session, *m_prompts, m_splitter);
    m_panelEdit->setObjectName(QStringLiteral("PanelEdit"));
    m_splitter->addWidget(m_treeView);
    m_splitter->addWidget(m_panelEdit);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    tab3Layout->addWidget(m_splitter);
    m_pageControl->addTab(tab3, tr("Конфигурация"));

    for (QWidget* view : {static_cast<QWidget*>(m_memoFull), static_cast<QWidget*>(m_setLog)}) {
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& pos) { showPopup(view, pos); });
    }
    m_pageControl->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pageControl->tabBar(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showPopup(m_pageControl->tabBar(), pos); });
    return m_pageControl;
}

QWidget* TForm1::createCommandColumn()
{
    auto* group = new QGroupBox(tr("Команды"), this);
    group->setObjectName(QStringLiteral("GBLow"));
    group->setFixedWidth(137);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    for (const QuickCommand& q : CommandTable::rows())
        layout->addWidget(makeButton(group, q.button.toLatin1().constData(), action(q.action.toLatin1().constData()),
                                     q.buttonCaption));
    layout->addStretch(1);

    auto* logo = new QLabel(group);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setPixmap(ProductLogo(96));
    logo->setAlignment(Qt::AlignCenter);
    logo->setCursor(Qt::PointingHandCursor);
    logo->setToolTip(ProjectLinks::homePage());
    logo->installEventFilter(this);
    layout->addWidget(logo);
    return group;
}

void TForm1::createStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    m_statusPanel0 = new QLabel(bar);
    m_statusPanel0->setObjectName(QStringLiteral("StatusBar1Panel0"));
    m_statusPanel0->setFixedWidth(250);
    m_statusPanel0->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_statusPanel0->setFrameShape(QFrame::Panel);
    m_statusPanel0->setFrameShadow(QFrame::Sunken);
    m_statusPanel1 = new QLabel(QStringLiteral(ZR_VERSION_STRING), bar);
    m_statusPanel1->setObjectName(QStringLiteral("StatusBar1Panel1"));
    m_statusPanel1->setFixedWidth(50);
    m_statusPanel1->setFrameShape(QFrame::Panel);
    m_statusPanel1->setFrameShadow(QFrame::Sunken);
    bar->addWidget(m_statusPanel0);
    bar->addWidget(m_statusPanel1);
}

void TForm1::createPM1()
{
    m_pm1 = new QMenu(this);
    m_pm1->setObjectName(QStringLiteral("PM1"));
    m_pm1->addAction(action("EditUndo1"));
    m_pm1->addSeparator();
    m_pm1->addAction(action("EditCut1"));
    m_pm1->addAction(action("EditCopy1"));
    m_pm1->addAction(action("EditPaste1"));
    m_pm1->addAction(action("EditDelete1"));
    m_pm1->addSeparator();
    m_pm1->addAction(action("EditSelectAll1"));
    QAction* clear = m_pm1->addAction(tr("Очистить"));
    clear->setObjectName(QStringLiteral("N3"));
    connect(clear, &QAction::triggered, this, &TForm1::N3Click);
}

void TForm1::showPopup(QWidget* component, const QPoint& pos)
{
    m_popupComponent = component;
    // Not exec(): the menu must not hold a nested loop, so a test can pick its items.
    m_pm1->popup(component->mapToGlobal(pos));
}

void TForm1::runEditCommand(const char* slot)
{
    QWidget* target = QApplication::focusWidget();
    const bool textControl = qobject_cast<QTextEdit*>(target) || qobject_cast<QLineEdit*>(target);
    if (!target || !isAncestorOf(target) || !textControl)
        target = m_popupComponent;
    if (auto* text = qobject_cast<QTextEdit*>(target)) {
        if (qstrcmp(slot, "del") == 0) {
            if (!text->isReadOnly())
                text->textCursor().removeSelectedText();
            return;
        }
        QMetaObject::invokeMethod(text, slot);
    } else if (auto* line = qobject_cast<QLineEdit*>(target)) {
        if (qstrcmp(slot, "del") == 0) {
            line->del();
            return;
        }
        QMetaObject::invokeMethod(line, slot);
    }
}

// ---- settings ----

void TForm1::restoreWindow()
{
    const AppSettings& s = *m_settings;
    m_savedWindowState = s.value(Setting::WindowState);
    // The registry's defaults are the designed bounds.
    QRect bounds(s.value(Setting::Left), s.value(Setting::Top), s.value(Setting::Width), s.value(Setting::Height));
    if (m_savedWindowState != 0) {
        bounds =
            QRect(s.value(Setting::RestoredLeft, bounds.left()), s.value(Setting::RestoredTop, bounds.top()),
                  s.value(Setting::RestoredWidth, bounds.width()), s.value(Setting::RestoredHeight, bounds.height()));
        // Only a maximised window comes back as it was; a minimised one opens normal.
        if (m_savedWindowState != 2)
            m_savedWindowState = 0;
    }
    setGeometry(bounds);
}

void TForm1::restoreCommunication()
{
    QString problem;
    const CommunicationSettings values = m_settings->communication(&problem);
    if (!problem.isEmpty())
        m_logSink->LogWrite(LogChannel::Replies, problem, true, LogColours::clRed);
    setCommunication(values);
}

void TForm1::restoreCustomCommand()
{
    const QString text = m_settings->value(Setting::CustCMD, m_cbCustomCommand->currentText());
    m_history->setItems(m_settings->history());
    showHistory(m_history->items());
    m_cbCustomCommand->setEditText(text);
}

void TForm1::showHistory(const QStringList& items)
{
    const QSignalBlocker blocker(m_cbCustomCommand);
    const QString text = m_cbCustomCommand->currentText();
    m_cbCustomCommand->clear();
    m_cbCustomCommand->addItems(items);
    m_cbCustomCommand->setCurrentIndex(-1);
    m_cbCustomCommand->setEditText(text);
}

QStringList TForm1::listPorts()
{
    QStringList ports = SerialLink::AvailablePorts();
    // Pseudo-terminals (the virtual tracker of the demo mode) are not listed by the system.
    for (const QString& path : AppPaths::extraPorts()) {
        if (!ports.contains(path))
            ports.append(path);
    }
    return ports;
}

void TForm1::fillPorts(const QString& wanted)
{
    m_cbPorts->clear();
    m_cbPorts->addItems(listPorts());
    int index = -1;
    for (int i = 0; i < m_cbPorts->count(); ++i) {
        if (QString::compare(m_cbPorts->itemText(i), wanted, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    }
    if (index < 0 && m_cbPorts->count() > 0)
        index = 0;
    m_cbPorts->setCurrentIndex(index);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TForm1::FormShow()
{
    if (m_savedWindowState == 2)
        setWindowState(windowState() | Qt::WindowMaximized);
    else if (m_savedWindowState == 1)
        setWindowState(windowState() | Qt::WindowMinimized);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!m_closed)
        FormClose();
    event->accept();
}

void TForm1::FormClose()
{
    m_closed = true;
    // The port closes first, so its line is the last one the replies log receives.
    if (m_link->Connected())
        m_link->APortCloseExecute();

    AppSettings& s = *m_settings;
    const QRect current = geometry();
    s.setValue(Setting::Width, current.width());
    s.setValue(Setting::Height, current.height());
    s.setValue(Setting::Top, current.top());
    s.setValue(Setting::Left, current.left());
    int state = 0;
    if (windowState() & Qt::WindowMinimized)
        state = 1;
    else if (windowState() & Qt::WindowMaximized)
        state = 2;
    s.setValue(Setting::WindowState, state);
    const QRect restored = state != 0 ? normalGeometry() : current;
    s.setValue(Setting::RestoredWidth, restored.width());
    s.setValue(Setting::RestoredHeight, restored.height());
    s.setValue(Setting::RestoredTop, restored.top());
    s.setValue(Setting::RestoredLeft, restored.left());

    s.setValue(Setting::PortName, m_cbPorts->currentText());
    QString problem;
    if (!s.setCommunication(m_comm, &problem))
        m_prompts->warning(this, problem);
    s.setValue(Setting::CustCMD, m_cbCustomCommand->currentText());
    s.setHistory(m_history->items());
    s.setValue(Setting::TV1, m_treeWidthApplied ? m_treeView->width() : m_treeWidth);
    if (!s.sync(&problem))
        m_prompts->warning(this, problem);
}

// ---- title and groups ----

void TForm1::UpdateTitle()
{
    QString name = m_session->DocumentName();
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
    action("APortOpen")->setEnabled(false);
    for (const char* name : {"APortClose", "AGetConfig", "AGetConfigItem", "APutConfigItem", "APutConfig",
                             "AAutoConfig", "AAutoConfigDef"})
        action(name)->setEnabled(true);
    AEnableDevCMDExecute();
}

void TForm1::ADisableDevWorkExecute()
{
    action("APortOpen")->setEnabled(true);
    for (const char* name : {"APortClose", "AGetConfig", "AGetConfigItem", "APutConfig", "APutConfigItem",
                             "AAutoConfig", "AAutoConfigDef"})
        action(name)->setEnabled(false);
    ADisableDevCMDExecute();
}

void TForm1::AEnableDevCMDExecute()
{
    action("ASendCustomCommand")->setEnabled(true);
    for (QAction* a : m_actions) {
        if (actionCategory(a) == QLatin1String("DevCMD"))
            a->setEnabled(true);
    }
}

void TForm1::ADisableDevCMDExecute()
{
    action("ASendCustomCommand")->setEnabled(false);
    for (QAction* a : m_actions) {
        if (actionCategory(a) == QLatin1String("DevCMD"))
            a->setEnabled(false);
    }
}

void TForm1::setStatusText(const QString& text)
{
    m_statusPanel0->setText(text);
}

QString TForm1::statusText() const
{
    return m_statusPanel0->text();
}

// ---- handlers bound to the engine ----

void TForm1::APortOpenExecute()
{
    m_link->setPortName(m_cbPorts->currentText());
    m_link->setBaudRate(m_comm.BaudRate);
    QString error;
    if (!m_link->APortOpenExecute(&error))
        m_prompts->warning(this, error);
}

void TForm1::APortCloseExecute()
{
    AStopOperationExecute();
    m_link->APortCloseExecute();
}

void TForm1::APortRefreshExecute()
{
    fillPorts(QString());
}

void TForm1::APortRefreshBtnExecute()
{
    APortRefreshExecute();
}

void TForm1::PortOpened()
{
    AEnableDevWorkExecute();
    action("APortRefreshBtn")->setEnabled(false);
    m_form2->baudRateBox()->setEnabled(false);
    m_cbPorts->setEnabled(false);
}

void TForm1::PortClosed()
{
    ADisableDevWorkExecute();
    action("APortRefreshBtn")->setEnabled(true);
    m_form2->baudRateBox()->setEnabled(true);
    m_cbPorts->setEnabled(true);
}

void TForm1::PortLineError() {}

void TForm1::AGetConfigExecute()
{
    m_bulk->AGetConfigExecute();
}

void TForm1::AGetConfigItemExecute()
{
    if (!m_treeView->selectedNode()) {
        m_logSink->LogWrite(LogChannel::Replies, tr("Загрузите шаблон или конфигурацию !!!!"), true, LogColours::clRed);
        showRepliesPage();
        return;
    }
    m_bulk->BulkRead(m_treeView->selectedElement());
    // The document may have been replaced while the read waited: ask the tree again.
    m_panelEdit->TreeView1Change(m_treeView->selectedNode());
}

void TForm1::APutConfigExecute()
{
    m_bulk->APutConfigExecute();
}

void TForm1::APutConfigItemExecute()
{
    if (!m_treeView->selectedNode()) {
        m_logSink->LogWrite(LogChannel::Replies, tr("Загрузите шаблон или конфигурацию !!!!"), true, LogColours::clRed);
        showRepliesPage();
        return;
    }
    m_bulk->BulkWrite(m_treeView->selectedElement());
    m_panelEdit->TreeView1Change(m_treeView->selectedNode());
}

void TForm1::AStopOperationExecute()
{
    m_bulk->AStopOperationExecute();
}

void TForm1::AAutoConfigExecute()
{
    m_deviceActions->AAutoConfigExecute();
}

void TForm1::AAutoConfigDefExecute()
{
    m_deviceActions->AAutoConfigDefExecute();
}

void TForm1::ASendPassExecute()
{
    m_link->ASendPassExecute();
}

void TForm1::ASendCustomCommandExecute()
{
    const QString text = m_cbCustomCommand->currentText();
    m_deviceActions->ASendCustomCommandExecute(text);
    m_cbCustomCommand->setEditText(text);
}

void TForm1::cbCustomCommandSelect(int index)
{
    if (index < 0 || index >= m_history->items().size())
        return;
    const QString text = m_history->pick(index);
    showHistory(m_history->items());
    m_cbCustomCommand->setEditText(text);
}

bool TForm1::cbCustomCommandKeyDown(QKeyEvent* event)
{
    // Enter neither sends nor picks a history item; only the button sends.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return true;
    if (event->matches(QKeySequence::Paste)) {
        const QString text = QApplication::clipboard()->text();
        if (!text.isEmpty() && m_cbCustomCommand->lineEdit())
            m_cbCustomCommand->lineEdit()->paste();
        return true;
    }
    return false;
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

void TForm1::AOpenSettingFormExecute()
{
    m_form2->load(m_comm);
    if (m_form2->exec() == QDialog::Accepted)
        setCommunication(m_form2->values());
}

void TForm1::AOpenSettingBtnExecute()
{
    AOpenSettingFormExecute();
}

void TForm1::AExitExecute()
{
    close();
}

void TForm1::N10Click()
{
    m_aboutBox->exec();
}

void TForm1::N3Click()
{
    if (auto* view = qobject_cast<RichLogView*>(m_popupComponent.data()))
        view->clear();
}

void TForm1::Image1Click()
{
    m_openUrl(QUrl(ProjectLinks::homePage()));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_splitter && event->type() == QEvent::Show && !m_treeWidthApplied) {
        m_treeWidthApplied = true;
        m_splitter->setSizes({m_treeWidth, qMax(1, m_splitter->width() - m_treeWidth - m_splitter->handleWidth())});
    }
    if (event->type() == QEvent::KeyPress &&
        (watched == m_cbCustomCommand || watched == m_cbCustomCommand->lineEdit()) &&
        cbCustomCommandKeyDown(static_cast<QKeyEvent*>(event)))
        return true;
    if (watched->objectName() == QLatin1String("Image1") && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Image1Click();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace zr
