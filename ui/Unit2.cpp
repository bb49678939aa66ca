/*
 * Edits the communication settings in a fixed-size form and hands them back as a new value. The
 * constructor builds and lays out the fields, load() copies a CommunicationSettings into them, and
 * values() reads them into a fresh one. Between those calls the widgets are the only state, so
 * load() has to run first for the form to show the settings in use. OK and Cancel only set the
 * dialog result; applying the values is left to the caller.
 */
#include "ui/Unit2.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zr {

namespace {

// The range limits typed and loaded numbers alike, because setValue() clamps to it. Without it
// QSpinBox keeps its default of 0 to 99, too narrow for the line length and the wait time.
QSpinBox* makeSpin(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(minimum, maximum);
    return spin;
}

} // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(tr("Настройки"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(504, 182);

    m_paramsCount = makeSpin(this, "EParamsCount", 1, 10);
    m_paramsLen = makeSpin(this, "EParamsLen", 1, 1024);
    m_waitTime = makeSpin(this, "EWaitTime", 10, 100000);
    m_requestsInFlight =
        makeSpin(this, "ERequestsInFlight", Setting::RequestsInFlight.minimum, Setting::RequestsInFlight.maximum);
    m_requestsInFlight->setToolTip(
        tr("Сколько строк запросов отправлять, не дожидаясь ответа на предыдущие.\n"
           "1 - следующая строка уходит только после ответа на предыдущую (как всегда).\n"
           "Больше 1 - линия занята в обе стороны, чтение и запись идут быстрее.\n"
           "Входной буфер устройства мал: если при значении больше 1 остаются параметры без ответа,\n"
           "которые при 1 читаются, верните 1."));

    m_baudRate = new QComboBox(this);
    m_baudRate->setObjectName(QStringLiteral("CBBaudrate"));
    m_baudRate->setEditable(false);
    // Keep the entries as bare digits: load() finds a speed by comparing this text with
    // QString::number(), and values() turns it back with toInt(). The first entry is also the
    // fallback in load().
    m_baudRate->addItems({QStringLiteral("115200"), QStringLiteral("230400"), QStringLiteral("256000"),
                          QStringLiteral("460800"), QStringLiteral("921600")});
    m_baudRate->setToolTip(tr("Для изменения закройте порт"));

    m_devPass = new QLineEdit(this);
    m_devPass->setObjectName(QStringLiteral("EDevPass"));
    m_devPass->setEchoMode(QLineEdit::Password);

    auto* grid = new QGridLayout;
    // The table stores the widget pointers and the loop copies their tooltips to the labels, so
    // the fields must exist and have their tooltips before this point. QT_TR_NOOP only marks a
    // caption for translation; tr() in the loop looks it up.
    const struct
    {
        const char* caption;
        QWidget* input;
    } rows[] = {
        {QT_TR_NOOP("Максимальное количество параметров в одном запросе к устройству:"), m_paramsCount},
        {QT_TR_NOOP("Максимальная длина строки при формировании запросов к устройству:"), m_paramsLen},
        {QT_TR_NOOP("Длительность ожидания ответа на каждый параметр (мсек):"), m_waitTime},
        {QT_TR_NOOP("Одновременных запросов к устройству:"), m_requestsInFlight},
        {QT_TR_NOOP("Скорость порта"), m_baudRate},
        {QT_TR_NOOP("Пароль к устройству"), m_devPass},
    };
    int row = 0;
    for (const auto& r : rows) {
        auto* label = new QLabel(tr(r.caption), this);
        label->setBuddy(r.input);
        label->setToolTip(r.input->toolTip());
        grid->addWidget(label, row, 0);
        grid->addWidget(r.input, row, 1);
        ++row;
    }
    grid->setColumnStretch(0, 1);
    grid->setVerticalSpacing(2);

    m_ok = new QPushButton(tr("ОК"), this);
    m_ok->setObjectName(QStringLiteral("BOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(tr("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("BCancel"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

void TForm2::load(const CommunicationSettings& values)
{
    m_paramsCount->setValue(values.ParamsCount);
    m_paramsLen->setValue(values.ParamsLen);
    m_waitTime->setValue(values.WaitTime);
    m_requestsInFlight->setValue(values.RequestsInFlight);
    m_devPass->setText(values.DevPass);
    // A speed missing from the list gives -1 and selects entry 0: 57600 is shown as 115200, and
    // values() then returns 115200.
    const int index = m_baudRate->findText(QString::number(values.BaudRate), Qt::MatchExactly);
    m_baudRate->setCurrentIndex(index >= 0 ? index : 0);
}

CommunicationSettings TForm2::values() const
{
    // Starts from a default object, so a member without a field here comes back as its default,
    // not as loaded. A new setting needs a line in both load() and values().
    CommunicationSettings result;
    result.ParamsCount = m_paramsCount->value();
    result.ParamsLen = m_paramsLen->value();
    result.WaitTime = m_waitTime->value();
    result.RequestsInFlight = m_requestsInFlight->value();
    result.BaudRate = m_baudRate->currentText().toInt();
    result.DevPass = m_devPass->text();
    return result;
}

} // namespace zr
