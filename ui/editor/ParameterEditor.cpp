/*
 * Shows one configuration element in a form, checks the input and writes it back when asked.
 * ensureFields builds the widgets once, possibly long after construction, so methods that can run
 * earlier test m_ui. showNode fills the fields under m_filling; an operator's edit goes through
 * markPending to the session's pending flag, which applyChanges or cancelChanges settles. Elements
 * named IO have a further block of six members, shown by fillIoBlock according to their offsets
 * and rewritten by applyIoPart according to their numbers. The edited node is held by the session,
 * not here.
 */
#include "ui/editor/ParameterEditor.h"

#include "device/DeviceContext.h"
#include "document/ConfigDocument.h"
#include "document/ConfigNames.h"
#include "document/TemplateDefaults.h"
#include "document/ValueValidation.h"
#include "ui/FlowLayout.h"
#include "ui/IntegerText.h"
#include "ui/OperatorPrompts.h"
#include "ui/Retranslation.h"
#include "ui/WheelGuard.h"
#include "ui/editor/ValueHint.h"
#include "ui/mainwindow/DocumentSession.h"
#include "ui/tree/NodeData.h"
#include "ui_ParameterEditor.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>
#include <utility>

namespace zr {

namespace {

QColor invalidColour()
{
    return QColor(0xc0, 0, 0);
}

// A free function has no tr(), so the class's translation context is named by hand.
QString invalidValueText()
{
    return QCoreApplication::translate("zr::ParameterEditor", "Устанавливаемое значение не корректно");
}

// Blanks and control characters at both ends, as the description field has always trimmed them.
QString trimControl(const QString& text)
{
    // Cuts code units up to 0x20 only, so a no-break space stays, unlike with QString::trimmed().
    // "\r\n a b \t" gives "a b", and a text of blanks gives an empty one.
    int begin = 0;
    int end = static_cast<int>(text.size());
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

// A description as the field shows it: "\n\n" pairs are one line break, stored as CR LF.
QString descriptionForField(const QString& stored)
{
    // Both stored forms end up alike: "a\n\nb" becomes "a\r\nb" and then "a\nb", while "a\r\nb"
    // needs only the second replacement.
    QString text = trimControl(stored);
    text.replace(QStringLiteral("\n\n"), QStringLiteral("\r\n"));
    // The field itself separates lines by LF only.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString descriptionFromField(const QString& fieldText)
{
    // "a\nb" is stored as "a\r\nb". A text that already had CR LF would get a doubled CR from the
    // first replacement, and the last one folds it back. Trimming also removes line breaks at both
    // ends.
    QString text = fieldText;
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    text = trimControl(text);
    text.replace(QStringLiteral("\r\r\n"), QStringLiteral("\r\n"));
    return text;
}

// Gives at least four upper-case hexadecimal digits: 0x1f becomes "001F". Numbers are compared and
// stored as text, so the padding matters.
QString memberNumber(quint32 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

void setFieldBackground(QWidget* widget, QPalette::ColorRole role)
{
    // The colour is taken from the parent, because the widget's own Base may still be the one an
    // earlier call put there. All three groups get it, so a disabled field looks the same as an
    // enabled one.
    QPalette palette = widget->palette();
    const QColor colour =
        widget->parentWidget() ? widget->parentWidget()->palette().color(role) : QPalette().color(role);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, colour);
    widget->setPalette(palette);
}

} // namespace

int indexOfChildWithAttribute(const ConfigElement* element, const QString& attr, const QString& text)
{
    if (!element)
        return -1;
    // The first match wins, and case is ignored, so "00ff" finds "00FF". A null element and a
    // missing match both give -1.
    for (int i = 0; i < element->childCount(); ++i)
        if (element->child(i)->attribute(attr).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Unless the fields are wanted now, none are built here; the first showNode does it. The session's
// node and pending flag are cleared in either case.
ParameterEditor::ParameterEditor(DeviceContext& context, DocumentSession& session, OperatorPrompts& prompts,
                                 QWidget* parent, Fields fields)
    : QWidget(parent), m_context(context), m_session(session), m_prompts(prompts)
{
    setObjectName(QStringLiteral("PanelEdit"));
    if (fields == Fields::Now)
        ensureFields();
    resetToEmpty();
}

ParameterEditor::~ParameterEditor() = default;

void ParameterEditor::ensureFields()
{
    if (m_ui)
        return;
    buildControls();
    // The new widgets hold whatever the form was designed with, so they are brought to the empty
    // state before anything is shown.
    emptyFields();
    // Actions handed over before the widgets existed were only stored; the buttons get them here.
    if (m_getConfigItem || m_putConfigItem)
        setItemActions(m_getConfigItem, m_putConfigItem);
}

void ParameterEditor::buildControls()
{
    m_ui = std::make_unique<Ui::ParameterEditor>();
    m_ui->setupUi(this);
    WheelGuard::guard(m_ui->content);
    // The buttons go on to a second row rather than past the pane's edge when it is narrow.
    auto* header = new FlowLayout(m_ui->header);
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(m_ui->lProfileName);
    header->addStretch();
    // Read and send share a nested layout, so that the flow layout wraps them as a pair; apply and
    // cancel are held together in the same way.
    auto* itemButtons = new QHBoxLayout;
    itemButtons->addWidget(m_ui->BReadConfigItem);
    itemButtons->addWidget(m_ui->BSendConfigItem);
    header->addLayout(itemButtons);
    header->addWidget(m_ui->BResetDefault);
    auto* editButtons = new QHBoxLayout;
    editButtons->addWidget(m_ui->BApplyChanges);
    editButtons->addWidget(m_ui->BCancelChanges);
    header->addLayout(editButtons);

    // On a short pane the description gives way before the value: it shrinks to one line, and
    // the pane scrolls the value field into view whenever its fields are laid out anew.
    QPlainTextEdit* description = m_ui->MParDesc;
    // The height of one line with its borders: a line spacing of 16, a frame of 1 and a document
    // margin of 4 give 16 + 2 + 8 = 26. The description's sizeHint then asks for this height too.
    description->setMinimumHeight(description->fontMetrics().lineSpacing() + 2 * description->frameWidth() +
                                  2 * qCeil(description->document()->documentMargin()));

    // The longest event names would hold the pane wider than a scaled window leaves it; the list
    // opens as wide as its longest item, and the tooltip gives the whole choice.
    connect(m_ui->CBIOEvent, &QComboBox::currentTextChanged, m_ui->CBIOEvent, &QWidget::setToolTip);
    // The pane is never narrower than its content needs (a splitter would squeeze it): the
    // width is asked of the content's layout, which follows the language and the scale.
    m_ui->content->installEventFilter(this);
    // With an interval of zero the timer fires once the events already waiting are handled, and
    // each start() restarts it, so a burst of layout changes ends in one scroll.
    m_revealValue.setSingleShot(true);
    m_revealValue.setInterval(0);
    connect(&m_revealValue, &QTimer::timeout, this, [this] { revealValue(); });

    // The caption is kept untranslated and passed through tr() each time, after retranslateUi has
    // reset the label to the form's text.
    keepTranslated(m_ui->content, [this] {
        m_ui->retranslateUi(this);
        m_ui->lProfileName->setText(tr(m_profileCaption));
    });

    // Only the operator's own edits mark the editor: filling the fields from the document does not.
    for (QLineEdit* edit :
         {m_ui->EBParNum, m_ui->EBParName, m_ui->EBParValue, m_ui->EBIOHigh, m_ui->EBIOLow, m_ui->EBIOAverage})
        connect(edit, &QLineEdit::textEdited, this, [this] { markPending(); });
    // The plain text field has no signal for user edits alone, so the flag raised by
    // DescriptionEdit decides. m_descriptionEdited is kept apart from the pending flag, as an edit
    // of another field must not rewrite the description.
    connect(m_ui->MParDesc, &QPlainTextEdit::textChanged, this, [this] {
        if (m_ui->MParDesc->operatorEditing()) {
            m_descriptionEdited = true;
            markPending();
        }
    });
    // activated is sent for a choice by the user and not for setCurrentIndex, so filling the lists
    // does not count as an edit.
    for (QComboBox* box : {m_ui->CBIOEnabled, m_ui->CBIOPriority, m_ui->CBIOEvent})
        connect(box, qOverload<int>(&QComboBox::activated), this, [this] { markPending(); });
    // The value is checked as it is typed; Enter applies it, Esc puts the stored one back.
    connect(m_ui->EBParValue, &QLineEdit::textChanged, this, [this] { showValueProblem(); });
    // Enter in an unchanged field does nothing, so the document is not marked modified without an
    // edit.
    connect(m_ui->EBParValue, &QLineEdit::returnPressed, this, [this] {
        if (m_session.editPending())
            applyChanges();
    });
    m_ui->EBParValue->installEventFilter(this);
    QPalette problemPalette = m_ui->LParValueProblem->palette();
    problemPalette.setColor(QPalette::WindowText, invalidColour());
    m_ui->LParValueProblem->setPalette(problemPalette);
    m_ui->LParValueProblem->hide();
    m_ui->LParValueHint->hide();
    connect(m_ui->BApplyChanges, &QPushButton::clicked, this, [this] { applyChanges(); });
    connect(m_ui->BCancelChanges, &QPushButton::clicked, this, [this] { cancelChanges(); });
    connect(m_ui->BResetDefault, &QPushButton::clicked, this, [this] { resetToDefault(); });
}

// The width counts the scroll bar even while it is hidden, so its appearance does not cut the
// content: 300 for the content, 2 for the frame and 17 for the bar make 319. The height stays as
// the base class gives it, since the content can scroll vertically.
QSize ParameterEditor::minimumSizeHint() const
{
    QSize size = QWidget::minimumSizeHint();
    if (const QWidget* content = m_ui ? m_ui->scroll->widget() : nullptr) {
        const int frame = 2 * m_ui->scroll->frameWidth();
        const int width =
            content->minimumSizeHint().width() + frame + m_ui->scroll->verticalScrollBar()->sizeHint().width();
        size.setWidth(std::max(size.width(), width));
    }
    return size;
}

bool ParameterEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Passes the content's new needs on: the parent layout asks minimumSizeHint() again.
    if (m_ui && watched == m_ui->scroll->widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    // The pane lays its fields out in a few rounds (a row of buttons wraps once the scroll bar
    // shows): the value is brought into view once they are over.
    if (m_ui && watched == m_ui->scroll->widget() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        m_revealValue.start();
    // Only a bare Esc with an edit pending is taken; otherwise the key goes its usual way to the
    // window's shortcuts.
    if (m_ui && watched == m_ui->EBParValue && m_session.editPending() &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        // Esc in a value being edited cancels the edit; only then does it reach the window's Stop.
        event->accept();
        // Accepting ShortcutOverride makes Qt deliver the key as a KeyPress instead of firing a
        // shortcut. The edit is cancelled on that second event, so one press cancels once.
        if (event->type() == QEvent::KeyPress)
            cancelChanges();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Ordered by member offset from 1 to 6, because fillIoBlock takes the label at offset - 1.
std::array<QLabel*, 6> ParameterEditor::numberLabels() const
{
    return {m_ui->lState, m_ui->lPrior, m_ui->lHigh, m_ui->lLow, m_ui->lMon, m_ui->lAvg};
}

void ParameterEditor::revealValue()
{
    QLineEdit* value = m_ui->EBParValue;
    // isHidden() tells whether the field itself was hidden; isVisible() would also be false while
    // an ancestor is not shown.
    if (value->isHidden())
        return;
    // The whole field, not only its text cursor (which is what ensureWidgetVisible() keeps in view).
    const QRect field(value->mapTo(m_ui->content, QPoint(0, 0)), value->size());
    // Asks for the centre with half the size as margin on each side, which covers the whole field:
    // 200 by 25 gives margins of 100 and 13, the added 1 making up for the halving.
    m_ui->scroll->ensureVisible(field.center().x(), field.center().y(), field.width() / 2, field.height() / 2 + 1);
}

void ParameterEditor::showValueHint()
{
    const NodeData* node = m_session.editedNode();
    // A hidden value field gets no hint, which covers elements whose value is shown in the number
    // field instead.
    const QString hint = node && !m_ui->EBParValue->isHidden() ? ValueHint::describe(node->element) : QString();
    m_ui->LParValueHint->setText(hint);
    m_ui->LParValueHint->setVisible(!hint.isEmpty());
    // Whether the value is checked depends on the same node and visibility, so the problem line is
    // brought up to date together with the hint.
    showValueProblem();
}

void ParameterEditor::showValueProblem()
{
    const NodeData* node = m_session.editedNode();
    // With no node, no attributes or a hidden field there is nothing to check, and the empty
    // problem then removes an earlier mark.
    const bool checked = node && node->element->attributeCount() > 0 && !m_ui->EBParValue->isHidden();
    const QString problem = checked ? ValueHint::problem(node->element, m_ui->EBParValue->text()) : QString();
    QLineEdit* field = m_ui->EBParValue;
    // Runs on every keystroke, so it stops when the mark and the text are already right and the
    // style sheet is not set again for nothing. The "invalid" property remembers the mark.
    if (field->property("invalid").toBool() == !problem.isEmpty() && m_ui->LParValueProblem->text() == problem)
        return;
    field->setProperty("invalid", !problem.isEmpty());
    field->setStyleSheet(problem.isEmpty()
                             ? QString()
                             : QStringLiteral("QLineEdit { border: 2px solid %1; }").arg(invalidColour().name()));
    field->setAccessibleDescription(problem);
    m_ui->LParValueProblem->setText(problem);
    m_ui->LParValueProblem->setVisible(!problem.isEmpty());
}

void ParameterEditor::setItemActions(QAction* getConfigItem, QAction* putConfigItem)
{
    m_getConfigItem = getConfigItem;
    m_putConfigItem = putConfigItem;
    // Before the widgets exist the pointers are just kept; ensureFields calls this method again
    // with them.
    if (!m_ui)
        return;
    m_ui->BReadConfigItem->setDefaultAction(getConfigItem);
    m_ui->BSendConfigItem->setDefaultAction(putConfigItem);
}

void ParameterEditor::markPending()
{
    // Guards against signals that arrive while the program itself is filling the fields.
    if (m_filling)
        return;
    m_session.setEditPending(true);
    m_ui->BApplyChanges->setEnabled(true);
    m_ui->BCancelChanges->setEnabled(true);
}

void ParameterEditor::showError(const QString& text)
{
    m_prompts.warning(window(), text);
}

// The session is reset even when no widgets have been built, since emptyFields returns early in
// that case.
void ParameterEditor::resetToEmpty()
{
    emptyFields();
    m_session.setEditPending(false);
    m_session.setEditedNode(nullptr);
}

void ParameterEditor::emptyFields()
{
    if (!m_ui)
        return;
    m_filling = true;
    for (QLineEdit* edit : {m_ui->EBParNum, m_ui->EBParName, m_ui->EBParValue}) {
        edit->clear();
        edit->setEnabled(false);
    }
    m_ui->MParDesc->clear();
    m_descriptionEdited = false;
    m_ui->MParDesc->setEnabled(false);
    // Hidden before showValueProblem runs, which therefore finds nothing to check and clears the
    // mark.
    m_ui->EBParValue->setVisible(false);
    m_ui->LParValue->setVisible(false);
    m_ui->LParValueHint->setVisible(false);
    showValueProblem();
    m_ui->GBIO->setVisible(false);
    for (QComboBox* box : {m_ui->CBIOEnabled, m_ui->CBIOPriority, m_ui->CBIOEvent})
        box->setCurrentIndex(-1);
    for (QLineEdit* edit : {m_ui->EBIOHigh, m_ui->EBIOLow, m_ui->EBIOAverage})
        edit->clear();
    for (QLabel* label : numberLabels())
        label->clear();
    m_ui->BApplyChanges->setEnabled(false);
    m_ui->BCancelChanges->setEnabled(false);
    m_ui->BResetDefault->setEnabled(false);
    m_filling = false;
}

void ParameterEditor::showNode(const NodeData* node)
{
    ensureFields();
    // Set before the fields are filled, because setText on the value triggers showValueProblem,
    // which reads the node from the session. With a null node only this changes and the fields
    // keep their contents; resetToEmpty is the call that clears them.
    m_session.setEditedNode(node);
    if (!node)
        return;
    m_filling = true;
    m_descriptionEdited = false;
    try {
        for (QWidget* field : {static_cast<QWidget*>(m_ui->EBParName), static_cast<QWidget*>(m_ui->MParDesc),
                               static_cast<QWidget*>(m_ui->EBParValue), static_cast<QWidget*>(m_ui->EBParNum)})
            field->setEnabled(true);
        // Kept beyond this call so that the caption can be translated again when the language
        // changes.
        m_profileCaption = node->profile->caption;
        m_ui->lProfileName->setText(tr(m_profileCaption));
        ConfigElement* element = node->element;
        if (element->attributeCount() > 0) {
            m_ui->EBParName->setText(element->attribute(xml::ParamName));
            m_ui->MParDesc->setPlainText(descriptionForField(element->attribute(xml::ParamDesc)));
            m_ui->EBParValue->setText(element->attribute(xml::ParamValue));
            m_ui->EBParNum->setText(element->attribute(xml::ParamNum).toUpper());
            const QString ioOff = element->attribute(xml::IoOff);
            if (element->hasAttribute(xml::IoOff) && !ioOff.isEmpty()) {
                // A negative offset marks an element whose value is itself a number: an element
                // with offset -1 and value 0100 shows 0100 in the locked number field, and the
                // value row is hidden. Any other offset restores both fields, undoing what such an
                // element left behind.
                if (readInteger(ioOff) < 0) {
                    m_ui->EBParNum->setEnabled(false);
                    setFieldBackground(m_ui->EBParNum, QPalette::Button);
                    m_ui->EBParNum->setText(element->attribute(xml::ParamValue));
                    m_ui->EBParValue->setEnabled(false);
                    m_ui->EBParValue->setVisible(false);
                    setFieldBackground(m_ui->EBParValue, QPalette::Button);
                    m_ui->LParValue->setVisible(false);
                } else {
                    m_ui->EBParValue->setEnabled(true);
                    m_ui->EBParValue->setVisible(true);
                    setFieldBackground(m_ui->EBParValue, QPalette::Base);
                    m_ui->LParValue->setVisible(true);
                    m_ui->EBParNum->setEnabled(true);
                    setFieldBackground(m_ui->EBParNum, QPalette::Base);
                }
            }
        }
        // The block is cleared as well as hidden, so values of the IO element shown before do not
        // linger in it.
        if (element->name() != QLatin1String("IO")) {
            m_ui->GBIO->setVisible(false);
            for (QComboBox* box : {m_ui->CBIOEnabled, m_ui->CBIOPriority, m_ui->CBIOEvent})
                box->setCurrentIndex(-1);
            for (QLineEdit* edit : {m_ui->EBIOHigh, m_ui->EBIOLow, m_ui->EBIOAverage})
                edit->clear();
        } else
            fillIoBlock(element);
    } catch (const IntegerConversionError& error) {
        // Lowered on this path too; left raised, it would make markPending ignore every later
        // edit.
        m_filling = false;
        showError(error.message());
        return;
    }
    m_filling = false;
    // Comes after the visibility of the value field is settled, because the hint and the check
    // both depend on it.
    showValueHint();
    m_revealValue.start();
    m_ui->BApplyChanges->setEnabled(false);
    m_ui->BCancelChanges->setEnabled(false);
    m_ui->BResetDefault->setEnabled(hasDefaults(node->element));
    // The fields now equal the stored element, so an earlier unsaved edit is dropped here;
    // cancelChanges relies on that.
    m_session.setEditPending(false);
}

// An IO element qualifies as soon as one member has a default. Another element needs a number with
// a default and a readable offset that is not negative. tryReadInteger is used so that a malformed
// offset means no instead of an exception.
bool ParameterEditor::hasDefaults(const ConfigElement* element) const
{
    const auto defaults = TemplateDefaults::forElement(element);
    if (!defaults)
        return false;
    if (element->name() == QLatin1String("IO")) {
        for (const auto& member : element->children())
            if (defaults->hasDefault(member->attribute(xml::ParamNum)))
                return true;
        return false;
    }
    qint64 offset = 0;
    return element->hasAttribute(xml::ParamNum) && tryReadInteger(element->attribute(xml::IoOff), offset) &&
           offset >= 0 && defaults->hasDefault(element->attribute(xml::ParamNum));
}

// Changes only the fields and marks them as an edit: the element keeps its values until
// applyChanges, and cancelChanges can still bring them back.
void ParameterEditor::resetToDefault()
{
    ensureFields();
    const NodeData* node = m_session.editedNode();
    if (!node || !hasDefaults(node->element))
        return;
    const ConfigElement* element = node->element;
    const auto defaults = TemplateDefaults::forElement(element);
    if (element->name() != QLatin1String("IO")) {
        m_ui->EBParValue->setText(defaults->defaultValue(element->attribute(xml::ParamNum)));
        markPending();
        return;
    }
    for (const auto& member : element->children()) {
        const QString id = member->attribute(xml::ParamNum);
        qint64 offset = 0;
        // Members without a default keep what their field shows, an edit not yet applied included.
        if (!defaults->hasDefault(id) || !tryReadInteger(member->attribute(xml::IoOff), offset))
            continue;
        const QString value = defaults->defaultValue(id);
        // Offsets 1, 2 and 5 are lists and 3, 4 and 6 are text fields, the same assignment as in
        // fillIoBlock; for another offset both pointers stay null and the member is skipped.
        QComboBox* list = offset == 1   ? m_ui->CBIOEnabled
                          : offset == 2 ? m_ui->CBIOPriority
                          : offset == 5 ? m_ui->CBIOEvent
                                        : nullptr;
        QLineEdit* edit = offset == 3   ? m_ui->EBIOHigh
                          : offset == 4 ? m_ui->EBIOLow
                          : offset == 6 ? m_ui->EBIOAverage
                                        : nullptr;
        // Stays -1 for a default that is not a number or lies outside the list: "3" in a list of
        // three entries selects nothing, and applyIoPart then keeps the stored value.
        qint64 choice = -1;
        if (list)
            list->setCurrentIndex(
                tryReadInteger(value, choice) && choice >= 0 && choice < list->count() ? static_cast<int>(choice) : -1);
        else if (edit)
            edit->setText(value);
    }
    // Called by hand, since setText and setCurrentIndex send neither textEdited nor activated.
    markPending();
}

void ParameterEditor::fillIoBlock(ConfigElement* element)
{
    m_ui->GBIO->setVisible(true);
    // Cleared first, so a list whose member is missing shows no choice instead of the previous
    // element's.
    for (QComboBox* box : {m_ui->CBIOEnabled, m_ui->CBIOPriority, m_ui->CBIOEvent})
        box->setCurrentIndex(-1);
    for (const auto& child : element->children()) {
        const QString ioOff = child->attribute(xml::IoOff);
        if (!child->hasAttribute(xml::IoOff) || ioOff.isEmpty())
            continue;
        const qint64 offset = readInteger(ioOff);
        QComboBox* list = nullptr;
        QLineEdit* edit = nullptr;
        switch (offset) {
        case 1:
            list = m_ui->CBIOEnabled;
            break;
        case 2:
            list = m_ui->CBIOPriority;
            break;
        case 3:
            edit = m_ui->EBIOHigh;
            break;
        case 4:
            edit = m_ui->EBIOLow;
            break;
        case 5:
            list = m_ui->CBIOEvent;
            break;
        case 6:
            edit = m_ui->EBIOAverage;
            break;
        // This continues the loop over the children, so past the switch the offset is known to lie
        // between 1 and 6, as the label index below requires.
        default:
            continue;
        }
        if (list) {
            // The stored value is the position in the list: "2" selects the third entry, and a
            // value past the end selects none.
            const qint64 choice = readInteger(child->attribute(xml::ParamValue));
            list->setCurrentIndex(choice >= 0 && choice < list->count() ? static_cast<int>(choice) : -1);
        } else
            edit->setText(child->attribute(xml::ParamValue));
        numberLabels()[offset - 1]->setText(QStringLiteral(" (%1) ").arg(child->attribute(xml::ParamNum).toUpper()));
    }
}

// Everything is checked before the first attribute is written, so a false result leaves the
// element as it was. The title is refreshed on that path as well.
bool ParameterEditor::applyCommonPart(ConfigElement* element)
{
    const QString value = m_ui->EBParValue->text();
    // For a negative offset the number field shows the value, so its text is neither tested here
    // nor written to ParamNum.
    const bool plainParameter = readInteger(element->attribute(xml::IoOff)) >= 0;
    const QString number = m_ui->EBParNum->text().toUpper();
    // The number goes into device commands just like the value.
    const Outcome valid = validateParamValue(element, value);
    if (!ValueHint::safeForDevice(value) || (plainParameter && !ValueHint::safeForDevice(number)) || !valid) {
        // validateParamValue may give a reason of its own; when it has none, as when only
        // safeForDevice refused, the general message is shown.
        showError(valid.error().isEmpty() ? invalidValueText() : valid.error());
        m_session.requestTitleUpdate();
        return false;
    }
    element->setAttribute(xml::ParamName, m_ui->EBParName->text());
    // A description the operator did not edit keeps its bytes (a lone CR or LF among them).
    if (m_descriptionEdited)
        element->setAttribute(xml::ParamDesc, descriptionFromField(m_ui->MParDesc->toPlainText()));
    element->setAttribute(xml::ParamValue, value);
    if (plainParameter)
        element->setAttribute(xml::ParamNum, number);
    m_context.setDocumentModified(true);
    return true;
}

bool ParameterEditor::applyIoPart(ConfigElement* element)
{
    // The group's value is the hexadecimal number of its first member: "0100" means members 0100
    // to 0105. applyCommonPart has already run, so this is the value it stored.
    const QString baseText = element->attribute(xml::ParamValue);
    bool ok = false;
    const uint base = baseText.toUInt(&ok, 16);
    // The "$" marks the text in the message as hexadecimal.
    if (!ok)
        throw IntegerConversionError(QStringLiteral("$") + baseText);

    struct Checked
    {
        QLineEdit* edit;
        quint32 offset;
    };
    // All three are checked before any member is written, so a refusal leaves the six members
    // untouched. Offsets count from 0 here: High is base + 2, thus 0102 for base 0100.
    for (const Checked& check :
         {Checked{m_ui->EBIOHigh, 2}, Checked{m_ui->EBIOLow, 3}, Checked{m_ui->EBIOAverage, 5}}) {
        const int index = indexOfChildWithAttribute(element, xml::ParamNum, memberNumber(base + check.offset));
        // A member that is not there counts as a failure without text, which leads to the general
        // message.
        const Outcome valid =
            index < 0 ? Outcome(Failure{}) : validateParamValue(element->child(index), check.edit->text());
        if (!valid) {
            showError(valid.error().isEmpty() ? invalidValueText() : valid.error());
            return false;
        }
    }

    // Text is turned into a number and back, so the stored form is plain decimal whatever way it
    // was typed.
    auto integerOf = [](QLineEdit* edit) {
        qint64 value = 0;
        isInt64Text(edit->text(), &value);
        return QString::number(value);
    };
    // The position in this table is the member's distance from the base number, so the rows must
    // not be reordered.
    const struct
    {
        const char* name;
        QString value; // empty: the list has no choice, the member keeps its value
    } members[6] = {
        {"Enabled",
         m_ui->CBIOEnabled->currentIndex() >= 0 ? QString::number(m_ui->CBIOEnabled->currentIndex()) : QString()},
        {"Priority",
         m_ui->CBIOPriority->currentIndex() >= 0 ? QString::number(m_ui->CBIOPriority->currentIndex()) : QString()},
        {"High", integerOf(m_ui->EBIOHigh)},
        {"Low", integerOf(m_ui->EBIOLow)},
        {"Event", m_ui->CBIOEvent->currentIndex() >= 0 ? QString::number(m_ui->CBIOEvent->currentIndex()) : QString()},
        {"Average", integerOf(m_ui->EBIOAverage)},
    };
    for (quint32 k = 0; k < 6; ++k) {
        const QString number = memberNumber(base + k);
        const int index = indexOfChildWithAttribute(element, xml::ParamNum, number);
        // Only list members can be created here, as the check above has already required High, Low
        // and Average to exist.
        ConfigElement* member = index >= 0 ? element->child(index) : element->appendChild(QStringLiteral("param"));
        QString value = members[k].value;
        if (value.isNull()) {
            // A stored value outside the list is no choice the operator made: keep it.
            value = member->hasAttribute(xml::ParamValue) ? member->attribute(xml::ParamValue) : QStringLiteral("0");
        }
        const QString name = QLatin1String(members[k].name);
        // The value to keep was read above, before this wipes it. Attributes other than those
        // written below are lost. For base 0100, High at k = 2 gets offset 3 and number 0102.
        member->clearAttributes();
        member->setAttribute(xml::ParamName, name);
        member->setAttribute(xml::IoOff, QString::number(k + 1));
        member->setAttribute(xml::ParamNum, k == 0 ? baseText.toUpper() : number);
        member->setAttribute(xml::ParamDesc, name);
        member->setAttribute(xml::ParamType, k == 0 ? QStringLiteral("boolean") : QStringLiteral("shortint"));
        member->setAttribute(xml::ParamMin, QStringLiteral("0"));
        member->setAttribute(xml::ParamMax, k == 0 ? QStringLiteral("1") : QStringLiteral("65535"));
        member->setAttribute(xml::ParamValue, value);
    }
    return true;
}

void ParameterEditor::applyChanges()
{
    ensureFields();
    const NodeData* node = m_session.editedNode();
    if (!node)
        return;
    ConfigElement* element = node->element;
    try {
        // A refusal here has written nothing, so no signal is sent, and the edit stays pending for
        // the operator to correct.
        if (element->attributeCount() > 0 && !applyCommonPart(element))
            return;
        // By now the common part may be written, so listeners are told even though the members
        // were refused; the edit stays pending.
        if (element->name() == QLatin1String("IO") && !applyIoPart(element)) {
            Q_EMIT elementApplied(element);
            return;
        }
    } catch (const IntegerConversionError& error) {
        // The exception may come after the common part was stored, so listeners are told here as
        // well, before the message is shown.
        Q_EMIT elementApplied(element);
        showError(error.message());
        return;
    }
    m_session.setEditPending(false);
    // Needed besides the call in applyCommonPart, which is skipped for an element without
    // attributes.
    m_context.setDocumentModified(true);
    m_ui->BApplyChanges->setEnabled(false);
    m_ui->BCancelChanges->setEnabled(false);
    Q_EMIT elementApplied(element);
    m_session.requestTitleUpdate();
}

void ParameterEditor::cancelChanges()
{
    // Filling the fields again from the stored element undoes the edit, and showNode lowers the
    // pending flag and disables the buttons.
    showNode(m_session.editedNode());
    m_session.requestTitleUpdate();
}

} // namespace zr
