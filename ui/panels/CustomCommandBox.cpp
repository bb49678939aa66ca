/*
 * Keeps an editable combo box in step with a CommandHistory and sends what is typed in it. A sent
 * command reaches the history through the engine's customCommandSent signal, not from send(), so
 * connectEngine() has to be called for it to be recorded. Each change of the history comes back
 * through itemsChanged and rebuilds the list. Choosing an entry only emits picked(); pick() does
 * the work when it is called with that index. Key presses pass through eventFilter() to keyDown()
 * before the box handles them.
 */
#include "ui/panels/CustomCommandBox.h"

#include "device/DeviceActions.h"
#include "settings/AppSettings.h"
#include "settings/CommandHistory.h"
#include "ui/ActionBinding.h"
#include "ui/Retranslation.h"
#include "ui/mainwindow/WindowActions.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zr {

CustomCommandBox::CustomCommandBox(WindowActions& actions, QWidget* host) : QObject(host), m_host(host)
{
    setObjectName(QStringLiteral("CustomCommandBox"));
    m_history = new CommandHistory(this);
    connect(m_history, &CommandHistory::itemsChanged, this, &CustomCommandBox::showHistory);

    m_box = new QComboBox(host);
    m_box->setObjectName(QStringLiteral("cbCustomCommand"));
    m_box->setEditable(true);
    // Rows may change only through showHistory(): pick() uses a row as an index into the history,
    // and an entry inserted by the box itself would shift the two apart.
    m_box->setInsertPolicy(QComboBox::NoInsert);
    m_box->setMinimumWidth(200);
    m_box->installEventFilter(this);
    if (QLineEdit* line = m_box->lineEdit())
        line->installEventFilter(this);
    connect(m_box, QOverload<int>::of(&QComboBox::activated), this, &CustomCommandBox::picked);

    m_send = new QPushButton(host);
    m_send->setObjectName(QStringLiteral("bSendCommand"));
    bindButtonToAction(m_send, actions.action("ASendCustomCommand"));
}

void CustomCommandBox::placeIn(QHBoxLayout& captionRow, QHBoxLayout& commandRow)
{
    auto* caption = new QLabel(m_host);
    keepTranslated(caption, [caption] { caption->setText(tr("Произвольная команда:")); });
    captionRow.addWidget(caption);
    commandRow.addWidget(m_box, 1);
    commandRow.addWidget(m_send);
}

void CustomCommandBox::connectEngine(DeviceActions& actions)
{
    connect(&actions, &DeviceActions::customCommandSent, m_history, &CommandHistory::add);
}

void CustomCommandBox::restore(const AppSettings& settings)
{
    const QString text = settings.value(Setting::CustCMD, m_box->currentText());
    m_history->setItems(settings.history());
    showHistory(m_history->items());
    m_box->setEditText(text);
}

void CustomCommandBox::save(AppSettings& settings) const
{
    settings.setValue(Setting::CustCMD, m_box->currentText());
    settings.setHistory(m_history->items());
}

// Rebuilding disturbs the edit line: clear() empties it, and filling an empty box selects the
// first row. The typed text is therefore saved first and put back last, and the blocker keeps
// these passing changes from the box's listeners.
void CustomCommandBox::showHistory(const QStringList& items)
{
    const QSignalBlocker blocker(m_box);
    const QString text = m_box->currentText();
    m_box->clear();
    m_box->addItems(items);
    m_box->setCurrentIndex(-1);
    m_box->setEditText(text);
}

void CustomCommandBox::send(DeviceActions& actions)
{
    const QString text = m_box->currentText();
    actions.sendCustomCommand(text);
    // A command holding the password does not stay in view.
    m_box->setEditText(text.contains(QLatin1String("TPASS:"), Qt::CaseInsensitive) ? QString() : text);
}

void CustomCommandBox::pick(int index)
{
    if (index < 0 || index >= m_history->items().size())
        return;
    const QString text = m_history->pick(index);
    // showHistory() puts the old edit text back, so the picked text has to be set after it.
    showHistory(m_history->items());
    m_box->setEditText(text);
}

bool CustomCommandBox::keyDown(QKeyEvent* event)
{
    // Enter neither sends nor picks a history item; only the button sends.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return true;
    // The arrows walk the history without picking: a pick would move the item to the top.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && event->modifiers() == Qt::NoModifier) {
        walkHistory(event->key() == Qt::Key_Down ? 1 : -1);
        return true;
    }
    // The paste is done here and the key is swallowed, so the line edit does not paste a second
    // time.
    if (event->matches(QKeySequence::Paste)) {
        const QString text = QApplication::clipboard()->text();
        if (!text.isEmpty() && m_box->lineEdit())
            m_box->lineEdit()->paste();
        return true;
    }
    return false;
}

void CustomCommandBox::walkHistory(int step)
{
    const QStringList& items = m_history->items();
    if (items.isEmpty())
        return;
    const int current = items.indexOf(m_box->currentText());
    // The place is found by the text itself; no position is kept. Text that is not in the history
    // leads to the first item for either arrow. The ends do not wrap: with three items, Down from
    // index 2 gives qBound(0, 3, 2) = 2.
    const int next = current < 0 ? 0 : qBound(0, current + step, int(items.size()) - 1);
    m_box->setEditText(items.at(next));
    m_box->lineEdit()->selectAll();
}

bool CustomCommandBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_box || watched == m_box->lineEdit()) &&
        keyDown(static_cast<QKeyEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace zr
