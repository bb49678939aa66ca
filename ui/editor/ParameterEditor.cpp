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
#include "ui/mainwindow/DocumentSession.h"
#include "ui/tree/NodeData.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace zr {

namespace {

QString invalidValueText()
{
    return QCoreApplication::translate("zr::ParameterEditor", "Устанавливаемое значение не корректно");
}

// Blanks and control characters at both ends, as the description field has always trimmed them.
QString trimControl(const QString& text)
{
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
    QString text = trimControl(stored);
    text.replace(QStringLiteral("\n\n"), QStringLiteral("\r\n"));
    // The field itself separates lines by LF only.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString descriptionFromField(const QString& fieldText)
{
    QString text = fieldText;
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    text = trimControl(text);
    text.replace(QStringLiteral("\r\r\n"), QStringLiteral("\r\n"));
    return text;
}

QString memberNumber(quint32 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// The device parses a value up to the next ";" or line end, so such a value could change what
// the write command does.
bool safeForDevice(const QString& text)
{
    return !text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'));
}

void setFieldBackground(QWidget* widget, QPalette::ColorRole role)
{
    QPalette palette = widget->palette();
    const QColor colour =
        widget->parentWidget() ? widget->parentWidget()->palette().color(role) : QPalette().color(role);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, colour);
    widget->setPalette(palette);
}

// Tells the operator's own edits of the description apart from the program filling it.
class DescriptionEdit final : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;

    bool operatorEditing() const { return m_operatorEditing; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool previous = std::exchange(m_operatorEditing, true);
        QPlainTextEdit::keyPressEvent(event);
        m_operatorEditing = previous;
    }
    void inputMethodEvent(QInputMethodEvent* event) override
    {
        const bool previous = std::exchange(m_operatorEditing, true);
        QPlainTextEdit::inputMethodEvent(event);
        m_operatorEditing = previous;
    }
    void insertFromMimeData(const QMimeData* source) override
    {
        const bool previous = std::exchange(m_operatorEditing, true);
        QPlainTextEdit::insertFromMimeData(source);
        m_operatorEditing = previous;
    }

private:
    bool m_operatorEditing = false;
};

} // namespace

int indexOfChildWithAttribute(const ConfigElement* element, const QString& attr, const QString& text)
{
    if (!element)
        return -1;
    for (int i = 0; i < element->childCount(); ++i)
        if (element->child(i)->attribute(attr).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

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
    if (m_scroll)
        return;
    buildControls();
    emptyFields();
    if (m_getConfigItem || m_putConfigItem)
        setItemActions(m_getConfigItem, m_putConfigItem);
}

void ParameterEditor::buildControls()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // Tab goes to the fields; the area scrolls to show the one that has the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(content);

    auto named = [](QWidget* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };

    // The buttons go on to a second row rather than past the pane's edge when it is narrow.
    auto* header = new FlowLayout;
    m_profileName = new QLabel(content);
    named(m_profileName, "lProfileName");
    QFont captionFont = m_profileName->font();
    captionFont.setBold(true);
    captionFont.setUnderline(true);
    m_profileName->setFont(captionFont);
    header->addWidget(m_profileName);
    header->addStretch();
    m_readItem = new QToolButton(content);
    named(m_readItem, "BReadConfigItem");
    m_sendItem = new QToolButton(content);
    named(m_sendItem, "BSendConfigItem");
    // Made in the order they stand, which is the order Tab takes.
    m_resetDefault = new QPushButton(content);
    named(m_resetDefault, "BResetDefault");
    m_apply = new QPushButton(content);
    named(m_apply, "BApplyChanges");
    m_cancel = new QPushButton(content);
    named(m_cancel, "BCancelChanges");
    auto* itemButtons = new QHBoxLayout;
    itemButtons->addWidget(m_readItem);
    itemButtons->addWidget(m_sendItem);
    header->addLayout(itemButtons);
    header->addWidget(m_resetDefault);
    auto* editButtons = new QHBoxLayout;
    editButtons->addWidget(m_apply);
    editButtons->addWidget(m_cancel);
    header->addLayout(editButtons);
    layout->addLayout(header);

    auto* form = new QFormLayout;
    m_parNum = new QLineEdit(content);
    named(m_parNum, "EBParNum");
    m_parNum->setMaximumWidth(80);
    m_parName = new QLineEdit(content);
    named(m_parName, "EBParName");
    m_parDesc = new DescriptionEdit(content);
    named(m_parDesc, "MParDesc");
    m_parDesc->setMaximumHeight(90);
    // Tab goes on to the value, as in the other fields, instead of typing a tab into the text.
    m_parDesc->setTabChangesFocus(true);
    m_valueLabel = new QLabel(content);
    named(m_valueLabel, "LParValue");
    m_parValue = new QLineEdit(content);
    named(m_parValue, "EBParValue");
    // Labels made here: a row added with an empty text gets none, and the texts come later.
    form->addRow(new QLabel(content), m_parNum);
    form->addRow(new QLabel(content), m_parName);
    form->addRow(new QLabel(content), m_parDesc);
    form->addRow(m_valueLabel, m_parValue);
    layout->addLayout(form);

    m_io = new QGroupBox(content);
    named(m_io, "GBIO");
    auto* grid = new QGridLayout(m_io);
    m_ioEnabled = new QComboBox(m_io);
    named(m_ioEnabled, "CBIOEnabled");
    m_ioEnabled->addItems({QString(), QString()});
    m_ioPriority = new QComboBox(m_io);
    named(m_ioPriority, "CBIOPriority");
    m_ioPriority->addItems({QStringLiteral("0"), QStringLiteral("1")});
    m_ioHigh = new QLineEdit(m_io);
    named(m_ioHigh, "EBIOHigh");
    m_ioLow = new QLineEdit(m_io);
    named(m_ioLow, "EBIOLow");
    m_ioEvent = new QComboBox(m_io);
    named(m_ioEvent, "CBIOEvent");
    for (int i = 0; i < 9; ++i)
        m_ioEvent->addItem(QString());
    // The longest event names would hold the pane wider than a scaled window leaves it; the list
    // opens as wide as its longest item, and the tooltip gives the whole choice.
    m_ioEvent->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_ioEvent->setMinimumContentsLength(12);
    connect(m_ioEvent, &QComboBox::currentTextChanged, m_ioEvent, &QWidget::setToolTip);
    m_ioAverage = new QLineEdit(m_io);
    named(m_ioAverage, "EBIOAverage");

    const struct
    {
        QWidget* input;
        const char* numberName;
    } rows[6] = {
        {m_ioEnabled, "lState"}, {m_ioPriority, "lPrior"}, {m_ioHigh, "lHigh"},
        {m_ioLow, "lLow"},       {m_ioEvent, "lMon"},      {m_ioAverage, "lAvg"},
    };
    QLabel* ioCaptions[6] = {};
    grid->setColumnStretch(1, 1);
    for (int i = 0; i < 6; ++i) {
        ioCaptions[i] = new QLabel(m_io);
        grid->addWidget(ioCaptions[i], i, 0);
        grid->addWidget(rows[i].input, i, 1);
        m_numberLabels[i] = new QLabel(m_io);
        named(m_numberLabels[i], rows[i].numberName);
        grid->addWidget(m_numberLabels[i], i, 2);
    }
    layout->addWidget(m_io);
    layout->addStretch();
    // The pane is never narrower than its content needs (a splitter would squeeze it): the
    // width is asked of the content's layout, which follows the language and the scale.
    m_scroll = scroll;
    content->installEventFilter(this);

    keepTranslated(content, [this, form, ioCaptions] {
        m_profileName->setText(tr(m_profileCaption));
        m_apply->setText(tr("Применить"));
        m_apply->setToolTip(tr("Подтвердить изменение параметра"));
        m_cancel->setText(tr("Отменить"));
        m_cancel->setToolTip(tr("Отменить изменение параметра"));
        m_resetDefault->setText(tr("Сбросить по умолчанию"));
        m_resetDefault->setToolTip(tr("Подставить значение из шаблона модели; сохраняется кнопкой «Применить»"));
        m_valueLabel->setText(tr("Значение:"));
        const std::pair<QWidget*, QString> formCaptions[] = {
            {m_parNum, tr("Номер:")}, {m_parName, tr("Имя:")}, {m_parDesc, tr("Описание:")}};
        for (const auto& [field, caption] : formCaptions) {
            if (auto* label = qobject_cast<QLabel*>(form->labelForField(field)))
                label->setText(caption);
        }
        m_io->setTitle(tr("События"));
        const QString states[] = {tr("Выключен"), tr("Включен")};
        for (int i = 0; i < 2; ++i)
            m_ioEnabled->setItemText(i, states[i]);
        const QString events[] = {tr("Вход в диапазон"),
                                  tr("Выход из диапазона"),
                                  tr("Вход/выход в/из диапазона"),
                                  tr("Мониторинг"),
                                  tr("Мониторинг и возврат в диапазон"),
                                  tr("Мониторинг и выход из диапазона"),
                                  tr("Мониторинг и возврат/выход в/из диапазона"),
                                  tr("Изменение на дельту"),
                                  tr("Изменение на дельту и мониторинг")};
        for (int i = 0; i < 9; ++i)
            m_ioEvent->setItemText(i, events[i]);
        const QString captions[] = {tr("Состояние"),    tr("Приоритет"),   tr("Верхний порог"),
                                    tr("Нижний порог"), tr("Тип события"), tr("Усреднение")};
        for (int i = 0; i < 6; ++i)
            ioCaptions[i]->setText(captions[i]);
    });

    // Only the operator's own edits mark the editor: filling the fields from the document does not.
    for (QLineEdit* edit : {m_parNum, m_parName, m_parValue, m_ioHigh, m_ioLow, m_ioAverage})
        connect(edit, &QLineEdit::textEdited, this, [this] { markPending(); });
    connect(m_parDesc, &QPlainTextEdit::textChanged, this, [this] {
        if (static_cast<DescriptionEdit*>(m_parDesc)->operatorEditing()) {
            m_descriptionEdited = true;
            markPending();
        }
    });
    for (QComboBox* box : {m_ioEnabled, m_ioPriority, m_ioEvent})
        connect(box, qOverload<int>(&QComboBox::activated), this, [this] { markPending(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { applyChanges(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelChanges(); });
    connect(m_resetDefault, &QPushButton::clicked, this, [this] { resetToDefault(); });
}

QSize ParameterEditor::minimumSizeHint() const
{
    QSize size = QWidget::minimumSizeHint();
    if (const QWidget* content = m_scroll ? m_scroll->widget() : nullptr) {
        const int frame = 2 * m_scroll->frameWidth();
        const int width =
            content->minimumSizeHint().width() + frame + m_scroll->verticalScrollBar()->sizeHint().width();
        size.setWidth(std::max(size.width(), width));
    }
    return size;
}

bool ParameterEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (m_scroll && watched == m_scroll->widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::eventFilter(watched, event);
}

void ParameterEditor::setItemActions(QAction* getConfigItem, QAction* putConfigItem)
{
    m_getConfigItem = getConfigItem;
    m_putConfigItem = putConfigItem;
    if (!m_scroll)
        return;
    m_readItem->setDefaultAction(getConfigItem);
    m_sendItem->setDefaultAction(putConfigItem);
}

void ParameterEditor::markPending()
{
    if (m_filling)
        return;
    m_session.setEditPending(true);
    m_apply->setEnabled(true);
    m_cancel->setEnabled(true);
}

void ParameterEditor::showError(const QString& text)
{
    m_prompts.warning(window(), text);
}

void ParameterEditor::resetToEmpty()
{
    emptyFields();
    m_session.setEditPending(false);
    m_session.setEditedNode(nullptr);
}

void ParameterEditor::emptyFields()
{
    if (!m_scroll)
        return;
    m_filling = true;
    for (QLineEdit* edit : {m_parNum, m_parName, m_parValue}) {
        edit->clear();
        edit->setEnabled(false);
    }
    m_parDesc->clear();
    m_descriptionEdited = false;
    m_parDesc->setEnabled(false);
    m_parValue->setVisible(false);
    m_valueLabel->setVisible(false);
    m_io->setVisible(false);
    for (QComboBox* box : {m_ioEnabled, m_ioPriority, m_ioEvent})
        box->setCurrentIndex(-1);
    for (QLineEdit* edit : {m_ioHigh, m_ioLow, m_ioAverage})
        edit->clear();
    for (QLabel* label : m_numberLabels)
        label->clear();
    m_apply->setEnabled(false);
    m_cancel->setEnabled(false);
    m_resetDefault->setEnabled(false);
    m_filling = false;
}

void ParameterEditor::showNode(const NodeData* node)
{
    ensureFields();
    m_session.setEditedNode(node);
    if (!node)
        return;
    m_filling = true;
    m_descriptionEdited = false;
    try {
        for (QWidget* field : {static_cast<QWidget*>(m_parName), static_cast<QWidget*>(m_parDesc),
                               static_cast<QWidget*>(m_parValue), static_cast<QWidget*>(m_parNum)})
            field->setEnabled(true);
        m_profileCaption = node->profile->caption;
        m_profileName->setText(tr(m_profileCaption));
        ConfigElement* element = node->element;
        if (element->attributeCount() > 0) {
            m_parName->setText(element->attribute(xml::ParamName));
            m_parDesc->setPlainText(descriptionForField(element->attribute(xml::ParamDesc)));
            m_parValue->setText(element->attribute(xml::ParamValue));
            m_parNum->setText(element->attribute(xml::ParamNum).toUpper());
            const QString ioOff = element->attribute(xml::IoOff);
            if (element->hasAttribute(xml::IoOff) && !ioOff.isEmpty()) {
                if (readInteger(ioOff) < 0) {
                    m_parNum->setEnabled(false);
                    setFieldBackground(m_parNum, QPalette::Button);
                    m_parNum->setText(element->attribute(xml::ParamValue));
                    m_parValue->setEnabled(false);
                    m_parValue->setVisible(false);
                    setFieldBackground(m_parValue, QPalette::Button);
                    m_valueLabel->setVisible(false);
                } else {
                    m_parValue->setEnabled(true);
                    m_parValue->setVisible(true);
                    setFieldBackground(m_parValue, QPalette::Base);
                    m_valueLabel->setVisible(true);
                    m_parNum->setEnabled(true);
                    setFieldBackground(m_parNum, QPalette::Base);
                }
            }
        }
        if (element->name() != QLatin1String("IO")) {
            m_io->setVisible(false);
            for (QComboBox* box : {m_ioEnabled, m_ioPriority, m_ioEvent})
                box->setCurrentIndex(-1);
            for (QLineEdit* edit : {m_ioHigh, m_ioLow, m_ioAverage})
                edit->clear();
        } else
            fillIoBlock(element);
    } catch (const IntegerConversionError& error) {
        m_filling = false;
        showError(error.message());
        return;
    }
    m_filling = false;
    m_apply->setEnabled(false);
    m_cancel->setEnabled(false);
    m_resetDefault->setEnabled(hasDefaults(node->element));
    m_session.setEditPending(false);
}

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

void ParameterEditor::resetToDefault()
{
    ensureFields();
    const NodeData* node = m_session.editedNode();
    if (!node || !hasDefaults(node->element))
        return;
    const ConfigElement* element = node->element;
    const auto defaults = TemplateDefaults::forElement(element);
    if (element->name() != QLatin1String("IO")) {
        m_parValue->setText(defaults->defaultValue(element->attribute(xml::ParamNum)));
        markPending();
        return;
    }
    for (const auto& member : element->children()) {
        const QString id = member->attribute(xml::ParamNum);
        qint64 offset = 0;
        if (!defaults->hasDefault(id) || !tryReadInteger(member->attribute(xml::IoOff), offset))
            continue;
        const QString value = defaults->defaultValue(id);
        QComboBox* list = offset == 1 ? m_ioEnabled : offset == 2 ? m_ioPriority : offset == 5 ? m_ioEvent : nullptr;
        QLineEdit* edit = offset == 3 ? m_ioHigh : offset == 4 ? m_ioLow : offset == 6 ? m_ioAverage : nullptr;
        qint64 choice = -1;
        if (list)
            list->setCurrentIndex(
                tryReadInteger(value, choice) && choice >= 0 && choice < list->count() ? static_cast<int>(choice) : -1);
        else if (edit)
            edit->setText(value);
    }
    markPending();
}

void ParameterEditor::fillIoBlock(ConfigElement* element)
{
    m_io->setVisible(true);
    for (QComboBox* box : {m_ioEnabled, m_ioPriority, m_ioEvent})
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
            list = m_ioEnabled;
            break;
        case 2:
            list = m_ioPriority;
            break;
        case 3:
            edit = m_ioHigh;
            break;
        case 4:
            edit = m_ioLow;
            break;
        case 5:
            list = m_ioEvent;
            break;
        case 6:
            edit = m_ioAverage;
            break;
        default:
            continue;
        }
        if (list) {
            const qint64 choice = readInteger(child->attribute(xml::ParamValue));
            list->setCurrentIndex(choice >= 0 && choice < list->count() ? static_cast<int>(choice) : -1);
        } else
            edit->setText(child->attribute(xml::ParamValue));
        m_numberLabels[offset - 1]->setText(QStringLiteral(" (%1) ").arg(child->attribute(xml::ParamNum).toUpper()));
    }
}

bool ParameterEditor::applyCommonPart(ConfigElement* element)
{
    const QString value = m_parValue->text();
    const bool plainParameter = readInteger(element->attribute(xml::IoOff)) >= 0;
    const QString number = m_parNum->text().toUpper();
    // The number goes into device commands just like the value.
    const Outcome valid = validateParamValue(element, value);
    if (!safeForDevice(value) || (plainParameter && !safeForDevice(number)) || !valid) {
        showError(valid.error().isEmpty() ? invalidValueText() : valid.error());
        m_session.requestTitleUpdate();
        return false;
    }
    element->setAttribute(xml::ParamName, m_parName->text());
    // A description the operator did not edit keeps its bytes (a lone CR or LF among them).
    if (m_descriptionEdited)
        element->setAttribute(xml::ParamDesc, descriptionFromField(m_parDesc->toPlainText()));
    element->setAttribute(xml::ParamValue, value);
    if (plainParameter)
        element->setAttribute(xml::ParamNum, number);
    m_context.setDocumentModified(true);
    return true;
}

bool ParameterEditor::applyIoPart(ConfigElement* element)
{
    const QString baseText = element->attribute(xml::ParamValue);
    bool ok = false;
    const uint base = baseText.toUInt(&ok, 16);
    if (!ok)
        throw IntegerConversionError(QStringLiteral("$") + baseText);

    struct Checked
    {
        QLineEdit* edit;
        quint32 offset;
    };
    for (const Checked& check : {Checked{m_ioHigh, 2}, Checked{m_ioLow, 3}, Checked{m_ioAverage, 5}}) {
        const int index = indexOfChildWithAttribute(element, xml::ParamNum, memberNumber(base + check.offset));
        const Outcome valid =
            index < 0 ? Outcome(Failure{}) : validateParamValue(element->child(index), check.edit->text());
        if (!valid) {
            showError(valid.error().isEmpty() ? invalidValueText() : valid.error());
            return false;
        }
    }

    auto integerOf = [](QLineEdit* edit) {
        qint64 value = 0;
        isInt64Text(edit->text(), &value);
        return QString::number(value);
    };
    const struct
    {
        const char* name;
        QString value; // empty: the list has no choice, the member keeps its value
    } members[6] = {
        {"Enabled", m_ioEnabled->currentIndex() >= 0 ? QString::number(m_ioEnabled->currentIndex()) : QString()},
        {"Priority", m_ioPriority->currentIndex() >= 0 ? QString::number(m_ioPriority->currentIndex()) : QString()},
        {"High", integerOf(m_ioHigh)},
        {"Low", integerOf(m_ioLow)},
        {"Event", m_ioEvent->currentIndex() >= 0 ? QString::number(m_ioEvent->currentIndex()) : QString()},
        {"Average", integerOf(m_ioAverage)},
    };
    for (quint32 k = 0; k < 6; ++k) {
        const QString number = memberNumber(base + k);
        const int index = indexOfChildWithAttribute(element, xml::ParamNum, number);
        ConfigElement* member = index >= 0 ? element->child(index) : element->appendChild(QStringLiteral("param"));
        QString value = members[k].value;
        if (value.isNull()) {
            // A stored value outside the list is no choice the operator made: keep it.
            value = member->hasAttribute(xml::ParamValue) ? member->attribute(xml::ParamValue) : QStringLiteral("0");
        }
        const QString name = QLatin1String(members[k].name);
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
        if (element->attributeCount() > 0 && !applyCommonPart(element))
            return;
        if (element->name() == QLatin1String("IO") && !applyIoPart(element)) {
            Q_EMIT elementApplied(element);
            return;
        }
    } catch (const IntegerConversionError& error) {
        Q_EMIT elementApplied(element);
        showError(error.message());
        return;
    }
    m_session.setEditPending(false);
    m_context.setDocumentModified(true);
    m_apply->setEnabled(false);
    m_cancel->setEnabled(false);
    Q_EMIT elementApplied(element);
    m_session.requestTitleUpdate();
}

void ParameterEditor::cancelChanges()
{
    showNode(m_session.editedNode());
    m_session.requestTitleUpdate();
}

} // namespace zr
