#pragma once

#include "settings/AppSettings.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace zr {

// The settings dialog. It edits a copy of the window's values; the window takes them back on OK.
class TForm2 final : public QDialog
{
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    // Values outside a field's limits are shown clamped; they are stored clamped only if the operator presses OK.
    void load(const CommunicationSettings& values);
    CommunicationSettings values() const;

    QComboBox* baudRateBox() const { return m_baudRate; }

private:
    QSpinBox* m_paramsCount;
    QSpinBox* m_paramsLen;
    QSpinBox* m_waitTime;
    QSpinBox* m_requestsInFlight;
    QComboBox* m_baudRate;
    QLineEdit* m_devPass;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace zr
