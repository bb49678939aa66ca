/*
 * Shows a comparison in a table that can be filtered and sorted, and passes the checked ids on
 * through takeRequested and writeRequested without touching a document or the device. The model
 * holds the result and the check marks, and a proxy between it and the view does the filtering and
 * sorting. The requests read the model, so a checked row counts even while the filter hides it. A
 * new comparison enters through showResult(), a recomputed one through updateResult().
 */
#include "ui/compare/CompareDialog.h"

#include "ui/FlowLayout.h"
#include "ui/GlyphIcon.h"
#include "ui/compare/CompareTableModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace zr {

CompareDialog::CompareDialog(QWidget* parent)
    : QDialog(parent), m_model(new CompareTableModel(this)), m_proxy(new QSortFilterProxyModel(this))
{
    setObjectName(QStringLiteral("FormCompare"));
    setWindowTitle(tr("Сравнение"));
    setModal(false);
    resize(820, 480);

    m_proxy->setSourceModel(m_model);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    // Every column but the check box is searched.
    m_proxy->setFilterKeyColumn(-1);

    auto* layout = new QVBoxLayout(this);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("ECompareFilter"));
    m_filter->setPlaceholderText(tr("Фильтр: номер, имя, группа, значение"));
    addClearButton(*m_filter);
    layout->addWidget(m_filter);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("CompareTable"));
    m_table->setModel(m_proxy);
    m_table->setSortingEnabled(true);
    // Enabling sorting sorts at once by the header's current column; column -1 returns to the
    // model's own order until the operator clicks a header.
    m_table->sortByColumn(-1, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Keeps text editors from opening; ticking a check box does not depend on edit triggers.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->setVisible(false);
    // The font's height plus 4 pixels, so a 16-pixel font gives rows of 20. One fixed height also
    // spares measuring each row.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    m_table->setWordWrap(false);
    QHeaderView* header = m_table->horizontalHeader();
    // Fixed widths: measuring 720 rows for their contents would cost more than showing them.
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->resizeSection(CompareTableModel::CheckColumn, header->sectionSizeHint(CompareTableModel::CheckColumn));
    header->resizeSection(CompareTableModel::IdColumn, 60);
    header->resizeSection(CompareTableModel::NameColumn, 160);
    header->resizeSection(CompareTableModel::GroupColumn, 220);
    header->resizeSection(CompareTableModel::HereColumn, 130);
    header->resizeSection(CompareTableModel::ThereColumn, 130);
    // The widths set above, without the check column, come to 700 of the dialog's 820 pixels. The
    // last column takes what is left and grows with the window.
    header->setStretchLastSection(true);
    layout->addWidget(m_table, 1);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("LCompareSummary"));
    layout->addWidget(m_summary);

    // The buttons take a second row rather than hold the dialog wider than a small screen.
    auto* buttons = new FlowLayout;
    auto* checkAll = new QPushButton(tr("Отметить все"), this);
    checkAll->setObjectName(QStringLiteral("BCheckAll"));
    auto* uncheckAll = new QPushButton(tr("Снять отметки"), this);
    uncheckAll->setObjectName(QStringLiteral("BUncheckAll"));
    // Created without a caption, because the wording depends on the source; showResult() sets it.
    m_take = new QPushButton(this);
    m_take->setObjectName(QStringLiteral("BTakeIntoDocument"));
    m_take->setToolTip(tr("Подставить в документ значения отмеченных строк"));
    m_write = new QPushButton(tr("Записать в устройство значения документа"), this);
    m_write->setObjectName(QStringLiteral("BWriteToDevice"));
    m_write->setToolTip(tr("Записать в устройство значения документа для отмеченных строк"));
    auto* closeButton = new QPushButton(tr("Закрыть"), this);
    closeButton->setObjectName(QStringLiteral("BCloseCompare"));
    buttons->addWidget(checkAll);
    buttons->addWidget(uncheckAll);
    buttons->addStretch();
    buttons->addWidget(m_take);
    buttons->addWidget(m_write);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    // The text is matched literally, so a typed dot finds only a dot. This connection must stay
    // ahead of the next one: slots run in the order they were connected, and showSummary() counts
    // the rows already filtered.
    connect(m_filter, &QLineEdit::textChanged, m_proxy, &QSortFilterProxyModel::setFilterFixedString);
    connect(m_filter, &QLineEdit::textChanged, this, &CompareDialog::showSummary);
    connect(checkAll, &QPushButton::clicked, this, [this] {
        // Only the rows the filter shows: the operator checks what is in view.
        for (int row = 0; row < m_proxy->rowCount(); ++row)
            m_proxy->setData(m_proxy->index(row, CompareTableModel::CheckColumn), Qt::Checked, Qt::CheckStateRole);
    });
    // Goes to the model and not the proxy, so marks on rows hidden by the filter are cleared as
    // well and none is left to be written unseen.
    connect(uncheckAll, &QPushButton::clicked, this, [this] { m_model->setAllChecked(false); });
    // The ids are collected at the moment of the click, so the receiver gets the marks as they
    // stand then.
    connect(m_take, &QPushButton::clicked, this, [this] { Q_EMIT takeRequested(m_model->checkedIds()); });
    connect(m_write, &QPushButton::clicked, this, [this] { Q_EMIT writeRequested(m_model->checkedIds()); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(m_model, &CompareTableModel::checkedChanged, this, &CompareDialog::updateButtons);
}

void CompareDialog::showResult(const CompareResult& result, const QString& title, const QString& otherCaption,
                               const QString& takeCaption)
{
    setWindowTitle(title);
    m_take->setText(takeCaption);
    m_model->setOtherCaption(otherCaption);
    // Marks from the former comparison must not carry over to the new one, where the same ids
    // could be taken or written by mistake. updateResult() does not clear them, as it continues
    // the same comparison.
    m_model->setAllChecked(false);
    updateResult(result);
}

void CompareDialog::updateResult(const CompareResult& result)
{
    // Comes first, because the summary and the buttons are both worked out from the model's new
    // contents.
    m_model->setResult(result);
    showSummary();
    updateButtons();
}

void CompareDialog::setWriteAvailable(bool available)
{
    // Kept so that later changes of the check marks can decide on the write button without asking
    // about the link.
    m_writeAvailable = available;
    updateButtons();
}

void CompareDialog::showSummary()
{
    const CompareResult& result = m_model->result();
    // These counts cover the whole result whatever the filter. Only when the filter hides rows is
    // the visible number added: with 12 rows of which 5 match, the text ends in "показано: 5".
    QString text = tr("Различаются: %1, только с одной стороны: %2").arg(result.differ).arg(result.oneSide);
    if (m_proxy->rowCount() != m_model->rowCount())
        text += tr("; показано: %1").arg(m_proxy->rowCount());
    m_summary->setText(text);
}

void CompareDialog::updateButtons()
{
    // Both buttons need at least one checked row, and writing also needs the link: with two rows
    // checked and the port closed, taking is enabled and writing is not.
    const bool any = !m_model->checkedIds().isEmpty();
    m_take->setEnabled(any);
    m_write->setEnabled(any && m_writeAvailable);
}

} // namespace zr
