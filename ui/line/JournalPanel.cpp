/*
 * Shows journal rows in a table, narrowed by IMEI, start date and result. A refresh opens the
 * journal for reading, lets it filter by IMEI and date, filters by result here, and hands the rows
 * to the model. The export takes its text from that model, so it follows the last refresh and not
 * filters edited since.
 */
#include "ui/line/JournalPanel.h"

#include "session/UnitRound.h"
#include "settings/AppPaths.h"
#include "settings/Journal.h"
#include "ui/FlowLayout.h"
#include "ui/Retranslation.h"
#include "ui/line/CsvExport.h"
#include "ui/line/JournalTableModel.h"
#include "ui_JournalPanel.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <algorithm>

namespace zr {

namespace {

// The result filter's choices after "every result" and "every result but ok".
const char* const kResults[] = {session::UnitResults::Ok,           session::UnitResults::Mismatch,
                                session::UnitResults::Unconfirmed,  session::UnitResults::WrongModel,
                                session::UnitResults::NoUnitValues, session::UnitResults::PortError};
// Kept as item data beside the real result codes, so it must differ from each of them; otherwise
// picking that code would select the opposite rows.
const QString kNotOk = QStringLiteral("!ok");

} // namespace

JournalPanel::JournalPanel(OperatorPrompts& prompts, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::JournalPanel>()), m_prompts(prompts)
{
    m_ui->setupUi(this);
    // The filters take further rows in a narrow window instead of running past its edge.
    auto* filters = new FlowLayout(m_ui->JournalFilters);
    filters->setRowsLeftAligned(true);
    filters->addWidget(m_ui->LJournalImei);
    filters->addWidget(m_ui->JournalImei, 1);
    filters->addWidget(m_ui->JournalSinceOn);
    filters->addWidget(m_ui->JournalSince);
    filters->addWidget(m_ui->LJournalResult);
    filters->addWidget(m_ui->JournalResult);
    filters->addWidget(m_ui->JournalRefresh);
    filters->addWidget(m_ui->JournalExport);
    m_ui->JournalSince->setDate(QDate::currentDate());
    m_ui->JournalSince->setEnabled(false);
    // The first two items get their text in retranslate(), which addresses them by index 0 and 1,
    // so they must stay ahead of the result codes. Their data drives the filter: empty means every
    // row.
    m_ui->JournalResult->addItem(QString(), QString());
    m_ui->JournalResult->addItem(QString(), kNotOk);
    for (const char* result : kResults)
        m_ui->JournalResult->addItem(QLatin1String(result), QLatin1String(result));

    m_model = new JournalTableModel(this);
    m_ui->JournalTable->setModel(m_model);
    m_ui->JournalTable->verticalHeader()->hide();
    m_ui->JournalTable->horizontalHeader()->setStretchLastSection(true);
    keepTranslated(this, [this] { retranslate(); });

    connect(m_ui->JournalSinceOn, &QCheckBox::toggled, m_ui->JournalSince, &QWidget::setEnabled);
    connect(m_ui->JournalRefresh, &QPushButton::clicked, this, &JournalPanel::refresh);
    connect(m_ui->JournalImei, &QLineEdit::returnPressed, this, &JournalPanel::refresh);
    connect(m_ui->JournalExport, &QPushButton::clicked, this, &JournalPanel::exportCsv);
}

// Defined here because destroying m_ui needs the complete Ui::JournalPanel, which
// ui_JournalPanel.h supplies.
JournalPanel::~JournalPanel() = default;

void JournalPanel::retranslate()
{
    m_ui->retranslateUi(this);
    // These items are added in code, not in the form, so retranslateUi() does not cover them. The
    // remaining items show the codes themselves and need no translation.
    m_ui->JournalResult->setItemText(0, tr("все"));
    m_ui->JournalResult->setItemText(1, tr("все, кроме ok"));
}

void JournalPanel::refresh()
{
    // The default file is made by the first row written: without it nothing was journaled here yet.
    if (m_location.isEmpty() && !QFileInfo::exists(AppPaths::journalFilePath())) {
        // Emptied on each early exit, so rows from an earlier refresh don't stay under a message
        // that contradicts them.
        m_model->setEntries({});
        m_ui->JournalState->setText(tr("Журнал пока пуст."));
        return;
    }
    Journal journal;
    if (const Outcome opened = journal.open(m_location, Journal::Access::Read); !opened) {
        m_model->setEntries({});
        m_ui->JournalState->setText(tr("Журнал не читается: %1").arg(opened.error()));
        return;
    }
    Journal::Filter filter;
    filter.imei = m_ui->JournalImei->text().trimmed();
    // The day starts at midnight UTC, not local time: at UTC+3, choosing 10 May sets the bound to
    // 03:00 local time that day.
    if (m_ui->JournalSinceOn->isChecked())
        filter.sinceUtc = QDateTime(m_ui->JournalSince->date(), QTime(0, 0), Qt::UTC);
    const Result<QList<JournalEntry>> read = journal.entries(filter);
    if (!read) {
        m_model->setEntries({});
        m_ui->JournalState->setText(tr("Журнал не читается: %1").arg(read.error()));
        return;
    }
    // Item data is compared, not the visible text, so the choice works in any language.
    const QString wanted = m_ui->JournalResult->currentData().toString();
    QList<JournalEntry> rows;
    for (const JournalEntry& e : read.value()) {
        const bool ok = e.result == QLatin1String(session::UnitResults::Ok);
        // With "!ok" chosen, a row whose result is the Ok code is dropped and others pass; with a
        // code chosen, only an exact match passes.
        if (wanted.isEmpty() || (wanted == kNotOk ? !ok : e.result == wanted))
            rows.append(e);
    }
    // Relies on entries() returning the oldest row first.
    std::reverse(rows.begin(), rows.end()); // newest first
    m_model->setEntries(rows);
    m_ui->JournalTable->resizeColumnsToContents();
    // Counts the rows left after the result filter, not all those read.
    m_ui->JournalState->setText(tr("Строк: %1 (%2)").arg(rows.size()).arg(journal.description()));
}

void JournalPanel::exportCsv()
{
    // The zr:: prefix is required: inside this method the plain name finds the member function,
    // which takes no arguments.
    zr::exportCsv(m_prompts, window(), tr("Сохранить журнал"), QStringLiteral("journal.csv"), m_model->csv());
}

} // namespace zr
