#pragma once

// The real main window with scripted prompts, for the GUI tests: the window wires its panels,
// the document actions and the engine itself, so a test sees exactly what the operator does.

#include "support/ScriptedPrompts.h"
#include "ui/mainwindow/MainWindow.h"

#include <QAbstractButton>
#include <QTest>
#include <memory>

namespace zr::test {

class WindowHarness
{
public:
    // The window is made but not shown; show() shows it and waits until it is exposed.
    WindowHarness() : prompts(std::make_shared<ScriptedPrompts>()), form(std::make_unique<MainWindow>(prompts)) {}

    bool show()
    {
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    template <typename T> T* find(const char* name) const
    {
        T* widget = form->findChild<T*>(QLatin1String(name));
        if (!widget)
            qWarning("no object named %s", name);
        return widget;
    }

    QAction* action(const char* name) const { return form->action(name); }

    // Clicks a button the way the operator does; false when it is missing, disabled or hidden.
    bool click(const char* name) const
    {
        auto* button = find<QAbstractButton>(name);
        if (!button || !button->isEnabled() || !button->isVisible())
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }

    std::shared_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<MainWindow> form;
};

} // namespace zr::test
