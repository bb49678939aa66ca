/*
 * Feeds a Qt table view from a CompareResult and keeps one check flag per row in m_checked,
 * parallel to m_result.rows. setResult replaces the rows as a whole and carries the checks over by
 * id; setData, setChecked and setAllChecked change the flags, and checkedIds turns them back into
 * ids in row order. The gate is checkable: a row found only on the other side never gets its flag
 * set. A changed flag is announced twice, to the views by dataChanged or a reset and to the owner
 * by checkedChanged with a fresh count.
 */
#include "ui/compare/CompareTableModel.h"

#include <QBrush>
#include <QColor>
#include <QSet>

namespace zr {

CompareTableModel::CompareTableModel(QObject* parent)
    : QAbstractTableModel(parent), m_otherCaption(tr("Другое значение"))
{
}

void CompareTableModel::setResult(CompareResult result)
{
    // Collected before m_result is replaced, since checkedIds reads the old flags and the old rows
    // by the same index.
    const QStringList previous = checkedIds();
    const QSet<QString> keep(previous.cbegin(), previous.cend());
    beginResetModel();
    m_result = std::move(result);
    // Resized inside the reset, so a view never asks for a row that has no flag.
    m_checked.assign(m_result.rows.size(), 0);
    // An id keeps its check only if its new row is checkable: with A and B checked and B now
    // OnlyThere, A alone stays checked.
    for (size_t row = 0; row < m_result.rows.size(); ++row)
        m_checked[row] = keep.contains(m_result.rows[row].id) && checkable(static_cast<int>(row)) ? 1 : 0;
    endResetModel();
    Q_EMIT checkedChanged(static_cast<int>(checkedIds().size()));
}

void CompareTableModel::setOtherCaption(const QString& caption)
{
    m_otherCaption = caption;
    // The rows are untouched, so no reset is needed; views read the one header section again.
    Q_EMIT headerDataChanged(Qt::Horizontal, ThereColumn, ThereColumn);
}

// There is no range check here, so the row must already be known to lie within m_result.rows.
bool CompareTableModel::checkable(int row) const
{
    return m_result.rows[static_cast<size_t>(row)].kind != CompareRow::Kind::OnlyThere;
}

QStringList CompareTableModel::checkedIds() const
{
    QStringList ids;
    for (size_t row = 0; row < m_checked.size(); ++row)
        if (m_checked[row])
            ids << m_result.rows[row].id;
    return ids;
}

void CompareTableModel::setAllChecked(bool checked)
{
    // Runs over the model's own rows, so rows that a proxy filters out of the view are set as
    // well.
    for (size_t row = 0; row < m_checked.size(); ++row)
        m_checked[row] = checked && checkable(static_cast<int>(row)) ? 1 : 0;
    // With no rows the last index would be row -1, so the signal is left out; the count of 0 is
    // still reported below.
    if (!m_checked.empty())
        Q_EMIT dataChanged(index(0, CheckColumn), index(rowCount() - 1, CheckColumn), {Qt::CheckStateRole});
    Q_EMIT checkedChanged(static_cast<int>(checkedIds().size()));
}

// Goes through setData to share its checkable test and its signals. The result is false for an
// unknown id or an uncheckable row, and true when the row already had the wanted state.
bool CompareTableModel::setChecked(const QString& id, bool checked)
{
    for (size_t row = 0; row < m_result.rows.size(); ++row)
        if (m_result.rows[row].id == id)
            return setData(index(static_cast<int>(row), CheckColumn), checked ? Qt::Checked : Qt::Unchecked,
                           Qt::CheckStateRole);
    return false;
}

int CompareTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_result.rows.size());
}

int CompareTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CompareTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const CompareRow& row = m_result.rows[static_cast<size_t>(index.row())];
    const bool absentHere = row.kind == CompareRow::Kind::OnlyThere;
    const bool absentThere = row.kind == CompareRow::Kind::OnlyHere;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case IdColumn:
            return row.id;
        case NameColumn:
            return row.name;
        case GroupColumn:
            return row.groupPath;
        case HereColumn:
            return absentHere ? tr("(нет)") : row.here;
        case ThereColumn:
            return absentThere ? tr("(нет)") : row.there;
        default:
            return {};
        }
    case Qt::ForegroundRole:
        if ((index.column() == HereColumn && absentHere) || (index.column() == ThereColumn && absentThere))
            return QBrush(QColor(0x80, 0x80, 0x80));
        return {};
    case Qt::CheckStateRole:
        // An uncheckable row answers with an invalid QVariant, which makes the view draw no box at
        // all rather than an empty one.
        if (index.column() == CheckColumn && !absentHere)
            return m_checked[static_cast<size_t>(index.row())] ? Qt::Checked : Qt::Unchecked;
        return {};
    case KindRole:
        return static_cast<int>(row.kind);
    default:
        return {};
    }
}

bool CompareTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != CheckColumn || !checkable(index.row()))
        return false;
    // Only a full check counts; Qt::PartiallyChecked is stored as unchecked.
    const char checked = value.toInt() == Qt::Checked ? 1 : 0;
    char& stored = m_checked[static_cast<size_t>(index.row())];
    // Setting the same state again succeeds without signals, so listeners do not recount for
    // nothing.
    if (stored == checked)
        return true;
    stored = checked;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    Q_EMIT checkedChanged(static_cast<int>(checkedIds().size()));
    return true;
}

Qt::ItemFlags CompareTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == CheckColumn && checkable(index.row()))
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant CompareTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case IdColumn:
        return tr("Номер");
    case NameColumn:
        return tr("Имя");
    case GroupColumn:
        return tr("Группа");
    case HereColumn:
        return tr("В документе");
    case ThereColumn:
        return m_otherCaption;
    case CheckColumn:
        return tr("Отметка");
    default:
        return {};
    }
}

} // namespace zr
