// The tree, the editor and the file actions inside the real main window.

#include "device/DeviceContext.h"
#include "support/ScriptedPrompts.h"
#include "ui/mainwindow/DocumentSession.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/panels/RichLogView.h"
#include "ui/tree/ParameterTree.h"
#include "ui/tree/ParameterTreeModel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace zr;

namespace {

// Looks at direct children only and returns the first match, or an invalid index if there is none.
// An invalid parent means the root, so nested calls walk down a path: first "GPRS Settings" under
// the root, then "APN" under that.
QModelIndex childByLabel(const ParameterTreeModel& model, const QModelIndex& parent, const QString& label)
{
    for (int row = 0; row < model.rowCount(parent); ++row)
        if (model.data(model.index(row, 0, parent)).toString() == label)
            return model.index(row, 0, parent);
    return {};
}

} // namespace

// Runs against a real, shown MainWindow and finds its widgets by object name. The prompts object
// is shared with the window, so a test can queue answers and read the recorded requests while the
// window is using it.
class TestDocumentFilesWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The whole path of an operator: choose a model by keyboard, click a parameter, type, apply
    // and save, with the window title checked after the steps that change it.
    void chooseEditAndSave()
    {
        QTemporaryDir dir;
        auto prompts = std::make_shared<test::ScriptedPrompts>();
        MainWindow form(prompts);
        form.show();
        // Mouse clicks are aimed by widget geometry, which can be relied on once the window is
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The tree and the editor are used on this page, so it has to be the current one before
        // they are clicked.
        form.pageControl()->setCurrentIndex(2);

        auto* box = form.findChild<QComboBox*>(QStringLiteral("CBTrassType"));
        QVERIFY(box);
        box->setFocus();
        // A key press acts as the operator does. Setting the index from code would not emit
        // activated(), which the helper further down has to emit itself.
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentText(), QStringLiteral("ZR740"));
        QVERIFY(form.windowTitle().endsWith(QLatin1String(" -  Default_ZR740")));

        auto* tree = form.findChild<ParameterTree*>(QStringLiteral("TreeView1"));
        QVERIFY(tree);
        const ParameterTreeModel& model = *tree->treeModel();
        QCOMPARE(model.rowCount(), 5);
        QVERIFY(!tree->isExpanded(childByLabel(model, {}, QStringLiteral("SMS"))));

        const QModelIndex apn =
            childByLabel(model, childByLabel(model, {}, QStringLiteral("GPRS Settings")), QStringLiteral("APN"));
        // Opens collapsed parents and brings the row into view; a row that is not laid out has an
        // empty rectangle and could not be clicked.
        tree->scrollTo(apn);
        // visualRect() is given in viewport coordinates, so the click goes to the viewport and not
        // to the tree widget.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(apn).center());
        auto* value = form.findChild<QLineEdit*>(QStringLiteral("EBParValue"));
        QVERIFY(value && value->isVisible());
        value->setFocus();
        QTest::keyClicks(value, QStringLiteral("internet"));
        QTest::mouseClick(form.findChild<QAbstractButton*>(QStringLiteral("BApplyChanges")), Qt::LeftButton);
        // Apply has to reach the document's element itself, not just the text shown in the field.
        QCOMPARE(model.nodeData(apn)->element->attribute(QStringLiteral("param_value")), QStringLiteral("internet"));
        // The asterisk marks a modified document; after the save below it is gone and the bare
        // file name, without its folder, takes the place of the default name.
        QVERIFY(form.windowTitle().endsWith(QLatin1String("Default_ZR740*")));

        const QString path = dir.filePath(QStringLiteral("car.cf740"));
        prompts->savePaths.enqueue(path);
        QTest::mouseClick(form.findChild<QAbstractButton*>(QStringLiteral("BSaveXML")), Qt::LeftButton);
        QCOMPARE(prompts->fileRequests.size(), 1);
        const auto& request = prompts->fileRequests.last();
        QCOMPARE(request.fileName, QStringLiteral("Default_ZR740"));
        QCOMPARE(request.filters.value(request.filterIndex), QStringLiteral("ZR740 Config File (*.cf740)"));
        QVERIFY(QFile::exists(path));
        QVERIFY(form.windowTitle().endsWith(QLatin1String(" -  car.cf740")));
    }

    // A file without content must end in the no-document state, and the window must still answer a
    // Save afterwards.
    void emptyFileLeavesNoDocument()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.cf740"));
        {
            // Opening for writing creates the file with no bytes. The block closes it again before
            // the window reads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        auto prompts = std::make_shared<test::ScriptedPrompts>();
        MainWindow form(prompts);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        prompts->openPaths.enqueue(path);
        QTest::mouseClick(form.findChild<QAbstractButton*>(QStringLiteral("BOpenXML")), Qt::LeftButton);
        QVERIFY(form.generalLogView()->toPlainText().contains(QLatin1String("ERROR load config")));
        QVERIFY(form.windowTitle().endsWith(QLatin1String(" -  NONE")));
        QVERIFY(!form.session().documentLoaded());
        // The window goes on: Save answers that there is nothing to save.
        QTest::mouseClick(form.findChild<QAbstractButton*>(QStringLiteral("BSaveXML")), Qt::LeftButton);
        QCOMPARE(prompts->messages, QStringList{QStringLiteral("Загрузите шаблон или конфигурацию !!!!")});
    }

    // An answer of -1 means that no question is expected. An empty saveName stands for a cancelled
    // save dialog. "modified" and "pendingEdit" are not combined in any row, so each cause of the
    // question is tested by itself.
    void unsavedWorkOnClose_data()
    {
        using A = OperatorPrompts::Answer;
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("pendingEdit");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveName");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saved");
        QTest::newRow("nothing unsaved: no question") << false << false << -1 << "" << true << false;
        QTest::newRow("cancel keeps the window") << true << false << int(A::Cancel) << "" << false << false;
        QTest::newRow("discard closes") << true << false << int(A::No) << "" << true << false;
        QTest::newRow("save, then close") << true << false << int(A::Yes) << "car.cf740" << true << true;
        QTest::newRow("save dialog cancelled keeps the window") << true << false << int(A::Yes) << "" << false << false;
        QTest::newRow("failed save keeps the window")
            << true << false << int(A::Yes) << "no/such/folder/car.cf740" << false << false;
        QTest::newRow("an unapplied edit is applied and saved")
            << false << true << int(A::Yes) << "car.cf740" << true << true;
        QTest::newRow("an unapplied edit, cancel") << false << true << int(A::Cancel) << "" << false << false;
    }

    // Closing with a modified document or an unapplied edit asks Save / Discard / Cancel.
    void unsavedWorkOnClose()
    {
        QFETCH(bool, modified);
        QFETCH(bool, pendingEdit);
        QFETCH(int, answer);
        QFETCH(QString, saveName);
        QFETCH(bool, closes);
        QFETCH(bool, saved);
        QTemporaryDir dir;
        auto prompts = std::make_shared<test::ScriptedPrompts>();
        MainWindow form(prompts);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QLineEdit* value = chooseZR740AndSelectApn(form);
        QVERIFY(value);
        // Typing and applying leaves a modified document and no pending edit.
        if (modified) {
            QTest::keyClicks(value, QStringLiteral("internet"));
            QTest::mouseClick(form.findChild<QAbstractButton*>(QStringLiteral("BApplyChanges")), Qt::LeftButton);
            QVERIFY(form.context().documentModified());
        }
        // The same typing without Apply leaves the edit pending.
        if (pendingEdit) {
            QTest::keyClicks(value, QStringLiteral("pending"));
            QVERIFY(form.session().editPending());
        }
        if (answer >= 0)
            prompts->answers.enqueue(OperatorPrompts::Answer(answer));
        // With no name, nothing is queued for the save dialog and the path stays empty.
        // QFile::exists() is false for that, which agrees with "saved" being false in those rows.
        const QString path = saveName.isEmpty() ? QString() : dir.filePath(saveName);
        if (!path.isEmpty())
            prompts->savePaths.enqueue(path);

        // close() returns whether the window accepted the close event. The questions and the save
        // run inside this call, so their results can be checked straight after it.
        QCOMPARE(form.close(), closes);
        QCOMPARE(prompts->questions.size(), answer >= 0 ? 1 : 0);
        QCOMPARE(form.isVisible(), !closes);
        QCOMPARE(QFile::exists(path), saved);
        if (!closes) {
            // Everything stays as it was.
            QCOMPARE(form.context().documentModified(), modified);
            QCOMPARE(form.session().editPending(), pendingEdit);
        }
        // Finding "pending" in the file shows that the edit was applied before the save wrote the
        // document.
        if (saved) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll().contains(pendingEdit ? "pending" : "internet"));
        }
    }

    // Opening another file asks the same way first; Cancel opens nothing.
    void unsavedWorkBeforeOpening()
    {
        auto prompts = std::make_shared<test::ScriptedPrompts>();
        MainWindow form(prompts);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QLineEdit* value = chooseZR740AndSelectApn(form);
        QVERIFY(value);
        QTest::keyClicks(value, QStringLiteral("pending"));
        // Cancel must stop before the file dialog, so no file request may be recorded and the edit
        // must stay pending.
        prompts->answers.enqueue(OperatorPrompts::Answer::Cancel);
        QTest::mouseClick(form.findChild<QAbstractButton*>(QStringLiteral("BOpenXML")), Qt::LeftButton);
        QCOMPARE(prompts->questions.size(), 1);
        QVERIFY(prompts->fileRequests.isEmpty());
        QVERIFY(form.session().editPending());
        // Discarding lets the file dialog open. No path was queued for it, so the test looks just
        // at the request having been made.
        prompts->answers.enqueue(OperatorPrompts::Answer::No);
        QTest::mouseClick(form.findChild<QAbstractButton*>(QStringLiteral("BOpenXML")), Qt::LeftButton);
        QCOMPARE(prompts->questions.size(), 2);
        QCOMPARE(prompts->fileRequests.size(), 1);
        // Choosing a model over a modified document asks too.
        form.context().setDocumentModified(true);
        prompts->answers.enqueue(OperatorPrompts::Answer::No);
        QComboBox* models = form.deviceTypeBox();
        models->setCurrentIndex(2);
        // Setting the index from code changes the box without emitting activated(), the signal of
        // a choice made by the operator, so it is emitted here.
        Q_EMIT models->activated(2);
        QCOMPARE(prompts->questions.size(), 3);
        QCOMPARE(form.context().deviceType(), 2);
    }

private:
    // Brings the window to the state where APN is selected and its value field has the focus.
    // Returns null if the tree does not become visible, and callers must check that. It stands
    // outside Q_SLOTS, so Qt Test does not run it as a test.
    static QLineEdit* chooseZR740AndSelectApn(MainWindow& form)
    {
        QComboBox* models = form.deviceTypeBox();
        models->setCurrentIndex(1);
        // The model has to be chosen before the tree is searched, since the lookup needs the rows
        // that its template brings.
        Q_EMIT models->activated(1);
        form.pageControl()->setCurrentIndex(2);
        auto* tree = form.findChild<ParameterTree*>(QStringLiteral("TreeView1"));
        // The page change may need the event loop to show the tree; qWaitFor() processes events
        // until it does or a timeout passes.
        if (!QTest::qWaitFor([tree] { return tree->isVisible(); }))
            return nullptr;
        const ParameterTreeModel& model = *tree->treeModel();
        const QModelIndex apn =
            childByLabel(model, childByLabel(model, {}, QStringLiteral("GPRS Settings")), QStringLiteral("APN"));
        tree->scrollTo(apn);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(apn).center());
        auto* value = form.findChild<QLineEdit*>(QStringLiteral("EBParValue"));
        value->setFocus();
        return value;
    }
};

QTEST_MAIN(TestDocumentFilesWindow)
#include "tst_documentfiles_window.moc"
