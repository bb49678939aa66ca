/*
 * Moves the line's settings between a LineSettings value and the form's fields, in both
 * directions, without checking whether files or ports exist. The port list is rebuilt from the
 * ports on offer together with the checked ones, so a refresh loses no choice. The checks
 * themselves are made later, when a run is prepared from values().
 */
#include "ui/line/LineSettingsPanel.h"

#include "document/DeviceCatalogue.h"
#include "settings/AppPaths.h"
#include "ui/OperatorPrompts.h"
#include "ui/Retranslation.h"
#include "ui_LineSettingsPanel.h"

#include <QDir>
#include <QFileInfo>

namespace zr {

namespace {
// Indexes 0 to 3 hold the numbers, so this is right as long as LineSetting::RequestsInFlight spans
// exactly four values. retranslate() and setValues() both rely on it.
constexpr int kAutoIndex = 4; // after 1 to 4
}

LineSettingsPanel::LineSettingsPanel(OperatorPrompts& prompts, std::function<QStringList()> listPorts, QWidget* parent)
    : QGroupBox(parent), m_ui(std::make_unique<Ui::LineSettingsPanel>()), m_prompts(prompts),
      m_listPorts(std::move(listPorts))
{
    m_ui->setupUi(this);
    m_ui->LineRetries->setRange(LineSetting::Retries.minimum, LineSetting::Retries.maximum);
    for (int n = LineSetting::RequestsInFlight.minimum; n <= LineSetting::RequestsInFlight.maximum; ++n)
        m_ui->LineInFlight->addItem(QString::number(n), n);
    // Added without a text, which retranslate() sets by index. The item's data carries the
    // setting, so values() does not depend on the language.
    m_ui->LineInFlight->addItem(QString(), Setting::AutoRequestsInFlight);
    keepTranslated(this, [this] { retranslate(); });
    connect(m_ui->LinePortsRefresh, &QToolButton::clicked, this, &LineSettingsPanel::refreshPorts);
    connect(m_ui->LineConfigBrowse, &QToolButton::clicked, this, [this] { chooseFile(false); });
    connect(m_ui->LineUnitValuesBrowse, &QToolButton::clicked, this, [this] { chooseFile(true); });
}

LineSettingsPanel::~LineSettingsPanel() = default;

// retranslateUi() knows nothing of texts set in code, so the automatic item and the placeholders
// are set again after it. The placeholders show the paths that stand in for empty fields.
void LineSettingsPanel::retranslate()
{
    m_ui->retranslateUi(this);
    m_ui->LineInFlight->setItemText(kAutoIndex, tr("Авто"));
    m_ui->LineBackupFolder->setPlaceholderText(QDir::toNativeSeparators(AppPaths::backupFolder()));
    m_ui->LineJournal->setPlaceholderText(QDir::toNativeSeparators(AppPaths::journalFilePath()));
}

void LineSettingsPanel::setValues(const LineSettings& values)
{
    m_ui->LineConfigFile->setText(values.configFile);
    m_ui->LineUnitValues->setText(values.unitValues);
    m_ui->LineBackupFolder->setText(values.backupFolder);
    m_ui->LineJournal->setText(values.journal);
    m_ui->LineRetries->setValue(values.retries);
    const int inFlight = m_ui->LineInFlight->findData(values.requestsInFlight);
    // A stored number that is not in the list falls back to the automatic item: findData() gives
    // -1 and index 4 is chosen.
    m_ui->LineInFlight->setCurrentIndex(inFlight >= 0 ? inFlight : kAutoIndex);
    m_ui->LineVerify->setChecked(values.verify);
    m_ui->LineStation->setChecked(values.station);
    // Without a listing function the list still shows the stored ports.
    showPorts(m_listPorts ? m_listPorts() : QStringList(), values.ports);
}

// Paths are trimmed, so a field with nothing but spaces reads as empty, that is, as not set.
LineSettings LineSettingsPanel::values() const
{
    LineSettings values;
    values.configFile = m_ui->LineConfigFile->text().trimmed();
    values.unitValues = m_ui->LineUnitValues->text().trimmed();
    values.ports = checkedPorts();
    values.backupFolder = m_ui->LineBackupFolder->text().trimmed();
    values.journal = m_ui->LineJournal->text().trimmed();
    values.retries = m_ui->LineRetries->value();
    values.requestsInFlight = m_ui->LineInFlight->currentData().toInt();
    values.verify = m_ui->LineVerify->isChecked();
    values.station = m_ui->LineStation->isChecked();
    return values;
}

QStringList LineSettingsPanel::checkedPorts() const
{
    QStringList ports;
    for (int i = 0; i < m_ui->LinePorts->count(); ++i) {
        const QListWidgetItem* item = m_ui->LinePorts->item(i);
        if (item->checkState() == Qt::Checked)
            ports.append(item->text());
    }
    return ports;
}

// A port that is not in the list is ignored, not added.
void LineSettingsPanel::setPortChecked(const QString& port, bool checked)
{
    for (int i = 0; i < m_ui->LinePorts->count(); ++i) {
        QListWidgetItem* item = m_ui->LinePorts->item(i);
        if (item->text() == port)
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void LineSettingsPanel::setEditable(bool editable)
{
    // Takes in nested widgets at every depth. Switching back on enables all of them, including one
    // that had been disabled for a reason of its own.
    const auto fields = findChildren<QWidget*>();
    for (QWidget* field : fields)
        field->setEnabled(editable);
}

void LineSettingsPanel::refreshPorts()
{
    // The checks are collected before showPorts() clears the list they are read from.
    showPorts(m_listPorts ? m_listPorts() : QStringList(), checkedPorts());
}

void LineSettingsPanel::showPorts(const QStringList& offered, const QStringList& checked)
{
    // A checked port that is not there now (an adapter unplugged) stays in the list, checked: a
    // station waits at it.
    QStringList ports = offered;
    // With COM3 and COM4 offered and COM4 and COM7 checked, the list becomes COM3, COM4, COM7, the
    // last two checked. The test keeps COM4 from being listed twice.
    for (const QString& port : checked)
        if (!ports.contains(port))
            ports.append(port);
    m_ui->LinePorts->clear();
    for (const QString& port : ports) {
        // Passing the list as parent appends the item and gives it to the list, whose clear()
        // deletes it.
        auto* item = new QListWidgetItem(port, m_ui->LinePorts);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // Set for unchecked ports as well: an item without a check state shows no check box.
        item->setCheckState(checked.contains(port) ? Qt::Checked : Qt::Unchecked);
    }
}

// One dialog for both fields; the flag picks the field, the title and the filters. It fills in the
// path without reading the file.
void LineSettingsPanel::chooseFile(bool unitValues)
{
    OperatorPrompts::FileRequest request;
    QLineEdit* field = unitValues ? m_ui->LineUnitValues : m_ui->LineConfigFile;
    request.directory = QFileInfo(field->text()).absolutePath();
    if (unitValues) {
        request.title = tr("Значения устройств");
        request.filters = {tr("Таблица CSV (*.csv)"), tr("Все файлы (*)")};
    } else {
        request.title = tr("Файл конфигурации");
        QStringList patterns;
        // Starts at 1, so position 0 of the catalogue gives no pattern, and positions without a
        // model are passed over. Extensions "abc" and "def" would give "*.abc *.def" in a single
        // filter.
        for (int position = 1; position < DeviceCatalogue::count(); ++position)
            if (const DeviceModel* model = DeviceCatalogue::model(position))
                patterns.append(QStringLiteral("*.") + model->fileExtension);
        request.filters = {tr("Файлы конфигурации (%1)").arg(patterns.join(QLatin1Char(' '))), tr("Все файлы (*)")};
    }
    const QString chosen = m_prompts.openFileName(window(), request);
    // An empty answer leaves the field as it was.
    if (!chosen.isEmpty())
        field->setText(QDir::toNativeSeparators(chosen));
}

} // namespace zr
