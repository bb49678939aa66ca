#pragma once

#include <QGroupBox>
#include <functional>

namespace zr {

class WindowActions;

// The quick-command column ("Команды"): one action and one button per row of the command
// table, and the product logo that opens the project's home page.
class QuickCommandPanel final : public QGroupBox
{
    Q_OBJECT
public:
    // Runs the quick command of the named action ("AGetStatus").
    using Runner = std::function<void(const QString& action)>;

    // Adds the quick commands' actions (category "DevCMD", disabled until the port opens);
    // triggering one hands its command to `run`.
    QuickCommandPanel(WindowActions& actions, Runner run, QWidget* parent = nullptr);

    // The object name of the button of the named action: the window's own names for the built-in
    // commands ("BStatus", "Button2"), "B" and the action's name without its "A" for any other.
    static QString buttonName(const QString& action);
    // The button's text where it differs from its action's caption ("Send now"); else empty.
    static QString buttonText(const QString& action);

Q_SIGNALS:
    void logoClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_logo = nullptr;
};

} // namespace zr
