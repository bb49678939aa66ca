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
// Below that row the device strip has two rows and the custom-command box two beside them. In a
// narrow window the groups of controls take further lines instead of running past the side; the
// strip grows to hold them and scrolls sideways only where a single group is wider than it.
class PortStrip final : public QGroupBox
{
    Q_OBJECT
public:
    PortStrip(WindowActions& actions, QWidget* parent = nullptr);
    ~PortStrip() override;

    // The parent of the controls the other panels place in the strip, and the rows for them: the
    // device's two, and beside them the custom command's caption above its box.
    QWidget* contents() const { return m_contents; }
    QHBoxLayout& deviceRow() { return *m_deviceRow; }
    QHBoxLayout& firmwareRow() { return *m_firmwareRow; }
    QHBoxLayout& commandCaptionRow() { return *m_commandCaptionRow; }
    QHBoxLayout& commandRow() { return *m_commandRow; }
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPorts(const QStringList& ports, const QString& wanted);
    // Lays the running operation's bar over its button, wherever the rows placed it.
    void placeProgress();

    // The system's port list for the start, asked for on a worker thread while the window is
    // being built: the system takes long to answer, and the window needs the list only at the end.
    std::future<QStringList> m_startPorts;
    QWidget* m_contents = nullptr;
    QHBoxLayout* m_deviceRow = nullptr;
    QHBoxLayout* m_firmwareRow = nullptr;
    QHBoxLayout* m_commandCaptionRow = nullptr;
    QHBoxLayout* m_commandRow = nullptr;
    QComboBox* m_cbPorts = nullptr;
    QPushButton* m_bReadConfig = nullptr;
    QPushButton* m_bSendConfig = nullptr;
    QProgressBar* m_pbRead = nullptr;
    QProgressBar* m_pbSend = nullptr;
    QProgressBar* m_activeBar = nullptr;
    QPushButton* m_activeButton = nullptr;
};

} // namespace zr
