#pragma once

#include <QObject>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace zr {

class DeviceEngine;
class WindowActions;

// The device strip: the device-type list, identification (automatic, and with the template),
// and the IMEI and firmware the device reported. Its controls stand in two rows of the port
// strip, with the custom-command box beside them.
class DeviceStrip final : public QObject
{
    Q_OBJECT
public:
    // The controls are made as children of `host`.
    DeviceStrip(WindowActions& actions, QWidget* host);

    // The type, identification and IMEI go to `typeRow`, the firmware to `firmwareRow`.
    void placeIn(QHBoxLayout& typeRow, QHBoxLayout& firmwareRow);

    // Shows what identification finds and the model the engine selects.
    void connectEngine(DeviceEngine& engine);
    QComboBox* deviceTypeBox() const { return m_cbTrassType; }
    // The IMEI shown in EIMEI, empty while unknown.
    QString imei() const;

Q_SIGNALS:
    // The operator chose an entry of the device-type list.
    void modelChosen();

private:
    QWidget* m_host;
    QComboBox* m_cbTrassType = nullptr;
    QPushButton* m_autoConfig = nullptr;
    QPushButton* m_autoConfigDef = nullptr;
    QLineEdit* m_eImei = nullptr;
    QLineEdit* m_eFw = nullptr;
};

} // namespace zr
