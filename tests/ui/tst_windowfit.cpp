// The windows on a small screen: run at twice the scale on the tests' 1280×900 screen (a 640×450
// desktop), every window and dialog opens within the screen with its controls in reach.

#include "device/DeviceContext.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileWriter.h"
#include "document/DeviceCatalogue.h"
#include "settings/AppPaths.h"
#include "support/WindowHarness.h"
#include "ui/compare/CompareDialog.h"
#include "ui/compare/CompareTableModel.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/dialogs/SettingsDialog.h"
#include "ui/editor/ParameterEditor.h"
#include "ui/mainwindow/DocumentActions.h"
#include "ui/mainwindow/DocumentSession.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/tree/NodeData.h"
#include "ui/tree/ParameterTree.h"
#include "ui/tree/ParameterTreeModel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

using namespace zr;
using namespace zr::test;

namespace {

// Measures shown windows against the space they have: helpers turn widget positions into
// rectangles in one coordinate system, and the tests check that one rectangle contains the other.
// Each test builds its own WindowHarness, loads a model or opens a dialog, waits until it is
// exposed and only then measures, since sizes are not settled earlier. Two further tests look at
// the editor pane, one for a field that must show without scrolling and one for where a wheel turn
// goes.
QRect screenArea(const QWidget& widget)
{
    return widget.screen()->availableGeometry();
}

// Gives a rectangle as position and size for failure messages, for example "10,20 300x200".
QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The buttons of `window` that are shown but stand (partly) outside it.
QStringList buttonsOutside(const QWidget& window)
{
    QStringList outside;
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        // Asks whether the button would show if the window did, so buttons on a hidden page are
        // left out.
        if (!button->isVisibleTo(&window))
            continue;
        // A button's own position is relative to its direct parent, so it is mapped to the window
        // before the two are compared.
        const QRect rect(button->mapTo(&window, QPoint(0, 0)), button->size());
        // The whole button must fit: one that is 20 wide and starts at 90 in a window 100 wide is
        // reported.
        if (!window.rect().contains(rect))
            outside << button->objectName() + QLatin1Char(' ') + describe(rect);
    }
    return outside;
}

// Walks down the tree one label per level, matching param_name, and returns an invalid index as
// soon as a level has no match. The first matching row wins where names repeat, and every row
// looked at must carry an element.
QModelIndex findNode(ParameterTreeModel* model, const QStringList& labels)
{
    QModelIndex parent;
    for (const QString& label : labels) {
        QModelIndex found;
        for (int row = 0; row < model->rowCount(parent) && !found.isValid(); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (model->nodeData(index)->element->attribute(QStringLiteral("param_name")) == label)
                found = index;
        }
        if (!found.isValid())
            return {};
        // The node found becomes the parent for the next label, so {"Settings", "X"} finds only an
        // X directly under Settings.
        parent = found;
    }
    return parent;
}

} // namespace

// The tests share nothing but the settings file, which init() removes. The sizes they check mean
// something only at the doubled scale, so screenIsScaled() comes first to explain failures after
// it.
class TestWindowFit final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Keeps settings saved by one test's window from shaping the next one.
    void init() { QFile::remove(AppPaths::settingsFilePath()); }

    // Qt reads the variable when the application starts, so it has to come from the environment of
    // the run; setting it inside a test would be too late.
    void screenIsScaled() { QVERIFY2(qgetenv("QT_SCALE_FACTOR") == "2", "run with QT_SCALE_FACTOR=2"); }

    // The value field of a chosen parameter shows without scrolling the editor: the description
    // box gives way.
    void editorValueFieldShows()
    {
        WindowHarness h;
        QVERIFY(h.show());
        // Brings the page to the front first, because the click and the visibility checks need
        // widgets that are shown.
        h.form->pageControl()->setCurrentIndex(2);
        h.form->deviceTypeBox()->setCurrentIndex(DeviceCatalogue::kZR330);
        // Setting the index in code does not count as a user's choice, so the action is called
        // directly to load the model.
        h.form->documentActions().chooseModel();
        ParameterTree* tree = h.form->treeView();
        const QModelIndex index = findNode(tree->treeModel(), {"Settings", "Try get result count"});
        QVERIFY(index.isValid());
        // visualRect() gives viewport coordinates, and a click can only hit a row that is in view,
        // so the scrolling comes before it.
        tree->scrollTo(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
        auto* value = h.find<QLineEdit>("EBParValue");
        QVERIFY(value && value->isVisible());
        auto* scroll = h.form->editorPanel()->findChild<QScrollArea*>();
        QVERIFY(scroll);
        QWidget* viewport = scroll->viewport();
        // A lambda, so that the position is measured anew at each try while the layout is still
        // moving.
        const auto shown = [&] { return QRect(value->mapTo(viewport, QPoint(0, 0)), value->size()); };
        // Lying wholly inside the viewport means that no scrolling is needed. The layout gets up
        // to five seconds to reach that state.
        QTRY_VERIFY2_WITH_TIMEOUT(viewport->rect().contains(shown()),
                                  qPrintable(describe(shown()) + QStringLiteral(" in ") + describe(viewport->rect())),
                                  5000);
    }

    // The wheel over a list of the editor that has not the focus scrolls the pane; the list keeps
    // its value and nothing becomes an edit.
    void wheelOverAnUnfocusedListScrollsThePane()
    {
        WindowHarness h;
        QVERIFY(h.show());
        h.form->pageControl()->setCurrentIndex(2);
        h.form->deviceTypeBox()->setCurrentIndex(DeviceCatalogue::kLumo);
        h.form->documentActions().chooseModel();
        ParameterTree* tree = h.form->treeView();
        const QModelIndex index = findNode(tree->treeModel(), {"Profile0", "IOS of ZR740", "dILow1"});
        QVERIFY(index.isValid());
        tree->scrollTo(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
        auto* priority = h.find<QComboBox>("CBIOPriority");
        QVERIFY(priority && priority->isVisible());
        // The rule under test holds only for a list without the focus, so the click in the tree
        // must not have moved it there.
        QVERIFY(!priority->hasFocus());
        auto* scroll = h.form->editorPanel()->findChild<QScrollArea*>();
        QScrollBar* bar = scroll->verticalScrollBar();
        // Without a scroll range the pane could not move, and the last check could never hold.
        QVERIFY2(bar->maximum() > 0, "the pane is taller than its view at this scale");
        // Starting at the top makes any value above zero proof that the wheel moved the pane.
        bar->setValue(0);
        const int before = priority->currentIndex();
        // As the platform delivers it (spontaneous, as QTest sends keys), so that an event the list
        // leaves travels on to its parents.
        const QPoint at = priority->rect().center();
        // An angle delta of -120 is one notch of a common wheel, turned to scroll down.
        QWheelEvent wheel(at, priority->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(priority, &wheel);
        QCOMPARE(priority->currentIndex(), before);
        // An unchanged index alone would not show an edit that was begun, so the session and the
        // apply button are checked too.
        QVERIFY(!h.form->session().editPending());
        QVERIFY(!h.find<QWidget>("BApplyChanges")->isEnabled());
        // The event the list left alone has reached the scroll area.
        QVERIFY(bar->value() > 0);
    }

    // The comparison opens within the screen, its buttons inside it, and its check column first.
    void compareDialogFits()
    {
        WindowHarness h;
        QVERIFY(h.show());
        h.form->deviceTypeBox()->setCurrentIndex(DeviceCatalogue::kLumo);
        h.form->documentActions().chooseModel();
        ConfigDocument& document = h.form->context().document();
        ConfigElement* changed = ConfigDocument::findParamElement(document.rootElement(), QStringLiteral("0913"));
        QVERIFY(changed);
        const QString before = changed->attribute(QStringLiteral("param_value"));
        // Changed only while the file is written, so the file differs from the open document in
        // this one parameter.
        changed->setAttribute(QStringLiteral("param_value"), QStringLiteral("1"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("other.cflumo"));
        QVERIFY(ConfigFileWriter::writeFile(document, path).ok());
        // Put back before the comparison opens; otherwise both sides would hold the same value.
        changed->setAttribute(QStringLiteral("param_value"), before);
        h.prompts->openPaths.enqueue(path);
        h.form->findChild<QAction*>(QStringLiteral("ACompareFile"))->trigger();
        // Looked up right after trigger() returns, so the action must leave the dialog open
        // without waiting for it to close.
        auto* dialog = h.form->findChild<CompareDialog*>(QStringLiteral("FormCompare"));
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // frameGeometry() includes the title bar and borders, which have to fit on the screen as
        // well.
        QVERIFY2(
            screenArea(*dialog).contains(dialog->frameGeometry()),
            qPrintable(describe(dialog->frameGeometry()) + QStringLiteral(" on ") + describe(screenArea(*dialog))));
        const QStringList outside = buttonsOutside(*dialog);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
        QHeaderView* header = dialog->table()->horizontalHeader();
        // logicalIndex(0) gives the model column shown leftmost, which need not be column 0 once
        // sections have been moved.
        QCOMPARE(dialog->table()->model()->headerData(header->logicalIndex(0), Qt::Horizontal).toString(),
                 QStringLiteral("Отметка"));
        // The check box of the first row lies within the table's view.
        const QModelIndex first = dialog->table()->model()->index(0, header->logicalIndex(0));
        // A table without rows fails here too: its index is invalid, and the empty rectangle that
        // results is contained in nothing.
        QVERIFY(dialog->table()->viewport()->rect().contains(dialog->table()->visualRect(first)));
    }

    void dialogFits_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("settings") << QStringLiteral("settings");
        QTest::newRow("about") << QStringLiteral("about");
    }

    void dialogFits()
    {
        QFETCH(QString, which);
        WindowHarness h;
        QVERIFY(h.show());
        // The two dialogs are of different classes, so both are cast to QWidget to give the
        // conditional one type.
        QWidget* dialog = which == QLatin1String("settings") ? static_cast<QWidget*>(h.form->settingsDialog())
                                                             : static_cast<QWidget*>(h.form->aboutBox());
        // Shown as exec() shows it, without its loop.
        dialog->show();
        // The frame's size and place are reliable only once the window system has shown the
        // dialog.
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY2(
            screenArea(*dialog).contains(dialog->frameGeometry()),
            qPrintable(describe(dialog->frameGeometry()) + QStringLiteral(" on ") + describe(screenArea(*dialog))));
        const QStringList outside = buttonsOutside(*dialog);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
        // Hidden again before the harness and its window go at the end of the test.
        dialog->hide();
    }
};

// Creates the QApplication, at which point the scale factor takes effect, and runs the slots in
// the order they are declared.
QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
