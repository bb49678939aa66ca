#pragma once

#include "document/DocumentCompare.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace zr {

// The rows of a comparison: id, name, group path, this document's value, the other value and a
// check box. A row whose id the document lacks can be neither taken nor written, so it has none.
class CompareTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        CheckColumn,
        IdColumn,
        NameColumn,
        GroupColumn,
        HereColumn,
        ThereColumn,
        ColumnCount,
    };
    enum Role
    {
        KindRole = Qt::UserRole + 1, // CompareRow::Kind as an int
    };

    explicit CompareTableModel(QObject* parent = nullptr);

    // Replaces the rows; ids that were checked and are still listed stay checked.
    void setResult(CompareResult result);
    void setOtherCaption(const QString& caption);
    const CompareResult& result() const { return m_result; }

    QStringList checkedIds() const;
    void setAllChecked(bool checked);
    bool setChecked(const QString& id, bool checked);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void checkedChanged(int count);

private:
    bool checkable(int row) const;

    CompareResult m_result;
    std::vector<char> m_checked;
    QString m_otherCaption;
};

} // namespace zr
