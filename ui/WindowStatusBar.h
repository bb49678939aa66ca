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

private:
    QLabel* m_operation = nullptr;
};

} // namespace zr
