// The tree of the largest template must build and paint in well under a frame budget of 50 ms.
//   ./bench/bench_tree -platform offscreen -median 9

#include "GeneratedDocuments.h"
#include "base/LogSink.h"
#include "device/DeviceContext.h"
#include "document/ConfigFileReader.h"
#include "document/DeviceCatalogue.h"
#include "support/ScriptedPrompts.h"
#include "ui/OperatorPrompts.h"
#include "ui/editor/ParameterEditor.h"
#include "ui/mainwindow/DocumentActions.h"
#include "ui/mainwindow/DocumentSession.h"
#include "ui/tree/ParameterTree.h"
#include "ui/tree/ParameterTreeModel.h"

#include <QComboBox>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <ctime>
#include <vector>

using namespace zr;

namespace {

class SilentSink final : public LogSink
{
public:
    void write(LogChannel, LogKind, const QString&, bool) override {}
};

void paint(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    widget.render(&image);
}

double cpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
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
            tree.buildParameterTree(document.rootElement());
            paint(tree);
        }
        QVERIFY(tree.treeModel()->nodeCount() > 300);
    }

    void scaling_data()
    {
        QTest::addColumn<int>("copies");
        QTest::newRow("Lumo template") << 1;
        QTest::newRow("Lumo x14") << 14;
        QTest::newRow("Lumo x139") << 139;
    }

    // Building the tree of a generated document (about 720, 10 000 and 100 000 parameters) and
    // painting its first screen: processor time per parameter, the median of several builds.
    void scaling()
    {
        QFETCH(int, copies);
        ConfigDocument document;
        if (copies == 1)
            QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kLumo, document).ok());
        else
            QVERIFY(ConfigFileReader::readBytes(bench::lumoRepeated(copies), document).ok());
        const int params = bench::parameterCount(document);
        ParameterTree tree;
        tree.resize(188, 600);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        std::vector<double> runs;
        const double begin = cpuNow();
        while (runs.size() < 3 || (cpuNow() - begin < 1.0 && runs.size() < 51)) {
            const double start = cpuNow();
            tree.buildParameterTree(document.rootElement());
            paint(tree);
            runs.push_back(cpuNow() - start);
        }
        std::sort(runs.begin(), runs.end());
        qInfo("%d parameters: tree build and first paint %.0f ns per parameter (%.1f ms)", params,
              runs[runs.size() / 2] * 1e9 / params, runs[runs.size() / 2] * 1e3);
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
            tree.buildParameterTree(document.rootElement());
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
            actions.chooseModel();
            paint(window);
        }
        QVERIFY(session.documentLoaded());
    }
};

QTEST_MAIN(BenchTree)
#include "bench_tree.moc"
