// The tree, the editor and the file actions inside the real main window.

#include "device/DeviceContext.h"
#include "support/ScriptedPrompts.h"
#include "ui/DocumentSession.h"
#include "ui/ParameterTree.h"
#include "ui/ParameterTreeModel.h"
#include "ui/RichLogView.h"
#include "ui/Unit1.h"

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

QModelIndex childByLabel(const ParameterTreeModel& model, const QModelIndex& parent, const QString& label)
{
    for (int row = 0; row < model.rowCount(parent); ++row)
        if (model.data(model.index(row, 0, parent)).toString() == label)
            return model.index(row, 0, parent);
    return {};
}

} // namespace

class TestDocumentFilesWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chooseEditAndSave()
    {
        QTemporaryDir dir;
        auto prompts = std::make_shared<test::ScriptedPrompts>();
        TForm1 form(prompts);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.pageControl()->setCurrentIndex(2);

        auto* box = form.findChild<QComboBox*>(QStringLiteral("CBTrassType"));
        QVERIFY(box);
        box->setFocus();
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
        tree->scrollTo(apn);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(apn).center());
        auto* value = form.findChild<QLineEdit*>(QStringLiteral("EBParValue"));
        QVERIFY(value && value->isVisible());
        value->setFocus();
        QTest::keyClicks(value, QStringLiteral("internet"));
        QTest::mouseClick(form.findChild<QAbstractButton*>(QStringLiteral("BApplyChanges")), Qt::LeftButton);
        QCOMPARE(model.nodeData(apn)->element->attribute(QStringLiteral("param_value")), QStringLiteral("internet"));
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

    void emptyFileLeavesNoDocument()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.cf740"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        auto prompts = std::make_shared<test::ScriptedPrompts>();
        TForm1 form(prompts);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        prompts->openPaths.enqueue(path);
        QTest::mouseClick(form.findChild<QAbstractButton*>(QStringLiteral("BOpenXML")), Qt::LeftButton);
        QVERIFY(form.memoFull()->toPlainText().contains(QLatin1String("ERROR load config")));
        QVERIFY(form.windowTitle().endsWith(QLatin1String(" -  NONE")));
        QVERIFY(!form.session().DocumentLoaded());
        // The window goes on: Save answers that there is nothing to save.
        QTest::mouseClick(form.findChild<QAbstractButton*>(QStringLiteral("BSaveXML")), Qt::LeftButton);
        QCOMPARE(prompts->messages, QStringList{QStringLiteral("Загрузите шаблон или конфигурацию !!!!")});
    }
};

QTEST_MAIN(TestDocumentFilesWindow)
#include "tst_documentfiles_window.moc"
