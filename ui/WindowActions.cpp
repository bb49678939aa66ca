/*
 * Builds the window's named actions and the menu bar over them, and switches them as the port
 * opens and closes and as bulk operations start and finish. Other methods find an action by its
 * object name, so addWindowActions() must run before bind(), fillMenuBar() or a state method, and
 * the names used there must match the registered ones exactly. The port methods build on the
 * device-work and device-command ones, while bulkStarted() and bulkFinished() are a pair laid over
 * the open-port state.
 */
#include "ui/WindowActions.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QWidget>

namespace zr {

namespace {

// Key of the dynamic property in which add() keeps an action's category and category() reads it
// back.
const char* const kCategory = "category";

// Only kDevCmd is switched as a whole group here. Port and DevWork actions are switched by name,
// because their categories also hold actions that must keep their state, such as AEnableDevWork.
const char* const kPort = "Port";
const char* const kDevWork = "DevWork";
const char* const kDevCmd = "DevCMD";

} // namespace

WindowActions::WindowActions(QWidget& host) : QObject(&host), m_host(host)
{
    setObjectName(QStringLiteral("ActionList1"));
}

// The name is the lookup key and must be unique, since action() returns the first match. The new
// action is returned so that the caller can go on to set an icon.
QAction* WindowActions::add(const char* name, const QString& caption, const QString& category, bool enabled,
                            const QString& hint)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    a->setProperty(kCategory, category);
    a->setEnabled(enabled);
    // Without a hint the tooltip stays unset, and Qt then shows the caption in its place.
    if (!hint.isEmpty())
        a->setToolTip(hint);
    m_actions.append(a);
    // Being on the host as well lets a shortcut work for an action that is in no menu, such as F5
    // for AGetConfig.
    m_host.addAction(a);
    return a;
}

// A linear search by exact, case-sensitive name; an unknown name gives null.
QAction* WindowActions::action(const char* name) const
{
    for (QAction* a : m_actions) {
        if (a->objectName() == QLatin1String(name))
            return a;
    }
    return nullptr;
}

// The name must be registered and the handler non-empty, as calling an empty std::function throws.
// Binding the same name twice runs both handlers, in the order they were bound.
void WindowActions::bind(const char* name, std::function<void()> handler)
{
    connect(action(name), &QAction::triggered, this, [handler = std::move(handler)]() { handler(); });
}

QString WindowActions::category(const QAction* action)
{
    return action->property(kCategory).toString();
}

// The starting states are those of a closed port: APortOpen is enabled, while APortClose and the
// reading and writing actions wait for portOpened().
void WindowActions::addWindowActions()
{
    const QString port = QLatin1String(kPort);
    const QString devWork = QLatin1String(kDevWork);
    const QString devCmd = QLatin1String(kDevCmd);

    add("APortOpen", tr("Открыть"), port, true, tr("Открыть порт"));
    add("APortClose", tr("Закрыть"), port, false, tr("Закрыть порт"));
    // The empty caption leaves just the icon to show, so the tooltip carries the meaning;
    // AOpenSettingBtn below works the same way.
    add("APortRefreshBtn", QString(), port, true, tr("Обновить список портов в системе"))
        ->setIcon(m_host.style()->standardIcon(QStyle::SP_BrowserReload));
    add("APortRefresh", QStringLiteral("APortRefresh"), port, true, tr("Обновить список портов в системе"));

    add("AGetConfig", tr("Прочитать"), devWork, false, tr("Прочитать конфигурацию из устройства"));
    add("AGetConfigItem", tr("Прочитать"), devWork, false, tr("Прочитать настройку параметра из устройства"));
    add("APutConfig", tr("Записать"), devWork, false, tr("Записать конфигурацию в устройство"));
    add("APutConfigItem", tr("Записать"), devWork, false, tr("Записать настройку параметра в устройство"));
    add("AStopOperation", tr("Стоп"), devWork, false, tr("Прекратить выполнение текущей операции"));
    add("AAutoConfig", tr("Авто"), devWork, false, tr("Авто определение типа устройства, IMEI, версии прошивки"));
    add("AAutoConfigDef", QStringLiteral("AutoDef"), devWork, false);
    add("ASendCustomCommand", tr("Отправить"), devWork, false, tr("Отправить произвольную команду на устройство"));
    add("AEnableDevWork", QStringLiteral("AEnableDevWork"), devWork, true);
    add("ADisableDevWork", QStringLiteral("ADisableDevWork"), devWork, true);
    add("AEnableDevCMD", QStringLiteral("AEnableDevCMD"), devWork, true);
    add("ADisableDevCMD", QStringLiteral("ADisableDevCMD"), devWork, true);
    add("ASendPass", QStringLiteral("ASendPass"), devCmd, true);

    add("ALoadConfig", tr("Открыть"), QString(), true, tr("Загрузить файл конфигурации"));
    add("ASaveConfig", tr("Сохранить"), QString(), true, tr("Сохранить конфигурацию в файл"));
    add("AOpenSettingForm", tr("Настройки"), QString(), true, tr("Настройки программы"));
    add("AOpenSettingBtn", QString(), QString(), true, tr("Настройки программы"))
        ->setIcon(m_host.style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    add("AExit", tr("Выход"), QString(), true);

    // Window-wide keys; the README lists them.
    action("ALoadConfig")->setShortcut(QKeySequence::Open);
    action("ASaveConfig")->setShortcut(QKeySequence::Save);
    // A disabled or hidden action does not answer its key, so F5 and F6 do nothing until the port
    // is open. Escape likewise stays free for other uses until bulkStarted() enables
    // AStopOperation.
    action("AGetConfig")->setShortcut(QKeySequence(Qt::Key_F5));
    action("APutConfig")->setShortcut(QKeySequence(Qt::Key_F6));
    action("AStopOperation")->setShortcut(QKeySequence(Qt::Key_Escape));
}

// Open and save get separate entries that mirror their actions; exit and the port items are the
// actions themselves, so they need no syncing.
void WindowActions::fillMenuBar(QMenuBar& bar, std::function<void()> aboutHandler)
{
    bar.setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = bar.addMenu(tr("Файл"));
    file->setObjectName(QStringLiteral("MFile"));
    // The menu items carry names of their own and follow their actions.
    for (const auto& [item, target] : {std::pair{"N4", "ALoadConfig"}, std::pair{"N5", "ASaveConfig"}}) {
        QAction* source = action(target);
        QAction* entry = file->addAction(source->text());
        entry->setObjectName(QLatin1String(item));
        // Runs on each change of the source. There is no first call: an entry is created enabled
        // and visible, just as addWindowActions() leaves both sources. The shortcut is not copied,
        // since the same key on two actions would be ambiguous and trigger neither.
        auto sync = [entry, source]() {
            entry->setText(source->text());
            entry->setEnabled(source->isEnabled());
            entry->setVisible(source->isVisible());
        };
        connect(source, &QAction::changed, entry, sync);
        // Going through trigger() runs whatever bind() attached to the source, and does nothing
        // while the source is disabled.
        connect(entry, &QAction::triggered, source, [source]() { source->trigger(); });
    }
    file->addSeparator();
    file->addAction(action("AExit"));
    QMenu* port = bar.addMenu(tr("Порт"));
    port->setObjectName(QStringLiteral("MPort"));
    port->addAction(action("APortOpen"));
    port->addAction(action("APortClose"));
    QMenu* help = bar.addMenu(tr("Справка"));
    help->setObjectName(QStringLiteral("MHelp"));
    QAction* about = help->addAction(tr("О программе"));
    about->setObjectName(QStringLiteral("N10"));
    connect(about, &QAction::triggered, this, [aboutHandler = std::move(aboutHandler)]() { aboutHandler(); });
}

void WindowActions::setEnabled(std::initializer_list<const char*> names, bool enabled)
{
    for (const char* name : names)
        action(name)->setEnabled(enabled);
}

void WindowActions::setVisible(std::initializer_list<const char*> names, bool visible)
{
    for (const char* name : names)
        action(name)->setVisible(visible);
}

// Matches the category exactly. An empty category would match the file, settings and exit actions,
// which are registered without one.
void WindowActions::setCategoryEnabled(const QString& category, bool enabled)
{
    for (QAction* a : m_actions) {
        if (WindowActions::category(a) == category)
            a->setEnabled(enabled);
    }
}

// AStopOperation is left alone, because it belongs to a running bulk operation and not to an open
// port.
void WindowActions::enableDevWork()
{
    action("APortOpen")->setEnabled(false);
    setEnabled(
        {"APortClose", "AGetConfig", "AGetConfigItem", "APutConfigItem", "APutConfig", "AAutoConfig", "AAutoConfigDef"},
        true);
    enableDevCmd();
}

void WindowActions::disableDevWork()
{
    action("APortOpen")->setEnabled(true);
    setEnabled(
        {"APortClose", "AGetConfig", "AGetConfigItem", "APutConfig", "APutConfigItem", "AAutoConfig", "AAutoConfigDef"},
        false);
    disableDevCmd();
}

// ASendCustomCommand is registered under DevWork, so it is switched by name; ASendPass is reached
// through the DevCMD category.
void WindowActions::enableDevCmd()
{
    action("ASendCustomCommand")->setEnabled(true);
    setCategoryEnabled(QLatin1String(kDevCmd), true);
}

void WindowActions::disableDevCmd()
{
    action("ASendCustomCommand")->setEnabled(false);
    setCategoryEnabled(QLatin1String(kDevCmd), false);
}

void WindowActions::portOpened()
{
    enableDevWork();
    action("APortRefreshBtn")->setEnabled(false);
}

void WindowActions::portClosed()
{
    disableDevWork();
    action("APortRefreshBtn")->setEnabled(true);
}

// Hides the pair of actions for the running direction and leaves the other pair visible but
// disabled: bulkStarted(true) hides AGetConfig and AGetConfigItem and greys APutConfig and
// APutConfigItem.
void WindowActions::bulkStarted(bool reading)
{
    disableDevCmd();
    setEnabled({"AGetConfig", "APutConfig", "APutConfigItem", "AGetConfigItem"}, false);
    action("AStopOperation")->setEnabled(true);
    if (reading)
        setVisible({"AGetConfig", "AGetConfigItem"}, false);
    else
        setVisible({"APutConfig", "APutConfigItem"}, false);
}

// Needs the same flag as the matching bulkStarted(), or the hidden pair stays hidden. It enables
// the device actions without asking about the port, so when a port closes during a run,
// portClosed() has to come after this call.
void WindowActions::bulkFinished(bool reading)
{
    setEnabled({"AGetConfig", "APutConfig", "APutConfigItem", "AGetConfigItem"}, true);
    action("AStopOperation")->setEnabled(false);
    enableDevCmd();
    if (reading)
        setVisible({"AGetConfig", "AGetConfigItem"}, true);
    else
        setVisible({"APutConfig", "APutConfigItem"}, true);
}

} // namespace zr
