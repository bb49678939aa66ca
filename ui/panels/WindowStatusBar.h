#pragma once

#include <QStatusBar>

class QLabel;

namespace zr {

// The window's status bar: the state of a bulk operation, then the program's version.
class WindowStatusBar final : public QStatusBar
{
    Q_OBJECT
public:
    WindowStatusBar(const QString& programVersion, QWidget* parent = nullptr);

    void setOperationText(const QString& text);
    QString operationText() const;
    // A hint for a newcomer beside the panels, until dismissed (an empty text hides it).
    void showHint(const QString& text);

private:
    QLabel* m_operation = nullptr;
    QLabel* m_hint = nullptr;
};

} // namespace zr
