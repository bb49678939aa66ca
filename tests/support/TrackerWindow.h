#pragma once

// The real main window on a virtual tracker, as the operator meets it: the tracker's terminal is
// among the ports the window lists at start, and openPort() chooses the model and opens the port
// with the window's own controls. Settings and the stored password start from nothing.

#include "base/Outcome.h"
#include "device/SerialLink.h"
#include "settings/AppPaths.h"
#include "sim/VirtualTracker.h"
#include "support/ScriptedPrompts.h"
#include "support/WindowWait.h"
#include "ui/mainwindow/MainWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QTest>
#include <memory>

namespace zr::test {

class TrackerWindow
{
public:
    TrackerWindow() : prompts(std::make_shared<ScriptedPrompts>()), tracker(std::make_unique<VirtualTracker>())
    {
        QFile::remove(AppPaths::settingsFilePath());
        QFile::remove(AppPaths::passwordFilePath());
    }

    ~TrackerWindow()
    {
        if (form)
            form->close();
        form.reset();
        tracker.reset();
        qunsetenv(AppPaths::ExtraPortsVariable);
    }

    TrackerWindow(const TrackerWindow&) = delete;
    TrackerWindow& operator=(const TrackerWindow&) = delete;

    // The tracker holds the template of `model`, with `password`; change its values before show().
    Outcome prepare(const QString& model, const QString& password)
    {
        if (!tracker->setModel(model))
            return Failure{QStringLiteral("no model %1").arg(model)};
        if (Outcome loaded = tracker->loadTemplate(); !loaded)
            return loaded;
        tracker->setPassword(password);
        return {};
    }

    // Starts the tracker, makes and shows the window, and selects the tracker's port.
    Outcome show()
    {
        if (Outcome started = tracker->start(); !started)
            return started;
        qputenv(AppPaths::ExtraPortsVariable, tracker->portPath().toUtf8());
        form = std::make_unique<MainWindow>(prompts);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            return Failure{QStringLiteral("the window was not shown")};
        auto* ports = form->findChild<QComboBox*>("CBPorts");
        const int index = ports ? ports->findText(tracker->portPath()) : -1;
        if (index < 0)
            return Failure{QStringLiteral("the window does not list %1").arg(tracker->portPath())};
        ports->setCurrentIndex(index);
        return {};
    }

    // Chooses the model at `position` of the window's list, as a pick by the operator does.
    void chooseModel(int position) const
    {
        auto* box = form->findChild<QComboBox*>("CBTrassType");
        box->setCurrentIndex(position);
        Q_EMIT box->activated(position);
    }

    // Opens the selected port with the window's button; the failure says why it is not open.
    Outcome openPort() const
    {
        auto* button = form->findChild<QAbstractButton*>("BPortOpen");
        if (!button || !button->isEnabled())
            return Failure{QStringLiteral("BPortOpen cannot be clicked")};
        QTest::mouseClick(button, Qt::LeftButton);
        if (!prompts->warnings.isEmpty())
            return Failure{prompts->warnings.join(QLatin1Char('\n'))};
        if (!form->serialLink().isConnected())
            return Failure{QStringLiteral("the port is not open")};
        return {};
    }

    // Clicks a button as the operator does and waits until the exchange it started is over; the
    // failure names a button that is missing, disabled or hidden.
    Outcome click(const char* name) const
    {
        auto* button = form->findChild<QAbstractButton*>(QLatin1String(name));
        if (!button || !button->isEnabled() || !button->isVisible())
            return Failure{QStringLiteral("%1 cannot be clicked").arg(QLatin1String(name))};
        actAndSettle(*form, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        return {};
    }

    std::shared_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<VirtualTracker> tracker;
    std::unique_ptr<MainWindow> form;
};

} // namespace zr::test
