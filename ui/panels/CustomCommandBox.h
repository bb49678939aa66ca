#pragma once

#include <QObject>

class QComboBox;
class QHBoxLayout;
class QKeyEvent;
class QPushButton;
class QWidget;

namespace zr {

class AppSettings;
class CommandHistory;
class DeviceActions;
class WindowActions;

// The custom-command box: an editable list of the recently sent commands and the send button.
// Its controls stand in two rows of the port strip, after the device strip's.
class CustomCommandBox final : public QObject
{
    Q_OBJECT
public:
    // The controls are made as children of `host`.
    CustomCommandBox(WindowActions& actions, QWidget* host);

    // The caption goes to `captionRow`, the list and the send button to `commandRow`.
    void placeIn(QHBoxLayout& captionRow, QHBoxLayout& commandRow);

    // Sent commands enter the history.
    void connectEngine(DeviceActions& actions);
    CommandHistory& history() { return *m_history; }
    QComboBox* comboBox() const { return m_box; }

    void restore(const AppSettings& settings);
    void save(AppSettings& settings) const;

    // Sends the text as typed; the text stays in the box.
    void send(DeviceActions& actions);
    // The operator picked a history item (mouse or Enter in the open list).
    void pick(int index);
    // True when the key was handled (Enter, the arrows, and Ctrl+V with text on the clipboard).
    bool keyDown(QKeyEvent* event);

Q_SIGNALS:
    void picked(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showHistory(const QStringList& items);
    // Shows the next (+1) or previous (-1) history item in the box.
    void walkHistory(int step);

    QWidget* m_host;
    CommandHistory* m_history = nullptr;
    QComboBox* m_box = nullptr;
    QPushButton* m_send = nullptr;
};

} // namespace zr
