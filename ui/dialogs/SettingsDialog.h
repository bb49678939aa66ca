#pragma once

#include "settings/AppSettings.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;

namespace zr {

namespace Ui {
class SettingsDialog;
}

// The settings dialog (laid out in SettingsDialog.ui). It edits a copy of the window's values; the
// window takes them back on OK.
class SettingsDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget* parent = nullptr);
    ~SettingsDialog() override;

    // Values outside a field's limits are shown clamped; they are stored clamped only if the operator presses OK.
    void load(const CommunicationSettings& values);
    CommunicationSettings values() const;
    void loadSafeWriting(const SafeWriteSettings& values);
    SafeWriteSettings safeWriting() const;
    // Delete records and CPU Reset ask first.
    void setConfirmCommands(bool on);
    bool confirmCommands() const;
    // The language choice: "ru", "en" or "system" (see Language).
    void setLanguage(const QString& choice);
    QString language() const;

    QComboBox* baudRateBox() const;

public Q_SLOTS:
    // Takes nothing while the password could not be sent as it is: says why and stays open.
    void accept() override;

private:
    std::unique_ptr<Ui::SettingsDialog> m_ui;
    QLabel* m_passwordProblem = nullptr;
};

} // namespace zr
