// Draws the main window after a read of the Lumo template from the virtual tracker and saves it
// as a PNG: the pictures in the README.
// Usage: window_screenshot OUT.png [main|filter|columns|compare|settings|about|autodef|stopped] [ru|en]
// "filter" types "apn" into the tree's search field; "columns" shows the tree's id and value
// columns beside the names; "compare" changes a few of the tracker's
// values after the read and draws the comparison with the device; "settings" and "about" draw
// those dialogs over the window; "autodef" edits a value after the read and draws the question
// AutoDef asks before its template replaces the document; "stopped" stops the read part way and
// shows only the parameters it left unread. The last argument chooses the language (Russian by default);
// QT_SCALE_FACTOR=2 draws the picture at twice the scale.
#include "device/BulkTransfer.h"
#include "device/DeviceContext.h"
#include "device/SerialLink.h"
#include "settings/AppPaths.h"
#include "settings/Language.h"
#include "sim/VirtualTracker.h"
#include "support/ScriptedPrompts.h"
#include "ui/QtOperatorPrompts.h"
#include "ui/compare/CompareActions.h"
#include "ui/compare/CompareDialog.h"
#include "ui/compare/CompareTableModel.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/dialogs/SettingsDialog.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/tree/ParameterTree.h"
#include "ui/tree/TreeColumnChoice.h"
#include "ui/tree/TreePane.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QSplitter>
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
        std::fprintf(stderr, "usage: window_screenshot OUT.png "
                             "[main|filter|columns|compare|settings|about|autodef|stopped] [ru|en]\n");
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

    // The question is drawn as the operator sees it: the real message box.
    const bool autoDef = mode == QLatin1String("autodef");
    const bool stopped = mode == QLatin1String("stopped");
    std::shared_ptr<zr::OperatorPrompts> prompts;
    if (autoDef)
        prompts = std::make_shared<zr::QtOperatorPrompts>();
    else
        prompts = std::make_shared<zr::test::ScriptedPrompts>();
    zr::MainWindow form(prompts);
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
        if (stopped) {
            // A slow device from the 40th line; the 45th is cut by Stop.
            QObject::connect(&form.bulkTransfer(), &zr::BulkTransfer::lineSent, &form, [&form, &tracker]() {
                static int lines = 0;
                if (++lines == 40)
                    tracker.setReplyLatencyMs(150);
                else if (lines == 45)
                    form.stopOperation();
            });
        }
        form.findChild<QAbstractButton*>(QStringLiteral("BReadConfig"))->click();
        // Let the identification replies arrive (or the read end), then show the configuration page.
        auto showPage = [&]() {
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
            } else if (mode == QLatin1String("columns")) {
                form.treePane()->columns().setShown(true, true);
                auto* splitter = form.findChild<QSplitter*>(QStringLiteral("Splitter1"));
                const int tree = splitter->width() * 11 / 20;
                splitter->setSizes({tree, splitter->width() - tree - splitter->handleWidth()});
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
            } else if (stopped) {
                form.findChild<QCheckBox*>(QStringLiteral("CBOnlyUnread"))->setChecked(true);
            } else if (autoDef) {
                form.context().setDocumentModified(true);
                // The box is modal: it is drawn over the window while it waits, then cancelled.
                QTimer::singleShot(200, &form, [&]() {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    if (!box) {
                        QApplication::exit(5);
                        return;
                    }
                    QPixmap picture = form.grab();
                    QPainter painter(&picture);
                    const QPoint at((picture.width() - box->width()) / 2, (picture.height() - box->height()) / 2);
                    painter.drawPixmap(at, box->grab());
                    // The offscreen platform draws no window frame: an edge sets the box apart.
                    painter.setPen(QColor(0x60, 0x60, 0x60));
                    painter.drawRect(QRect(at, box->size()).adjusted(-1, -1, 0, 0));
                    painter.end();
                    result = picture.save(QString::fromLocal8Bit(argv[1])) ? 0 : 4;
                    box->button(QMessageBox::Cancel)->click();
                    QTimer::singleShot(0, &form, [&]() {
                        // Closing would ask again.
                        form.context().setDocumentModified(false);
                        form.close();
                        QApplication::exit(result);
                    });
                });
                form.findChild<QAction*>(QStringLiteral("AAutoConfigDef"))->trigger();
                return;
            }
            save(&form);
        };
        if (stopped || autoDef) {
            // After the read, whole or stopped.
            QObject::connect(
                &form.bulkTransfer(), &zr::BulkTransfer::finished, &form,
                [&form, showPage]() { QTimer::singleShot(100, &form, showPage); }, Qt::SingleShotConnection);
        } else {
            // Once the identification and the read are over.
            whenIdle(form, showPage);
        }
    });
    return QApplication::exec();
}
