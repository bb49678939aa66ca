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

Q_SIGNALS:
    void logoClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_logo = nullptr;
};

} // namespace zr
