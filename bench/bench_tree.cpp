// The tree of the largest template must build and paint in well under a frame budget of 50 ms.
//   ./bench/bench_tree -platform offscreen -median 9

#include "device/DeviceContext.h"
#include "device/LogSink.h"
#include "document/DeviceCatalogue.h"
#include "support/ScriptedPrompts.h"
#include "ui/DocumentActions.h"
#include "ui/DocumentSession.h"
#include "ui/OperatorPrompts.h"
#include "ui/ParameterEditor.h"
#include "ui/ParameterTree.h"
#include "ui/ParameterTreeModel.h"

#include <QComboBox>
#include <QImage>
#include <QTest>

using namespace zr;

namespace {

class SilentSink final : public LogSink
{
public:
    void LogWrite(LogChannel, const QString&, bool, LogColour) override {}
};

void paint(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    widget.render(&image);
}

} // namespace

class BenchTree final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildAndPaint_data()
    {
        QTest::addColumn<int>("model");
        QTest::newRow("Lumo") << int(DeviceCatalogue::kLumo);
        QTest::newRow("ZR720") << int(DeviceCatalogue::kZR720);
    }

    // The tree alone: empty it, build from the document, expand, select the first node, paint.
    void buildAndPaint()
    {
        QFETCH(int, model);
        ConfigDocument document;
        QVERIFY(DeviceCatalogue::loadTemplate(model, document).ok());
        ParameterTree tree;
        tree.resize(188, 600);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QBENCHMARK
        {
            tree.BuildParameterTree(document.RootElement());
            paint(tree);
        }
        QVERIFY(tree.treeModel()->nodeCount() > 300);
    }

    void coldBuildAndPaint_data() { buildAndPaint_data(); }

    // A fresh tree each time: nothing measured or laid out before, as at the first model choice.
    void coldBuildAndPaint()
    {
        QFETCH(int, model);
        ConfigDocument document;
        QVERIFY(DeviceCatalogue::loadTemplate(model, document).ok());
        QBENCHMARK
        {
            ParameterTree tree;
            tree.resize(188, 600);
            tree.BuildParameterTree(document.RootElement());
            paint(tree);
        }
    }

    // What the operator waits for when choosing the model: template read, tree, editor, paint.
    void chooseModelAndPaint()
    {
        DeviceContext context;
        DocumentSession session;
        test::ScriptedPrompts prompts;
        SilentSink sink;
        QWidget window;
        QComboBox box(&window);
        box.addItems(DeviceCatalogue::listTexts());
        ParameterTree tree(&window);
        tree.setGeometry(0, 30, 188, 560);
        ParameterEditor editor(context, session, prompts, &window);
        editor.setGeometry(200, 30, 600, 560);
        DocumentActions actions(context, session, tree, editor, prompts, sink, box);
        window.resize(820, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        box.setCurrentIndex(DeviceCatalogue::kLumo);
        QBENCHMARK
        {
            actions.CBTrassTypeSelect();
            paint(window);
        }
        QVERIFY(session.DocumentLoaded());
    }
};

QTEST_MAIN(BenchTree)
#include "bench_tree.moc"
