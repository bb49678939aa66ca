/*
 * Passes what the operator types and ticks straight to the ParameterFilter and shows the match
 * count the filter signals back. The search state here lives in the widgets themselves. Key
 * presses in the field go through eventFilter first, which can take Esc, Enter and Down before the
 * line edit handles them. Tools added later join the field's row and its tab chain.
 */
#include "ui/tree/TreeFilterBar.h"

#include "ui/FlowLayout.h"
#include "ui/GlyphIcon.h"
#include "ui/Retranslation.h"
#include "ui/tree/ParameterFilter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>

namespace zr {

TreeFilterBar::TreeFilterBar(ParameterFilter& filter, QWidget* parent) : QWidget(parent), m_filter(filter)
{
    setObjectName(QStringLiteral("TreeFilterBar"));
    // One row across the page, so the tree below keeps its height; a narrow page wraps it.
    auto* layout = new FlowLayout(this);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->setSpacing(2);
    layout->setRowsLeftAligned(true);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("EFilter"));
    addClearButton(*m_field);
    m_field->installEventFilter(this);
    // The field with the tools that act on what it finds; the field takes the room the row leaves.
    m_tools = new QHBoxLayout;
    m_tools->setSpacing(2);
    m_tools->addWidget(m_field, 1);
    layout->addLayout(m_tools, 1);

    m_onlyChanged = new QCheckBox(this);
    m_onlyChanged->setObjectName(QStringLiteral("CBOnlyChanged"));
    m_onlyUnread = new QCheckBox(this);
    m_onlyUnread->setObjectName(QStringLiteral("CBOnlyUnread"));
    // Shown only while filtering, in room kept for it.
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("LFilterCount"));
    QSizePolicy countPolicy = m_count->sizePolicy();
    // A layout normally gives a hidden widget no room; this keeps the label's place, so the row
    // does not shift or wrap anew when the count appears.
    countPolicy.setRetainSizeWhenHidden(true);
    m_count->setSizePolicy(countPolicy);
    m_count->setVisible(false);
    keepTranslated(this, [this] {
        m_field->setPlaceholderText(tr("Поиск: имя, номер, описание, значение"));
        m_field->setToolTip(tr("Поиск параметра (Ctrl+F), Esc очищает"));
        m_onlyChanged->setText(tr("Только изменённые"));
        m_onlyChanged->setToolTip(tr("Показать только параметры, отличающиеся от шаблона"));
        m_onlyUnread->setText(tr("Только непрочитанные"));
        m_onlyUnread->setToolTip(
            tr("Показать только параметры, которые устройство не прислало: в них подставлено значение"));
        // The width depends on the translated word, so it is measured again with the texts. The
        // sample has five digits: a count of 7 or of 1234 fits without widening the label.
        m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(tr("Найдено: %1").arg(88888)));
    });
    layout->addWidget(m_onlyChanged);
    layout->addWidget(m_onlyUnread);
    layout->addWidget(m_count);

    connect(m_field, &QLineEdit::textChanged, &m_filter, &ParameterFilter::setText);
    connect(m_onlyChanged, &QCheckBox::toggled, &m_filter, &ParameterFilter::setOnlyChanged);
    connect(m_onlyUnread, &QCheckBox::toggled, &m_filter, &ParameterFilter::setOnlyUnread);
    connect(&m_filter, &ParameterFilter::matchCountChanged, this, &TreeFilterBar::showCount);

    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setObjectName(QStringLiteral("FindShortcut"));
    // Works while the focus is anywhere in the same window, for example in the tree.
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        m_field->setFocus(Qt::ShortcutFocusReason);
        // With the old text selected, typing starts a new search instead of extending the last
        // one.
        m_field->selectAll();
    });
}

void TreeFilterBar::addTool(QWidget* tool)
{
    // setTabOrder needs both widgets in one window, so the tool gets its parent first.
    tool->setParent(this);
    m_tools->addWidget(tool);
    // Tab reaches a tool where it stands, beside the field, not after the tree.
    setTabOrder(m_lastTool ? m_lastTool : m_field, tool);
    // The next tool is chained after this one: two calls give the order field, first tool, second
    // tool.
    m_lastTool = tool;
}

bool TreeFilterBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Clearing emits textChanged, so the filter is reset as well. Esc in an empty field is not
    // consumed and keeps its usual meaning for the widgets around.
    if (key == Qt::Key_Escape && !m_field->text().isEmpty()) {
        m_field->clear();
        return true;
    }
    // The key is consumed only if the filter reports that it went to a match; otherwise the line
    // edit handles it as usual.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) && m_filter.goToFirstMatch())
        return true;
    return QWidget::eventFilter(watched, event);
}

void TreeFilterBar::showCount(int count, bool active)
{
    // While the filter is inactive the count is ignored, and the emptied label is hidden with its
    // room kept.
    m_count->setText(active ? tr("Найдено: %1").arg(count) : QString());
    m_count->setVisible(active);
}

} // namespace zr
