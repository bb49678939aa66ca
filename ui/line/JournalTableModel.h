#pragma once

#include "settings/Journal.h"

#include <QAbstractTableModel>
#include <QList>

namespace zr {

// Journal rows in the columns of the journal's listing (time, station, port, IMEI, model,
// firmware, configuration file and its SHA-256, result, ids not confirmed, backup, seconds).
class JournalTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setEntries(const QList<JournalEntry>& entries);
    const QList<JournalEntry>& entries() const { return m_entries; }

    // The rows as the journal listing's CSV, each field made safe for a spreadsheet.
    QString csv() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    static QStringList cells(const JournalEntry& entry);

    QList<JournalEntry> m_entries;
};

} // namespace zr
