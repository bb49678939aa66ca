// Draws the main window after a read of the Lumo template from the virtual tracker and saves it
// as a PNG: the pictures in the README. Usage: window_screenshot OUT.png [main|filter|compare|settings|about] [ru|en]
// "filter" types "apn" into the tree's search field; "compare" changes a few of the tracker's
// values after the read and draws the comparison with the device; "settings" and "about" draw
// those dialogs over the window. The last argument chooses the language (Russian by default);
// QT_SCALE_FACTOR=2 draws the picture at twice the scale.
#include "device/SerialLink.h"
#include "settings/AppPaths.h"
#include "settings/Language.h"
#include "sim/VirtualTracker.h"
#include "support/ScriptedPrompts.h"
#include "ui/compare/CompareActions.h"
#include "ui/compare/CompareDialog.h"
#include "ui/compare/CompareTableModel.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/dialogs/SettingsDialog.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/tree/ParameterTree.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Runs then() once the window runs no exchange with the device (looked at every 50 ms).
void whenIdle(zr::MainWindow& form, std::function<void()> then)
{
    auto* poll = new QTimer(&form);
    QObject::connect(poll, &QTimer::timeout, &form, [poll, &form, then = std::move(then)]() {
        if (form.deviceBusy())
            return;
        poll->stop();
        poll->deleteLater();
        then();
    });
    poll->start(50);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_screenshot OUT.png [main|filter|compare|settings|about] [ru|en]\n");
        return 1;
    }
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir home;
    qputenv(zr::AppPaths::HomeVariable, home.path().toUtf8());
    qputenv("ZRCONFIG_NO_KEYRING", "1");
    QApplication app(argc, argv);
    zr::Language::apply(argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString::fromLatin1(zr::Language::Russian));

    zr::VirtualTracker tracker;
    tracker.setModel(QStringLiteral("Lumo"));
    zr::Outcome ready = tracker.loadTemplate();
    if (ready)
        ready = tracker.start();
    if (!ready) {
        std::fprintf(stderr, "virtual tracker: %s\n", qPrintable(ready.error()));
        return 2;
    }
    tracker.setPassword(QStringLiteral("58203"));
    tracker.setImei(QStringLiteral("358480081234567"));
    tracker.varyValues();
    qputenv(zr::AppPaths::ExtraPortsVariable, tracker.portPath().toUtf8());

    zr::MainWindow form(std::make_shared<zr::test::ScriptedPrompts>());
    form.show();
    auto* ports = form.findChild<QComboBox*>(QStringLiteral("CBPorts"));
    ports->setCurrentIndex(ports->findText(tracker.portPath()));

    int result = 3;
    QTimer::singleShot(0, &form, [&]() {
        form.openPort();
        if (!form.serialLink().isConnected()) {
            QApplication::exit(3);
            return;
        }
        auto* types = form.findChild<QComboBox*>(QStringLiteral("CBTrassType"));
        types->setCurrentIndex(3);
        Q_EMIT types->activated(3);
        form.identifyDevice();
        form.findChild<QAbstractButton*>(QStringLiteral("BReadConfig"))->click();
        // Once the identification and the read are over, show the configuration page.
        whenIdle(form, [&]() {
            form.pageControl()->setCurrentIndex(2);
            zr::ParameterTree* tree = form.treeView();
            // A parameter node: Global, its first group, the group's second parameter.
            QModelIndex node = tree->model() ? tree->model()->index(0, 0) : QModelIndex();
            for (int row : {0, 1}) {
                if (node.isValid() && tree->model()->rowCount(node) > row)
                    node = tree->model()->index(row, 0, node);
            }
            if (node.isValid())
                tree->setCurrentIndex(node);
            const auto save = [&](QWidget* shown) {
                QTimer::singleShot(100, &form, [&, shown]() {
                    result = shown->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 4;
                    form.close();
                    QApplication::exit(result);
                });
            };
            if (mode == QLatin1String("filter")) {
                form.findChild<QLineEdit*>(QStringLiteral("EFilter"))->setText(QStringLiteral("apn"));
            } else if (mode == QLatin1String("compare")) {
                const QStringList ids = tracker.ids();
                for (int i = 0; i < ids.size(); i += 37)
                    tracker.setValue(ids[i], QString::number(i % 2));
                form.findChild<QAction*>(QStringLiteral("ACompareDevice"))->trigger();
                // The device is read into a copy first; the dialog shows when that is over.
                whenIdle(form, [&, save]() {
                    QWidget* shown = &form;
                    if (zr::CompareDialog* dialog = form.compareActions()->dialog()) {
                        const auto& rows = dialog->tableModel()->result().rows;
                        for (size_t i = 0; i < rows.size() && i < 3; ++i)
                            dialog->tableModel()->setChecked(rows[i].id, true);
                        shown = dialog;
                    }
                    save(shown);
                });
                return;
            } else if (mode == QLatin1String("settings")) {
                QWidget* shown = form.filledSettingsDialog();
                shown->show();
                save(shown);
                return;
            } else if (mode == QLatin1String("about")) {
                QWidget* shown = form.aboutBox();
                shown->show();
                save(shown);
                return;
            }
            save(&form);
        });
    });
    return QApplication::exec();
}
