#pragma once

#include <QWidget>
#include <memory>

namespace zr {

class JournalTableModel;
class OperatorPrompts;

namespace Ui {
class JournalPanel;
}

// The journal's rows (laid out in JournalPanel.ui), filtered by IMEI, a first date and the result,
// newest first, and saved as CSV.
class JournalPanel final : public QWidget
{
    Q_OBJECT
public:
    explicit JournalPanel(OperatorPrompts& prompts, QWidget* parent = nullptr);
    ~JournalPanel() override;

    // Empty for the default SQLite file, as the journal setting takes it.
    void setLocation(const QString& location) { m_location = location; }
    JournalTableModel* model() const { return m_model; }

public Q_SLOTS:
    // Reads the rows that pass the filters again; a journal that cannot be read is said in the panel.
    void refresh();
    void exportCsv();

private:
    void retranslate();

    std::unique_ptr<Ui::JournalPanel> m_ui;
    OperatorPrompts& m_prompts;
    JournalTableModel* m_model = nullptr;
    QString m_location;
};

} // namespace zr
