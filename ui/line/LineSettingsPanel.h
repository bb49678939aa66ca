#pragma once

#include "settings/AppSettings.h"

#include <QGroupBox>
#include <functional>
#include <memory>

namespace zr {

class OperatorPrompts;

namespace Ui {
class LineSettingsPanel;
}

// What the line runs with (laid out in LineSettingsPanel.ui): the configuration file, the units'
// own values, the ports (a checked list of the system's ports and the extra ports), the backup
// folder, the journal, retries, requests in flight, the read-back and station mode.
class LineSettingsPanel final : public QGroupBox
{
    Q_OBJECT
public:
    // `listPorts` gives the ports offered, asked again by the refresh button.
    LineSettingsPanel(OperatorPrompts& prompts, std::function<QStringList()> listPorts, QWidget* parent = nullptr);
    ~LineSettingsPanel() override;

    void setValues(const LineSettings& values);
    LineSettings values() const;
    // The ports checked, in the list's order.
    QStringList checkedPorts() const;
    void setPortChecked(const QString& port, bool checked);
    // Off while the line runs: its values hold until Stop.
    void setEditable(bool editable);

public Q_SLOTS:
    void refreshPorts();

private:
    void showPorts(const QStringList& offered, const QStringList& checked);
    void chooseFile(bool unitValues);
    void retranslate();

    std::unique_ptr<Ui::LineSettingsPanel> m_ui;
    OperatorPrompts& m_prompts;
    std::function<QStringList()> m_listPorts;
};

} // namespace zr
