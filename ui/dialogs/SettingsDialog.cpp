/*
 * Moves two groups of settings, communication and safe writing, between plain structs and the
 * form's fields, along with the language and the confirmation switch. The constructor sets ranges,
 * choices and texts and must run its steps before any load, since setValue clamps to the range and
 * the baud rate is looked up among the items. After loading, the fields hold the only copy of the
 * values; values() and safeWriting() read them back. accept() keeps the dialog open while the
 * password cannot be sent.
 */
#include "ui/dialogs/SettingsDialog.h"

#include "settings/AppPaths.h"
#include "settings/Language.h"
#include "ui/Retranslation.h"
#include "ui/WheelGuard.h"
#include "ui_SettingsDialog.h"

#include <QLabel>
#include <QPalette>

namespace zr {

SettingsDialog::SettingsDialog(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::SettingsDialog>())
{
    m_ui->setupUi(this);
    WheelGuard::guard(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Limits and choices come from the settings registry, which the command line reads too.
    m_ui->EParamsCount->setRange(Setting::ParamsCount.minimum, Setting::ParamsCount.maximum);
    // The range has to be in place before load(), because a spin box clamps setValue to the range
    // it has at that moment.
    m_ui->EParamsLen->setRange(Setting::ParamsLen.minimum, Setting::ParamsLen.maximum);
    m_ui->EWaitTime->setRange(Setting::WaitTime.minimum, Setting::WaitTime.maximum);
    // Items are bare numbers on purpose: load() finds a speed by its text, and values() turns the
    // text back into an int.
    for (const int speed : Setting::BaudRateChoices)
        m_ui->CBBaudrate->addItem(QString::number(speed));
    // Below the numbers, "Авто": the engine finds the most the device copes with.
    static_assert(Setting::AutoRequestsInFlight == Setting::RequestsInFlight.minimum - 1);
    // The range starts one below the smallest real count, so that the spin box's minimum is the
    // automatic choice and can show a word in place of a number.
    m_ui->ERequestsInFlight->setRange(Setting::AutoRequestsInFlight, Setting::RequestsInFlight.maximum);
    m_ui->ERetries->setRange(Setting::UnansweredRetries.minimum, Setting::UnansweredRetries.maximum);
    // An empty field keeps the default folder, which the placeholder shows.
    m_ui->EBackupFolder->setPlaceholderText(AppPaths::backupFolder());
    // The folder can be edited only while backups are on. The connection reacts to changes alone,
    // so the starting state is set separately.
    connect(m_ui->CBBackupWrite, &QCheckBox::toggled, m_ui->EBackupFolder, &QWidget::setEnabled);
    m_ui->EBackupFolder->setEnabled(false);
    // Said under the fields when OK meets a password that cannot be sent; gone once it is edited.
    m_passwordProblem = new QLabel(this);
    m_passwordProblem->setObjectName(QStringLiteral("LDevPassProblem"));
    m_passwordProblem->setWordWrap(true);
    QPalette warning = m_passwordProblem->palette();
    warning.setColor(QPalette::WindowText, Qt::darkRed);
    m_passwordProblem->setPalette(warning);
    m_passwordProblem->hide();
    // The row index equals the current row count, one past the last row, so the label gets a new
    // row of its own and spans both columns.
    m_ui->fields->addWidget(m_passwordProblem, m_ui->fields->rowCount(), 0, 1, 2);
    // textEdited is not sent for setText, which is why load() has to hide the message itself.
    connect(m_ui->EDevPass, &QLineEdit::textEdited, m_passwordProblem, &QWidget::hide);
    // The codes are attached to the form's items by position, so this order must match the order
    // of the items in the form; a new language needs a change in both.
    const char* const languages[] = {Language::Russian, Language::English, Language::System};
    for (int i = 0; i < 3; ++i)
        m_ui->CBLanguage->setItemData(i, QString::fromLatin1(languages[i]));
    // The language the program runs in, which a choice for one run may have set apart from the stored one.
    setLanguage(Language::choice());
    // retranslateUi writes the form's own texts, so everything set by hand follows it.
    keepTranslated(this, [this] {
        m_ui->retranslateUi(this);
        const QString inFlight =
            tr("Сколько строк запросов отправлять, не дожидаясь ответа на предыдущие.\n"
               "1 - следующая строка уходит только после ответа на предыдущую (как всегда).\n"
               "Больше 1 - линия занята в обе стороны, чтение и запись идут быстрее.\n"
               "Входной буфер устройства мал: если при значении больше 1 остаются параметры без ответа,\n"
               "которые при 1 читаются, верните 1.");
        // A spin box shows this text instead of the number when its value equals its minimum,
        // which here is AutoRequestsInFlight.
        m_ui->ERequestsInFlight->setSpecialValueText(tr("Авто"));
        const QString inFlightAll =
            inFlight + QLatin1Char('\n') +
            tr("Авто - начать с 2 и расширять до 4, пока устройство отвечает на каждую строку; при первой\n"
               "строке без полного ответа вернуться к наибольшему значению без потерь и переспросить потерянное.");
        m_ui->ERequestsInFlight->setToolTip(inFlightAll);
        m_ui->LRequestsInFlight->setToolTip(inFlightAll);
        m_ui->CBSkipEqual->setToolTip(
            tr("Перед записью прочитать значения устройства (или взять их из резервной копии) и отправить\n"
               "только отличающиеся параметры; после записи прочитать и сравнить все параметры."));
        // Copied after retranslateUi has renewed the box's tooltip; done earlier, the label would
        // keep the text of the former language.
        m_ui->LBaudrate->setToolTip(m_ui->CBBaudrate->toolTip());
        const QString retries = tr("Сколько раз переспросить параметр, не получивший ответа при чтении или записи,\n"
                                   "отдельной строкой. 0 - не переспрашивать (как всегда).");
        m_ui->ERetries->setToolTip(retries);
        m_ui->LRetries->setToolTip(retries);
        m_ui->CBVerifyWrite->setToolTip(tr("После записи прочитать записанные параметры из устройства и сравнить.\n"
                                           "Несовпадения выводятся красным и предлагаются в таблице сравнения."));
        m_ui->EBackupFolder->setToolTip(tr("Пусто - папка по умолчанию"));
    });
    // The designed size is the least the dialog takes; larger fonts or scales widen it to its texts.
    setMinimumSize(layout()->minimumSize().expandedTo(QSize(504, 182)));
    resize(minimumSize());
}

SettingsDialog::~SettingsDialog() = default;

// The password is tested before QDialog::accept, so a refusal leaves the dialog without a result
// and the window has nothing to take over.
void SettingsDialog::accept()
{
    if (!CommunicationSettings::isSendablePassword(m_ui->EDevPass->text())) {
        m_passwordProblem->setText(tr("Пароль не может содержать «;», CR или LF: на них команда пароля "
                                      "закончилась бы, а остаток ушёл бы в устройство отдельными командами."));
        m_passwordProblem->show();
        // Focus and selection go to the password, so that typing replaces it at once; that edit
        // also hides the message.
        m_ui->EDevPass->setFocus();
        m_ui->EDevPass->selectAll();
        return;
    }
    m_passwordProblem->hide();
    QDialog::accept();
}

// A choice that is not among the items selects the first one, Russian.
void SettingsDialog::setLanguage(const QString& choice)
{
    const int index = m_ui->CBLanguage->findData(Language::normalised(choice));
    m_ui->CBLanguage->setCurrentIndex(index >= 0 ? index : 0);
}

// Returns the code kept as item data, not the shown text, so the answer does not depend on the
// current translation.
QString SettingsDialog::language() const
{
    return m_ui->CBLanguage->currentData().toString();
}

QComboBox* SettingsDialog::baudRateBox() const
{
    return m_ui->CBBaudrate;
}

void SettingsDialog::load(const CommunicationSettings& values)
{
    m_ui->EParamsCount->setValue(values.ParamsCount);
    m_ui->EParamsLen->setValue(values.ParamsLen);
    m_ui->EWaitTime->setValue(values.WaitTime);
    m_ui->ERequestsInFlight->setValue(values.RequestsInFlight);
    m_ui->EDevPass->setText(values.DevPass);
    // The message may be left from an earlier refusal and says nothing about the password just
    // loaded.
    m_passwordProblem->hide();
    // A speed missing from the list selects the first item, and values() then reports that speed
    // rather than the loaded one.
    const int index = m_ui->CBBaudrate->findText(QString::number(values.BaudRate), Qt::MatchExactly);
    m_ui->CBBaudrate->setCurrentIndex(index >= 0 ? index : 0);
}

CommunicationSettings SettingsDialog::values() const
{
    CommunicationSettings result;
    result.ParamsCount = m_ui->EParamsCount->value();
    result.ParamsLen = m_ui->EParamsLen->value();
    result.WaitTime = m_ui->EWaitTime->value();
    // The number may be AutoRequestsInFlight, which stands below the range of real counts.
    result.RequestsInFlight = m_ui->ERequestsInFlight->value();
    result.BaudRate = m_ui->CBBaudrate->currentText().toInt();
    result.DevPass = m_ui->EDevPass->text();
    return result;
}

void SettingsDialog::loadSafeWriting(const SafeWriteSettings& values)
{
    m_ui->CBVerifyWrite->setChecked(values.verify);
    m_ui->CBBackupWrite->setChecked(values.backup);
    // Set directly, because toggled is not sent when setChecked leaves the box as it was.
    m_ui->EBackupFolder->setEnabled(values.backup);
    m_ui->EBackupFolder->setText(values.backupFolder);
    m_ui->ERetries->setValue(values.retries);
    m_ui->CBSkipEqual->setChecked(values.skipEqual);
}

void SettingsDialog::setConfirmCommands(bool on)
{
    m_ui->CBConfirmCommands->setChecked(on);
}

bool SettingsDialog::confirmCommands() const
{
    return m_ui->CBConfirmCommands->isChecked();
}

SafeWriteSettings SettingsDialog::safeWriting() const
{
    SafeWriteSettings result;
    result.verify = m_ui->CBVerifyWrite->isChecked();
    result.backup = m_ui->CBBackupWrite->isChecked();
    // A folder of blanks only becomes empty, which means the default folder.
    result.backupFolder = m_ui->EBackupFolder->text().trimmed();
    result.retries = m_ui->ERetries->value();
    result.skipEqual = m_ui->CBSkipEqual->isChecked();
    return result;
}

} // namespace zr
