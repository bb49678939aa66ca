/*
 * Keeps the shift's results in one list and serves them to table views and as CSV text. Both
 * data() and csv() take their text from cell(), so the table and the file agree on how a value is
 * written. The list changes only in add() and clear(), which announce the change to attached
 * views. Counts and rate are worked out from the list at each call.
 */
#include "ui/line/ShiftResultsModel.h"

#include "base/CsvField.h"
#include "ui/line/ResultColours.h"

#include <QBrush>
#include <algorithm>

namespace zr {

void ShiftResultsModel::add(const session::UnitResult& result)
{
    // The announced row 0 must match the prepend, and the list may change only between the begin
    // and end calls, or views lose track of their rows.
    beginInsertRows(QModelIndex(), 0, 0);
    m_rows.prepend(result);
    endInsertRows();
}

void ShiftResultsModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int ShiftResultsModel::okCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const session::UnitResult& r) { return r.isOk(); }));
}

double ShiftResultsModel::unitsPerHour(qint64 runningMs) const
{
    if (runningMs <= 0)
        return 0;
    // Failed units count too: 30 rows in 1800000 ms give 60 an hour.
    return m_rows.size() * 3600000.0 / double(runningMs);
}

QString ShiftResultsModel::cell(const session::UnitResult& row, int column)
{
    switch (column) {
    case Port:
        return row.port;
    case Imei:
        return row.imei;
    case Model:
        return row.model;
    case Firmware:
        return row.firmware;
    case Result:
        return row.result;
    case FailedIds:
        return row.failedIds.join(QLatin1Char(' '));
    case Backup:
        return row.backup;
    case Seconds:
        return QString::number(row.seconds, 'f', 1);
    default:
        return {};
    }
}

QString ShiftResultsModel::csv() const
{
    // The report's own header, so the file reads as provision's report does.
    QString text = QStringLiteral("port,imei,model,firmware,result,failed_ids,backup,seconds\n");
    for (const session::UnitResult& row : m_rows) {
        QStringList fields;
        // Fields follow the order of the Column enum, so the header text above must list its names
        // in that same order.
        for (int column = 0; column < ColumnCount; ++column)
            fields.append(csvField(cell(row, column)));
        text += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text;
}

int ShiftResultsModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ShiftResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ShiftResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const session::UnitResult& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return cell(row, index.column());
    case Qt::ToolTipRole:
        return row.message.isEmpty() ? QVariant() : QVariant(row.message);
    case Qt::BackgroundRole:
        // A row is either Good or Failed, so the colour is always valid; the black text below
        // keeps it readable under a dark theme.
        return QBrush(severityColour(severityOfResult(row.result)));
    case Qt::ForegroundRole:
        return QBrush(Qt::black);
    default:
        return {};
    }
}

QVariant ShiftResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers fall to the base class, which numbers them from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Port:
        return tr("Порт");
    case Imei:
        return tr("IMEI");
    case Model:
        return tr("Модель");
    case Firmware:
        return tr("Прошивка");
    case Result:
        return tr("Результат");
    case FailedIds:
        return tr("Не подтверждены");
    case Backup:
        return tr("Резервная копия");
    case Seconds:
        return tr("Секунд");
    default:
        return {};
    }
}

} // namespace zr
