#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace zr {

class CompareTableModel;
struct CompareResult;

// The comparison of the document with a file or the device (FormCompare): a sortable,
// filterable table with a check box per row, a summary line, and the two actions on the
// checked rows. The dialog only shows and collects; CompareActions does the work.
class CompareDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit CompareDialog(QWidget* parent = nullptr);

    // otherCaption heads the other side's column ("В устройстве", "В файле"); takeCaption is the
    // take button's text, naming where the values come from.
    void showResult(const CompareResult& result, const QString& title, const QString& otherCaption,
                    const QString& takeCaption);
    // Updates the rows, keeping the checks, the filter and the sort.
    void updateResult(const CompareResult& result);
    // Writing to the device is offered only while the port is open.
    void setWriteAvailable(bool available);

    CompareTableModel* tableModel() const { return m_model; }
    QTableView* table() const { return m_table; }

Q_SIGNALS:
    void takeRequested(const QStringList& ids);
    void writeRequested(const QStringList& ids);

private:
    void showSummary();
    void updateButtons();

    CompareTableModel* m_model;
    QSortFilterProxyModel* m_proxy;
    QTableView* m_table;
    QLineEdit* m_filter;
    QLabel* m_summary;
    QPushButton* m_take;
    QPushButton* m_write;
    bool m_writeAvailable = false;
};

} // namespace zr
