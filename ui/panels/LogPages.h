#pragma once

#include <QPointer>
#include <QTabWidget>

class QMenu;

namespace zr {

class RichLogView;
class WindowActions;

// The window's pages: the general log ("Лог"), the device replies ("Ответы устройства") and
// the configuration page, with the pop-up menu of the two logs (the edit commands and "Очистить").
class LogPages final : public QTabWidget
{
    Q_OBJECT
public:
    // Adds the edit commands (category "Edit") to the window's actions.
    LogPages(WindowActions& actions, QWidget* parent = nullptr);

    RichLogView* generalLogView() const { return m_memoFull; }
    RichLogView* repliesLogView() const { return m_setLog; }
    QMenu* popupMenu() const { return m_pm1; }
    void addConfigurationPage(QWidget* content);
    void showReplies() { setCurrentIndex(1); }

    // "Очистить": empties the log the menu was opened on.
    void clearPopupView();
    // Runs an edit command on the focused text control of the window, else on the control the
    // menu was opened on. `slot` is a QTextEdit/QLineEdit slot name, or "del".
    void runEditCommand(const char* slot);

private:
    // `title` untranslated, as QT_TR_NOOP marks it: the tab follows the language.
    QWidget* addPage(const char* name, const char* title, QWidget* content);
    void showPopup(QWidget* component, const QPoint& pos);

    RichLogView* m_memoFull = nullptr;
    RichLogView* m_setLog = nullptr;
    QMenu* m_pm1 = nullptr;
    QPointer<QWidget> m_popupComponent;
};

} // namespace zr
