#pragma once

#include <QGroupBox>
#include <QStringList>
#include <future>

class QComboBox;
class QHBoxLayout;
class QProgressBar;
class QPushButton;

namespace zr {

class WindowActions;

// The strip at the top of the window ("Настройки"): the port list with its refresh and settings
// buttons, open and close, read, write and stop with their progress bars, and the file buttons.
// The device strip and the custom-command box share the two rows below that one.
class PortStrip final : public QGroupBox
{
    Q_OBJECT
public:
    PortStrip(WindowActions& actions, QWidget* parent = nullptr);
    ~PortStrip() override;

    // The parent of the controls the other panels place in the strip, and the two rows for them.
    QWidget* contents() const { return m_contents; }
    QHBoxLayout& deviceRow() { return *m_deviceRow; }
    QHBoxLayout& firmwareRow() { return *m_firmwareRow; }
    // After the panels placed their controls: the rows keep them to the left.
    void finishRows();

    // The ports offered: the system's serial ports, then those named in the environment variable
    // ZRCONFIG_EXTRA_PORTS (colon-separated paths of pseudo-terminals).
    static QStringList listPorts();
    // Lists the ports again and selects `wanted` (ignoring case), or the first one.
    void fillPorts(const QString& wanted);
    // At start: the stored port, or without it an offered extra port (the demo's virtual tracker).
    void selectStartPort(const QString& storedPort);
    QString currentPort() const;
    void setPortChoiceEnabled(bool enabled);

    // While a bulk operation runs its progress bar stands over the operation's button.
    void showProgress(bool reading);
    void setProgress(int percent);
    void hideProgress();

private:
    void showPorts(const QStringList& ports, const QString& wanted);

    // The system's port list for the start, asked for on a worker thread while the window is
    // being built: the system takes long to answer, and the window needs the list only at the end.
    std::future<QStringList> m_startPorts;
    QWidget* m_contents = nullptr;
    QHBoxLayout* m_deviceRow = nullptr;
    QHBoxLayout* m_firmwareRow = nullptr;
    QComboBox* m_cbPorts = nullptr;
    QPushButton* m_bReadConfig = nullptr;
    QPushButton* m_bSendConfig = nullptr;
    QProgressBar* m_pbRead = nullptr;
    QProgressBar* m_pbSend = nullptr;
    QProgressBar* m_activeBar = nullptr;
};

} // namespace zr
