#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QKeySequence;
class QMenuBar;
class QWidget;

namespace zr {

// The window's actions by the names the system gives them, each with its category ("Port",
// "DevWork", "DevCMD", "Edit" or none), and the group switches that enable or disable whole
// groups as the port opens, closes or a bulk operation runs. Buttons and menu items follow
// their actions; nothing else keeps the enabled state of a device control.
class WindowActions final : public QObject
{
    Q_OBJECT
public:
    // The actions are added to `host` as well, so their shortcuts work anywhere in the window.
    explicit WindowActions(QWidget& host);

    QAction* add(const char* name, const QString& caption, const QString& category, bool enabled,
                 const QString& hint = QString());
    // nullptr for a name that was never added.
    QAction* action(const char* name) const;
    const QList<QAction*>& all() const { return m_actions; }
    // Runs `handler` whenever the named action triggers.
    void bind(const char* name, std::function<void()> handler);

    // The port, transfer, file and dialog actions of the window (the quick commands and the
    // edit commands are added by their panels).
    void addWindowActions();
    // The main menu: file, port, device and help.
    void fillMenuBar(QMenuBar& bar, std::function<void()> aboutHandler);

    // The file menu's recent files, newest first (the items ARecentFile1 .. ARecentFile5).
    void setRecentFiles(const QStringList& files);

    void enableDevWork();
    void disableDevWork();
    void enableDevCmd();
    void disableDevCmd();
    void portOpened();
    void portClosed();
    // While a bulk operation runs only Stop stays usable; the running operation's own actions hide.
    void bulkStarted(bool reading);
    void bulkFinished(bool reading);

    static QString category(const QAction* action);

Q_SIGNALS:
    void recentFileChosen(const QString& path);

private:
    void setEnabled(std::initializer_list<const char*> names, bool enabled);
    void setVisible(std::initializer_list<const char*> names, bool visible);
    void setCategoryEnabled(const QString& category, bool enabled);

    QWidget& m_host;
    QList<QAction*> m_actions;
    QAction* m_recentSeparator = nullptr;
    QList<QAction*> m_recentItems;
};

} // namespace zr
