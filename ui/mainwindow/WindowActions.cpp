/*
 * Builds the window's named actions and its menus, and switches them as the port and the bulk
 * transfer change state. add() appends to m_actions, the list searched by name and by category.
 * The order of calls matters: addWindowActions() comes first, then bind() and fillMenuBar(), which
 * look actions up, and fillMenuBar() comes before setRecentFiles(), which fills menu slots made
 * there. The state methods then change the enabled and visible flags, and the menus follow because
 * they hold the same actions or entries kept in step with them.
 */
#include "ui/mainwindow/WindowActions.h"

#include "settings/AppSettings.h"
#include "ui/GlyphIcon.h"
#include "ui/Retranslation.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace zr {

namespace {

// Key of the dynamic property in which add() stores an action's group and category() finds it
// again.
const char* const kCategory = "category";

// Group names given to the actions. The methods below switch kDevCmd as a group, while the port
// and device-work actions are switched by lists of names.
const char* const kPort = "Port";
const char* const kDevWork = "DevWork";
const char* const kDevCmd = "DevCMD";

// The translated captions and hints of the window's actions, looked up again when the language changes.
const struct
{
    // Has to match an action made in addWindowActions(), because the retranslation uses the result
    // of the lookup directly.
    const char* name;
    // Null leaves the text from add() in place: APortRefresh keeps its own name as text, and
    // APortRefreshBtn stays without one beside its icon.
    const char* caption;
    // Null sets no tooltip, as for AExit. QT_TRANSLATE_NOOP just marks the strings for
    // translation; tr() looks them up later in the same context.
    const char* hint;
} kActionTexts[] = {
    {"APortOpen", QT_TRANSLATE_NOOP("zr::WindowActions", "Открыть"),
     QT_TRANSLATE_NOOP("zr::WindowActions", "Открыть порт")},
    {"APortClose", QT_TRANSLATE_NOOP("zr::WindowActions", "Закрыть"),
     QT_TRANSLATE_NOOP("zr::WindowActions", "Закрыть порт")},
    {"APortRefreshBtn", nullptr, QT_TRANSLATE_NOOP("zr::WindowActions", "Обновить список портов в системе")},
    {"APortRefresh", nullptr, QT_TRANSLATE_NOOP("zr::WindowActions", "Обновить список портов в системе")},
    {"AGetConfig", QT_TRANSLATE_NOOP("zr::WindowActions", "Прочитать"),
     QT_TRANSLATE_NOOP("zr::WindowActions", "Прочитать конфигурацию из устройства")},
    {"AGetConfigItem", QT_TRANSLATE_NOOP("zr::WindowActions", "Прочитать"),
     QT_TRANSLATE_NOOP("zr::WindowActions", "Прочитать настройку параметра из устройства")},
    {"APutConfig", QT_TRANSLATE_NOOP("zr::WindowActions", "Записать"),
     QT_TRANSLATE_NOOP("zr::WindowActions", "Записать конфигурацию в устройство")},
    {"APutConfigItem", QT_TRANSLATE_NOOP("zr::WindowActions", "Записать"),
     QT_TRANSLATE_NOOP("zr::WindowActions", "Записать настройку параметра в устройство")},
    {"AStopOperation", QT_TRANSLATE_NOOP("zr::WindowActions", "Стоп"),
     QT_TRANSLATE_NOOP("zr::WindowActions", "Прекратить выполнение текущей операции")},
    {"AAutoConfig", QT_TRANSLATE_NOOP("zr::WindowActions", "Авто"),
     QT_TRANSLATE_NOOP("zr::WindowActions", "Авто определение типа устройства, IMEI, версии прошивки")},
    {"ASendCustomCommand", QT_TRANSLATE_NOOP("zr::WindowActions", "Отправить"),
     QT_TRANSLATE_NOOP("zr::WindowActions", "Отправить произвольную команду на устройство")},
    {"ALoadConfig", QT_TRANSLATE_NOOP("zr::WindowActions", "Открыть"),
     QT_TRANSLATE_NOOP("zr::WindowActions", "Загрузить файл конфигурации")},
    {"ASaveConfig", QT_TRANSLATE_NOOP("zr::WindowActions", "Сохранить"),
     QT_TRANSLATE_NOOP("zr::WindowActions", "Сохранить конфигурацию в файл")},
    {"ASaveAs", QT_TRANSLATE_NOOP("zr::WindowActions", "Сохранить как…"),
     QT_TRANSLATE_NOOP("zr::WindowActions", "Сохранить конфигурацию в новый файл")},
    {"AOpenSettingForm", QT_TRANSLATE_NOOP("zr::WindowActions", "Настройки"),
     QT_TRANSLATE_NOOP("zr::WindowActions", "Настройки программы")},
    {"AOpenSettingBtn", nullptr, QT_TRANSLATE_NOOP("zr::WindowActions", "Настройки программы")},
    {"AExit", QT_TRANSLATE_NOOP("zr::WindowActions", "Выход"), nullptr},
    {"ALineWindow", QT_TRANSLATE_NOOP("zr::WindowActions", "Производственная линия…"),
     QT_TRANSLATE_NOOP("zr::WindowActions", "Настройка трекеров на нескольких портах сразу, в отдельном окне")},
};

} // namespace

WindowActions::WindowActions(QWidget& host) : QObject(&host), m_host(host)
{
    setObjectName(QStringLiteral("ActionList1"));
}

// Creates an action owned by this object and returns it, so that a caller can go on to set an
// icon. An empty hint leaves the tooltip that Qt derives from the caption.
QAction* WindowActions::add(const char* name, const QString& caption, const QString& category, bool enabled,
                            const QString& hint)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    a->setProperty(kCategory, category);
    a->setEnabled(enabled);
    if (!hint.isEmpty())
        a->setToolTip(hint);
    m_actions.append(a);
    // A shortcut works through the widgets its action is added to; adding it to the window lets
    // the key work without an open menu.
    m_host.addAction(a);
    return a;
}

// Compares the object names one by one and returns null for an unknown name. The callers in this
// class use the result without a test, so a name passed to them has to exist.
QAction* WindowActions::action(const char* name) const
{
    for (QAction* a : m_actions) {
        if (a->objectName() == QLatin1String(name))
            return a;
    }
    return nullptr;
}

// Handlers add up: binding the same name twice runs both on one trigger. The handler runs whether
// the action was triggered by key, menu or button.
void WindowActions::bind(const char* name, std::function<void()> handler)
{
    // The wrapper drops the checked flag that triggered() carries, as the handler takes no
    // argument.
    connect(action(name), &QAction::triggered, this, [handler = std::move(handler)]() { handler(); });
}

QString WindowActions::category(const QAction* action)
{
    return action->property(kCategory).toString();
}

void WindowActions::addWindowActions()
{
    const QString port = QLatin1String(kPort);
    const QString devWork = QLatin1String(kDevWork);
    const QString devCmd = QLatin1String(kDevCmd);

    // Captions and hints that are translated come from kActionTexts, below.
    add("APortOpen", QString(), port, true);
    add("APortClose", QString(), port, false);
    add("APortRefreshBtn", QString(), port, true)->setIcon(GlyphIcon::icon(GlyphIcon::Glyph::Refresh));
    add("APortRefresh", QStringLiteral("APortRefresh"), port, true);

    add("AGetConfig", QString(), devWork, false);
    add("AGetConfigItem", QString(), devWork, false);
    add("APutConfig", QString(), devWork, false);
    add("APutConfigItem", QString(), devWork, false);
    add("AStopOperation", QString(), devWork, false);
    add("AAutoConfig", QString(), devWork, false);
    add("AAutoConfigDef", QStringLiteral("AutoDef"), devWork, false);
    add("ASendCustomCommand", QString(), devWork, false);
    // These four start enabled although they stand in the device-work group. enableDevWork() and
    // disableDevWork() do not name them, so they keep their state through both.
    add("AEnableDevWork", QStringLiteral("AEnableDevWork"), devWork, true);
    add("ADisableDevWork", QStringLiteral("ADisableDevWork"), devWork, true);
    add("AEnableDevCMD", QStringLiteral("AEnableDevCMD"), devWork, true);
    add("ADisableDevCMD", QStringLiteral("ADisableDevCMD"), devWork, true);
    // The one action here in the kDevCmd group, so setCategoryEnabled() reaches it without its
    // name being listed. It starts enabled and follows enableDevCmd() and disableDevCmd() from
    // then on.
    add("ASendPass", QStringLiteral("ASendPass"), devCmd, true);

    add("ALoadConfig", QString(), QString(), true);
    add("ASaveConfig", QString(), QString(), true);
    add("ASaveAs", QString(), QString(), true);
    add("AOpenSettingForm", QString(), QString(), true);
    add("AOpenSettingBtn", QString(), QString(), true)->setIcon(GlyphIcon::icon(GlyphIcon::Glyph::Settings));
    add("AExit", QString(), QString(), true);
    add("ALineWindow", QString(), QString(), true);
    // Actions added with an empty caption get their text here, so a new translated action needs a
    // row in kActionTexts as well as its add() call.
    keepTranslated(&m_host, [this] {
        for (const auto& texts : kActionTexts) {
            QAction* a = action(texts.name);
            if (texts.caption)
                a->setText(tr(texts.caption));
            if (texts.hint)
                a->setToolTip(tr(texts.hint));
        }
    });

    // Window-wide keys; the README lists them.
    action("ALoadConfig")->setShortcut(QKeySequence::Open);
    action("ASaveConfig")->setShortcut(QKeySequence::Save);
    action("ASaveAs")->setShortcut(QKeySequence::SaveAs);
    action("AGetConfig")->setShortcut(QKeySequence(Qt::Key_F5));
    action("APutConfig")->setShortcut(QKeySequence(Qt::Key_F6));
    // A disabled action does not answer its key, so Escape does nothing until bulkStarted()
    // enables the action, and nothing again after bulkFinished().
    action("AStopOperation")->setShortcut(QKeySequence(Qt::Key_Escape));
}

void WindowActions::fillMenuBar(QMenuBar& bar, std::function<void()> aboutHandler)
{
    bar.setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = bar.addMenu(QString());
    file->setObjectName(QStringLiteral("MFile"));
    // The menu items carry names of their own and follow their actions.
    for (const auto& [item, target] : {std::pair{"N4", "ALoadConfig"}, std::pair{"N5", "ASaveConfig"}}) {
        QAction* source = action(target);
        // A separate action, not a member of m_actions: action("N4") does not find it, and state
        // changes have to be made on the source.
        QAction* entry = file->addAction(source->text());
        entry->setObjectName(QLatin1String(item));
        // The item shows its action's key; the window's action alone answers the key, so the
        // item's key is live only inside the open menu.
        entry->setShortcutContext(Qt::WidgetShortcut);
        // Copies the text, key, enabled state and visibility from the window's action to the menu
        // entry.
        auto sync = [entry, source]() {
            entry->setText(source->text());
            entry->setShortcut(source->shortcut());
            entry->setEnabled(source->isEnabled());
            entry->setVisible(source->isVisible());
        };
        // Run once by hand, because the signal reports later changes and not the state the source
        // already has.
        sync();
        // With the entry as context object, the connection ends when the entry is destroyed.
        connect(source, &QAction::changed, entry, sync);
        // Passes the click on to the source, so the handlers set with bind() run for the menu item
        // too.
        connect(entry, &QAction::triggered, source, [source]() { source->trigger(); });
    }
    file->addAction(action("ASaveAs"));
    // The files last used, shown once there are any.
    m_recentSeparator = file->addSeparator();
    m_recentSeparator->setVisible(false);
    // The slots are made once, hidden and empty; setRecentFiles() later changes their content
    // instead of rebuilding the menu.
    for (int i = 0; i < Setting::RecentFileCount; ++i) {
        QAction* item = file->addAction(QString());
        item->setObjectName(QStringLiteral("ARecentFile%1").arg(i + 1));
        item->setVisible(false);
        // The path is read from the item at the click, so this one connection stays right when the
        // list of files changes.
        connect(item, &QAction::triggered, this, [this, item]() { Q_EMIT recentFileChosen(item->data().toString()); });
        m_recentItems.append(item);
    }
    file->addSeparator();
    file->addAction(action("AExit"));
    QMenu* port = bar.addMenu(QString());
    port->setObjectName(QStringLiteral("MPort"));
    // The window's own actions are placed in this menu, so unlike N4 and N5 they need no syncing.
    port->addAction(action("APortOpen"));
    port->addAction(action("APortClose"));
    port->addSeparator();
    port->addAction(action("ALineWindow"));
    QMenu* device = bar.addMenu(QString());
    device->setObjectName(QStringLiteral("MDevice"));
    for (const char* name : {"AGetConfig", "APutConfig", "AStopOperation"})
        device->addAction(action(name));
    device->addSeparator();
    for (const char* name : {"AAutoConfig", "AAutoConfigDef"})
        device->addAction(action(name));
    QMenu* help = bar.addMenu(QString());
    help->setObjectName(QStringLiteral("MHelp"));
    QAction* about = help->addAction(QString());
    about->setObjectName(QStringLiteral("N10"));
    // The menus and the about item were made without text and receive it here.
    keepTranslated(&bar, [file, port, device, help, about] {
        file->setTitle(tr("Файл"));
        port->setTitle(tr("Порт"));
        device->setTitle(tr("Устройство"));
        help->setTitle(tr("Справка"));
        about->setText(tr("О программе"));
    });
    connect(about, &QAction::triggered, this, [aboutHandler = std::move(aboutHandler)]() { aboutHandler(); });
}

// Files beyond the number of slots are not shown; an empty list hides the separator and every
// slot.
void WindowActions::setRecentFiles(const QStringList& files)
{
    m_recentSeparator->setVisible(!files.isEmpty());
    for (int i = 0; i < m_recentItems.size(); ++i) {
        QAction* item = m_recentItems[i];
        // value() gives an empty string past the end of the list. With two files, the third slot
        // and those after it get an empty path, which hides them and clears what they held.
        const QString path = files.value(i);
        item->setVisible(!path.isEmpty());
        item->setData(path);
        // "&1 name": the digit is the item's key in the open menu; the full path is its hint.
        QString name = QFileInfo(path).fileName();
        // A single ampersand would mark a key letter and vanish from the text. "A&B.xml" becomes
        // "A&&B.xml", which the menu shows as "A&B.xml".
        name.replace(QLatin1Char('&'), QLatin1String("&&"));
        // The number goes in before the name, so a "%1" inside a file name is not taken for a
        // placeholder. The first slot gives "&1 A&&B.xml".
        item->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
        item->setToolTip(QDir::toNativeSeparators(path));
        item->setStatusTip(QDir::toNativeSeparators(path));
    }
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

void WindowActions::setCategoryEnabled(const QString& category, bool enabled)
{
    for (QAction* a : m_actions) {
        // The class name is needed because the parameter hides the method of the same name.
        if (WindowActions::category(a) == category)
            a->setEnabled(enabled);
    }
}

// Switches to the state of an open port. AStopOperation is left alone, since it depends on a
// running transfer and not on the port.
void WindowActions::enableDevWork()
{
    action("APortOpen")->setEnabled(false);
    setEnabled(
        {"APortClose", "AGetConfig", "AGetConfigItem", "APutConfigItem", "APutConfig", "AAutoConfig", "AAutoConfigDef"},
        true);
    enableDevCmd();
}

// Reverses enableDevWork() over the same names, so an action added to one list belongs in the
// other too.
void WindowActions::disableDevWork()
{
    action("APortOpen")->setEnabled(true);
    setEnabled(
        {"APortClose", "AGetConfig", "AGetConfigItem", "APutConfig", "APutConfigItem", "AAutoConfig", "AAutoConfigDef"},
        false);
    disableDevCmd();
}

void WindowActions::enableDevCmd()
{
    // Named separately because its category is device work, which the group switch below does not
    // reach.
    action("ASendCustomCommand")->setEnabled(true);
    setCategoryEnabled(QLatin1String(kDevCmd), true);
}

void WindowActions::disableDevCmd()
{
    action("ASendCustomCommand")->setEnabled(false);
    setCategoryEnabled(QLatin1String(kDevCmd), false);
}

// Adds to enableDevWork() the lock on the refresh button, which enableDevWork() by itself does not
// touch.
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

// Blocks commands, reads and writes while a transfer runs and makes Stop available. The pair for
// the running direction is also hidden: with reading true, AGetConfig and AGetConfigItem
// disappear, while the two write actions stay visible but disabled.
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

// Needs the same reading value as the bulkStarted() before it. With the other value the hidden
// pair would stay hidden, since just one pair is shown again here.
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
