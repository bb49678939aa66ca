// Work with the Lumo tree: every keystroke in the filter (filter and repaint) within a frame of
// 16 ms, and a comparison of two Lumo documents (720 rows) shown within 50 ms.
//   ./bench/bench_filter_compare -platform offscreen -median 9

#include "device/CopyReader.h"
#include "document/ConfigDocument.h"
#include "document/DeviceCatalogue.h"
#include "document/DocumentCompare.h"
#include "ui/compare/CompareDialog.h"
#include "ui/compare/CompareTableModel.h"
#include "ui/tree/ParameterFilter.h"
#include "ui/tree/ParameterTree.h"
#include "ui/tree/TreePane.h"

#include <QImage>
#include <QTableView>
#include <QTest>

using namespace zr;

namespace {

void paint(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    widget.render(&image);
}

// Every parameter given a value of its own, so all 720 rows differ.
void varyAll(ConfigElement* root)
{
    std::vector<ConfigElement*> stack{root};
    int n = 0;
    while (!stack.empty()) {
        ConfigElement* e = stack.back();
        stack.pop_back();
        if (e->hasAttribute(QStringLiteral("param_num")))
            e->setAttribute(QStringLiteral("param_value"), QString::number(1000 + n++));
        for (const auto& child : e->children())
            stack.push_back(child.get());
    }
}

} // namespace

class BenchFilterCompare final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filterKeystroke_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        // The first letter hides most of the tree; later letters narrow it; a deletion widens it.
        QTest::newRow("first letter") << ""
                                      << "a";
        QTest::newRow("third letter") << "ap"
                                      << "apn";
        QTest::newRow("id") << "03"
                            << "034";
        QTest::newRow("deletion") << "apn"
                                  << "ap";
    }

    // One keystroke: the filter from the previous text to the next, then the tree repainted.
    void filterKeystroke()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        ConfigDocument document;
        QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kLumo, document).ok());
        // The pane takes the tree as its child.
        auto* treeWidget = new ParameterTree;
        TreePane pane(*treeWidget);
        ParameterTree& tree = *treeWidget;
        pane.resize(240, 700);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        tree.buildParameterTree(document.rootElement());
        pane.filter().setText(before);
        paint(tree);
        // Each round is one keystroke, alternating forward and back, so none is a no-op.
        bool forward = true;
        QBENCHMARK
        {
            pane.filter().setText(forward ? typed : before);
            paint(tree);
            forward = !forward;
        }
        QVERIFY(pane.filter().matchCount() >= 0);
    }

    // A comparison of two Lumo documents that differ everywhere: compare, fill the table, paint.
    void compareShown()
    {
        ConfigDocument here;
        ConfigDocument there;
        QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kLumo, here).ok());
        CopyReader::copyDocument(here, there);
        varyAll(there.rootElement());
        CompareDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QBENCHMARK
        {
            dialog.showResult(compareDocuments(here.rootElement(), there.rootElement()), QStringLiteral("bench"),
                              QStringLiteral("other"), QStringLiteral("take"));
            paint(dialog);
        }
        QCOMPARE(dialog.tableModel()->rowCount(), 720);
    }
};

QTEST_MAIN(BenchFilterCompare)
#include "bench_filter_compare.moc"
