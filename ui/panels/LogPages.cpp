/*
 * Builds the tabs with the two log views and registers the edit commands, which also serve other
 * text controls of the window. One popup menu is shared by both views and the tab bar. showPopup()
 * notes the widget it was opened on in m_popupComponent; clearPopupView() clears that widget if it
 * is a log view, and runEditCommand() falls back to it when no text control of this window has the
 * focus.
 */
#include "ui/panels/LogPages.h"

#include "ui/Retranslation.h"
#include "ui/mainwindow/WindowActions.h"
#include "ui/panels/RichLogView.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QVBoxLayout>

namespace zr {

LogPages::LogPages(WindowActions& actions, QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("PageControl1"));

    m_memoFull = new RichLogView(this);
    m_memoFull->setObjectName(QStringLiteral("MemoFull"));
    m_memoFull->setReadOnly(true);
    // Fixed colours keep this log black on white under a dark system palette too.
    QPalette white = m_memoFull->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    m_memoFull->setPalette(white);
    addPage("TabSheet1", QT_TR_NOOP("Лог"), m_memoFull);

    m_setLog = new RichLogView(this);
    m_setLog->setObjectName(QStringLiteral("SetLog"));
    addPage("TabSheet2", QT_TR_NOOP("Ответы устройства"), m_setLog);

    // The captions stay as source text, only marked for translation, and go through tr() in the
    // callback below. The last column names a slot that runEditCommand() invokes on the text
    // control; "del" is no slot of either control class and is handled there by hand.
    static const struct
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
        QAction* a = actions.add(e.name, QString(), QStringLiteral("Edit"), true);
        keepTranslated(this, [a, caption = e.caption] { a->setText(tr(caption)); });
        a->setShortcut(e.keys);
        // The focused text control handles its own keys first; the shortcut only shows in the menu
        // and serves controls that do not.
        a->setShortcutContext(Qt::WidgetShortcut);
        // The lambda outlives the loop; it keeps a pointer to a string literal, which stays valid.
        const char* slot = e.slot;
        connect(a, &QAction::triggered, this, [this, slot]() { runEditCommand(slot); });
    }

    m_pm1 = new QMenu(this);
    m_pm1->setObjectName(QStringLiteral("PM1"));
    // The lookups by name work only after the loop above has added the actions. The menu shares
    // those objects, so their captions and shortcuts show here as well.
    m_pm1->addAction(actions.action("EditUndo1"));
    m_pm1->addSeparator();
    m_pm1->addAction(actions.action("EditCut1"));
    m_pm1->addAction(actions.action("EditCopy1"));
    m_pm1->addAction(actions.action("EditPaste1"));
    m_pm1->addAction(actions.action("EditDelete1"));
    m_pm1->addSeparator();
    m_pm1->addAction(actions.action("EditSelectAll1"));
    QAction* clear = m_pm1->addAction(QString());
    keepTranslated(this, [clear] { clear->setText(tr("Очистить")); });
    clear->setObjectName(QStringLiteral("N3"));
    connect(clear, &QAction::triggered, this, &LogPages::clearPopupView);

    for (QWidget* view : {static_cast<QWidget*>(m_memoFull), static_cast<QWidget*>(m_setLog)}) {
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& pos) { showPopup(view, pos); });
    }
    // The tab bar emits customContextMenuRequested only under this policy.
    tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabBar(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showPopup(tabBar(), pos); });
}

// `title` is kept by pointer and translated anew on each call of the callback, so it has to
// outlive the page, as a literal does. The tab index is looked up each time, so the caption still
// finds its page if tabs are inserted or moved.
QWidget* LogPages::addPage(const char* name, const char* title, QWidget* content)
{
    auto* page = new QWidget(this);
    page->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(page);
    layout->addWidget(content);
    addTab(page, QString());
    keepTranslated(page, [this, page, title] { setTabText(indexOf(page), tr(title)); });
    return page;
}

void LogPages::addConfigurationPage(QWidget* content)
{
    addPage("TabSheet3", QT_TR_NOOP("Конфигурация"), content);
}

void LogPages::showPopup(QWidget* component, const QPoint& pos)
{
    // popup() returns at once and the chosen item runs later, so the widget has to be noted
    // beforehand.
    m_popupComponent = component;
    // Not exec(): the menu must not hold a nested loop, so a test can pick its items.
    m_pm1->popup(component->mapToGlobal(pos));
}

void LogPages::clearPopupView()
{
    // Opened on the tab bar, the menu has no log view to clear, and the cast makes this do
    // nothing.
    if (auto* view = qobject_cast<RichLogView*>(m_popupComponent.data()))
        view->clear();
}

void LogPages::runEditCommand(const char* slot)
{
    QWidget* target = QApplication::focusWidget();
    const bool textControl = qobject_cast<QTextEdit*>(target) || qobject_cast<QLineEdit*>(target);
    // With the focus on a button, say, or in another window, the command goes to the widget the
    // menu was last opened on. If that is the tab bar, or there is none yet, both casts below fail
    // and nothing happens.
    if (!target || !window()->isAncestorOf(target) || !textControl)
        target = m_popupComponent;
    if (auto* text = qobject_cast<QTextEdit*>(target)) {
        if (qstrcmp(slot, "del") == 0) {
            // A text cursor edits the document even when the control is read-only, so that has to
            // be checked here. With no selection nothing is removed.
            if (!text->isReadOnly())
                text->textCursor().removeSelectedText();
            return;
        }
        // The slot is found by name at run time, so a misspelt name in the table would still
        // compile but do nothing.
        QMetaObject::invokeMethod(text, slot);
    } else if (auto* line = qobject_cast<QLineEdit*>(target)) {
        if (qstrcmp(slot, "del") == 0) {
            // Unlike the branch above, this removes the character after the cursor when nothing is
            // selected.
            line->del();
            return;
        }
        QMetaObject::invokeMethod(line, slot);
    }
}

} // namespace zr
