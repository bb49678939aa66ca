#pragma once

#include "session/UnitRound.h"

#include <QAbstractTableModel>
#include <QList>

namespace zr {

// The units of the shift, newest first, in the columns of the provisioning report (port, IMEI,
// model, firmware, result, ids not confirmed, backup, seconds), with the counts
// and the rate the window shows under them. Rows are tinted by result as the tiles are.
class ShiftResultsModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        Port,
        Imei,
        Model,
        Firmware,
        Result,
        FailedIds,
        Backup,
        Seconds,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    void add(const session::UnitResult& result);
    void clear();
    // Newest first.
    const QList<session::UnitResult>& rows() const { return m_rows; }
    int okCount() const;
    int failedCount() const { return int(m_rows.size()) - okCount(); }
    // Units finished per hour of the given running time.
    double unitsPerHour(qint64 runningMs) const;

    // The rows as the report's CSV: its header and one line per unit, newest first, each field
    // made safe for a spreadsheet.
    QString csv() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    static QString cell(const session::UnitResult& row, int column);

    QList<session::UnitResult> m_rows;
};

} // namespace zr
