/*
 * Types into the tree's filter field, ticks "only changed" and resets values, starting from the
 * Lumo model, then checks which rows stay in view, where the focus goes and which values are
 * marked as differing from the template. init() builds a fresh window before every test row and
 * cleanup() destroys it, so the fixture's pointers are good only between the two. The helpers walk
 * the whole model and reduce the view to sets of parameter ids, which the tests compare; single
 * parameters are looked up by id either in the tree or in the document.
 */
#include "document/TemplateDefaults.h"
#include "tst_tree_harness.h"
#include "ui/tree/ParameterFilter.h"
#include "ui/tree/TreeFilterBar.h"
#include "ui/tree/TreePane.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QSet>
#include <QToolButton>
#include <functional>

using namespace zr;
using namespace zr::test;

namespace {

const QString kNum = QStringLiteral("param_num");
const QString kValue = QStringLiteral("param_value");

// Collects the nodes with an explicit stack, starting from the invisible root, which is not in the
// result. Rows are taken from last to first, so with top-level nodes A and B the list begins B, A
// and then continues with A's children: it is not the order on screen, and a test that needs the
// first row from the top has to walk the model itself.
QList<QModelIndex> allNodes(const ParameterTreeModel& model)
{
    QList<QModelIndex> result;
    QList<QModelIndex> stack{QModelIndex()};
    while (!stack.isEmpty()) {
        const QModelIndex parent = stack.takeLast();
        for (int row = model.rowCount(parent) - 1; row >= 0; --row) {
            const QModelIndex index = model.index(row, 0, parent);
            result << index;
            stack << index;
        }
    }
    return result;
}

// Shown to the operator: neither it nor an ancestor hidden, every ancestor expanded.
bool shown(const ParameterTree& tree, const QModelIndex& index)
{
    if (tree.isRowHidden(index.row(), index.parent()))
        return false;
    // A hidden or collapsed group takes its rows out of view without marking them, so the whole
    // chain of ancestors is checked. A row that is merely scrolled out of the viewport still
    // counts as shown.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        if (!tree.isExpanded(up) || tree.isRowHidden(up.row(), up.parent()))
            return false;
    return true;
}

// A group has neither a param_num nor the element name IO, so it is kept out of the sets and
// counts even while it is in view above a match.
bool isParameter(const ConfigElement& element)
{
    return element.hasAttribute(kNum) || element.name() == QLatin1String("IO");
}

// The ids (IO blocks: their base number) of the parameters in view.
QSet<QString> shownParameters(const TreeHarness& h)
{
    QSet<QString> ids;
    for (const QModelIndex& index : allNodes(*h.model())) {
        const ConfigElement& element = *h.model()->nodeData(index)->element;
        // An IO block without a param_num of its own goes under its param_value, for example
        // "0340". Its members have no rows, so a change in 0345 shows up as 0340.
        if (isParameter(element) && shown(*h.tree, index))
            ids << (element.hasAttribute(kNum) ? element.attribute(kNum) : element.attribute(kValue));
    }
    return ids;
}

// Nodes are told apart by address, so two of these sets can be compared only while the tree has
// not been rebuilt in between.
QSet<const NodeData*> expandedNodes(const TreeHarness& h)
{
    QSet<const NodeData*> nodes;
    for (const QModelIndex& index : allNodes(*h.model()))
        if (h.tree->isExpanded(index))
            nodes << h.model()->nodeData(index);
    return nodes;
}

// Searches the document and not the tree, so it also finds members of IO blocks, which have no
// row. Callers that use the result unchecked rely on the id being in the Lumo model.
ConfigElement* param(TreeHarness& h, const QString& id)
{
    return ConfigDocument::findParamElement(h.context.document().rootElement(), id);
}

} // namespace

class TestTreeFilter final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_h = std::make_unique<TreeHarness>();
        m_pane = m_h->window.treePane();
        m_h->chooseModel(DeviceCatalogue::kLumo);
        m_field = m_h->find<QLineEdit>("EFilter");
        QVERIFY(m_field);
    }
    void cleanup() { m_h.reset(); }

    void findsApnByNameAndId_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expectedId");
        QTest::addColumn<bool>("byClearButton"); // else by Esc
        QTest::newRow("name, other case") << "apn3"
                                          << "0063" << false;
        QTest::newRow("id") << "0063"
                            << "0063" << false;
        QTest::newRow("id, cleared by the field's button") << "0063"
                                                           << "0063" << true;
    }

    // The matches stay with their groups expanded, the rest is hidden, Esc or the field's clear
    // button brings the tree back.
    void findsApnByNameAndId()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expectedId);
        QFETCH(bool, byClearButton);
        const QSet<const NodeData*> before = expandedNodes(*m_h);
        m_h->window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_h->window));
        m_h->tree->setFocus();
        // The key goes to the tree, so the shortcut itself has to bring the focus to the field.
        // typeKeys() is used for the same reason: type() would set the focus and hide a shortcut
        // that does nothing.
        QTest::keySequence(m_h->tree, QKeySequence::Find);

        QTRY_VERIFY(m_field->hasFocus());
        TreeHarness::typeKeys(m_field, typed);

        const QSet<QString> ids = shownParameters(*m_h);
        QVERIFY2(ids.contains(expectedId), qPrintable(QStringList(ids.values()).join(',')));
        // Only what matches is in view; the Lumo template has several hundred parameters.
        for (const QString& id : ids) {
            const ConfigElement* e = param(*m_h, id);
            QVERIFY(e);
            // A match may lie in the name, id, description or value. For an IO block the id is the
            // base number, which param() resolves to a member; the text may have matched elsewhere
            // in the block, so a member of an IO element is accepted as it is.
            const bool matches = e->attribute(QStringLiteral("param_name")).contains(typed, Qt::CaseInsensitive) ||
                                 e->attribute(kNum).contains(typed, Qt::CaseInsensitive) ||
                                 e->attribute(QStringLiteral("param_desc")).contains(typed, Qt::CaseInsensitive) ||
                                 e->attribute(kValue).contains(typed, Qt::CaseInsensitive) ||
                                 e->parent()->name() == QLatin1String("IO");
            QVERIFY2(matches, qPrintable(id));
        }
        QVERIFY(!ids.contains(QStringLiteral("0246")));
        QCOMPARE(m_h->find<QLabel>("LFilterCount")->text(), QStringLiteral("Найдено: %1").arg(ids.size()));
        // "APN3" lives in a group marked noexpand: the filter opened it.
        const QModelIndex found = m_h->tree->indexOfNode(nodeOf(expectedId));
        QVERIFY(shown(*m_h->tree, found));

        if (byClearButton) {
            auto* clear = m_field->findChild<QAction*>(QStringLiteral("ClearAction"));
            QVERIFY(clear && clear->isVisible());
            QToolButton* button = nullptr;
            for (QToolButton* b : m_field->findChildren<QToolButton*>())
                if (b->defaultAction() == clear)
                    button = b;
            QVERIFY(button);
            QTRY_VERIFY(button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(!clear->isVisible());
        } else {
            QTest::keyClick(m_field, Qt::Key_Escape);
        }
        QVERIFY(m_field->text().isEmpty());
        QCOMPARE(m_h->find<QLabel>("LFilterCount")->text(), QString());
        // Both sets hold the same node objects, so equality means that every group the filter
        // opened is closed again, the noexpand one included.
        QCOMPARE(expandedNodes(*m_h), before);
        for (const QModelIndex& index : allNodes(*m_h->model()))
            QVERIFY(!m_h->tree->isRowHidden(index.row(), index.parent()));
    }

    // Selection, the editor and the unsaved-edit prompt work in the filtered view.
    void filteredViewKeepsTheTreeRules()
    {
        TreeHarness::typeKeys(m_field, QStringLiteral("APN"));
        const QModelIndex first = m_h->tree->indexOfNode(nodeOf(QStringLiteral("0061")));
        const QModelIndex second = m_h->tree->indexOfNode(nodeOf(QStringLiteral("0062")));
        m_h->click(first);
        QCOMPARE(m_h->edit("EBParNum")->text(), QStringLiteral("0061"));
        TreeHarness::type(m_h->edit("EBParValue"), QStringLiteral("internet"));
        m_h->prompts.answers << OperatorPrompts::Answer::Cancel;
        m_h->click(second);
        QCOMPARE(m_h->prompts.questions.size(), 1);
        QCOMPARE(m_h->tree->selectedNode(), nodeOf(QStringLiteral("0061")));
        // The typed filter does not follow the tree: a rebuild keeps it and applies it again.
        m_h->chooseModel(DeviceCatalogue::kLumo);
        QVERIFY(!shown(*m_h->tree, m_h->tree->indexOfNode(nodeOf(QStringLiteral("0246")))));
        QVERIFY(shown(*m_h->tree, m_h->tree->indexOfNode(nodeOf(QStringLiteral("0061")))));
    }

    void enterOrDownGoesToTheFirstMatch_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Down") << int(Qt::Key_Down);
    }

    // From the field to the first parameter found, selected and shown in the editor. The bar's
    // controls stay where they stood when the count of matches appears.
    void enterOrDownGoesToTheFirstMatch()
    {
        QFETCH(int, key);
        m_h->window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_h->window));
        auto* onlyChanged = m_h->find<QCheckBox>("CBOnlyChanged");
        // Positions are taken relative to the window, so a shift of the whole bar is noticed too
        // and not only one inside it.
        const QRect fieldBefore(m_field->mapTo(&m_h->window, QPoint()), m_field->size());
        const QPoint boxBefore = onlyChanged->mapTo(&m_h->window, QPoint());
        m_field->setFocus();
        TreeHarness::typeKeys(m_field, QStringLiteral("apn"));
        QVERIFY(m_h->find<QLabel>("LFilterCount")->isVisible());
        QCOMPARE(QRect(m_field->mapTo(&m_h->window, QPoint()), m_field->size()), fieldBefore);
        QCOMPARE(onlyChanged->mapTo(&m_h->window, QPoint()), boxBefore);

        // The first parameter in view, from the top.
        const ParameterTreeModel& model = *m_h->model();
        // Depth first with the node before its children gives the order on screen, which
        // allNodes() does not. The lambda is held in a std::function because it calls itself by
        // name.
        std::function<QModelIndex(const QModelIndex&)> firstUnder = [&](const QModelIndex& parent) {
            for (int row = 0; row < model.rowCount(parent); ++row) {
                const QModelIndex index = model.index(row, 0, parent);
                if (isParameter(*model.nodeData(index)->element) && shown(*m_h->tree, index))
                    return index;
                if (const QModelIndex below = firstUnder(index); below.isValid())
                    return below;
            }
            return QModelIndex();
        };
        const QModelIndex first = firstUnder(QModelIndex());
        QVERIFY(first.isValid());
        // Were this row current already, the checks below could pass without the key moving
        // anything in the tree.
        QVERIFY(m_h->tree->currentIndex() != first);
        QTest::keyClick(m_field, Qt::Key(key));
        QCOMPARE(m_h->tree->currentIndex(), first);
        QVERIFY(m_h->tree->selectionModel()->isSelected(first));
        QVERIFY(m_h->tree->hasFocus());
        QCOMPARE(m_h->session.editedNode(), m_h->model()->nodeData(first));
        // The filter stays as typed.
        QCOMPARE(m_field->text(), QStringLiteral("apn"));
    }

    // Values other than the template's are marked (italic, tooltip with the default), "only
    // changed" shows just them, and Reset to default + Apply removes the mark.
    void changedMarksAndOnlyChanged()
    {
        // These writes go straight to the elements and past the editor, so the pane is told
        // through documentValuesChanged() before the marks are read.
        param(*m_h, QStringLiteral("0912"))->setAttribute(kValue, QStringLiteral("5"));
        param(*m_h, QStringLiteral("0245"))->setAttribute(kValue, QStringLiteral("example.org"));
        param(*m_h, QStringLiteral("0345"))->setAttribute(kValue, QStringLiteral("99")); // an IO block's Average
        param(*m_h, QStringLiteral("0246"))->setAttribute(kValue, QStringLiteral("$1")); // same number as "1"
        m_pane->documentValuesChanged();
        const ParameterTreeModel& model = *m_h->model();
        QSet<QString> changed;
        for (const QModelIndex& index : allNodes(model))
            if (model.data(index, ParameterTreeModel::ChangedRole).toBool()) {
                const ConfigElement& e = *model.nodeData(index)->element;
                changed << (e.hasAttribute(kNum) ? e.attribute(kNum) : e.attribute(kValue));
                QVERIFY(model.data(index, Qt::FontRole).value<QFont>().italic());
            }
        // Four values were written but three ids are marked: "$1" is hexadecimal 1 and equals the
        // default 1, and the change in 0345 marks its block, listed under 0340.
        QCOMPARE(changed, QSet<QString>({"0912", "0245", "0340"}));
        const QModelIndex ring = m_h->tree->indexOfNode(nodeOf(QStringLiteral("0912")));
        QVERIFY(model.data(ring, Qt::ToolTipRole).toString().endsWith(QStringLiteral("По умолчанию: %1").arg("3")));
        // The colours stay the profile's.
        QCOMPARE(model.data(ring, Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));

        m_h->find<QCheckBox>("CBOnlyChanged")->click();
        QCOMPARE(shownParameters(*m_h), QSet<QString>({"0912", "0245", "0340"}));

        m_h->click(ring);
        auto* reset = m_h->button("BResetDefault");
        QVERIFY(reset->isEnabled());
        reset->click();
        QCOMPARE(m_h->edit("EBParValue")->text(), QStringLiteral("3"));
        QVERIFY(m_h->session.editPending());
        // Reset only fills the field: it shows 3 while the document still holds 5 until Apply
        // writes it. With the value back at the default, 0912 drops out of the filtered view at
        // once.
        QCOMPARE(param(*m_h, QStringLiteral("0912"))->attribute(kValue), QStringLiteral("5"));
        m_h->button("BApplyChanges")->click();
        QCOMPARE(param(*m_h, QStringLiteral("0912"))->attribute(kValue), QStringLiteral("3"));
        QVERIFY(!model.changedFromDefault(ring));
        QCOMPARE(shownParameters(*m_h), QSet<QString>({"0245", "0340"}));

        // An IO block's reset restores every member from the template.
        m_h->click(m_h->tree->indexOfNode(ioBlock(QStringLiteral("0340"))));
        m_h->button("BResetDefault")->click();
        QCOMPARE(m_h->edit("EBIOAverage")->text(), QStringLiteral("10"));
        m_h->button("BApplyChanges")->click();
        QCOMPARE(shownParameters(*m_h), QSet<QString>({"0245"}));
    }

    // Ids the template lacks, and files of no known model, carry no marks.
    void otherLayoutsAreNotMarked_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("id");
        // Each row breaks one condition: the first has the known root with an id the template
        // lacks, the second a known id, 0912, under an unknown root. The value 77 differs from
        // that id's default of 3, so a mark would appear if the root were not looked at.
        QTest::newRow("id not in the template") << "Lumo"
                                                << "0FF0";
        QTest::newRow("root of no model") << "Other"
                                          << "0912";
    }

    void otherLayoutsAreNotMarked()
    {
        QFETCH(QString, root);
        QFETCH(QString, id);
        m_h->loadXml(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<%1>\r\n\t<params "
                                    "param_name=\"G\" io_off=\"-1\">\r\n\t\t<param param_name=\"P\" io_off=\"0\" "
                                    "param_num=\"%2\" param_type=\"byte\" param_min=\"0\" param_max=\"255\" "
                                    "param_value=\"77\"/>\r\n\t</params>\r\n</%1>\r\n")
                         .arg(root, id),
                     QStringLiteral("other.cflumo"));
        const QModelIndex node = m_h->tree->indexOfNode(nodeOf(id));
        QVERIFY(node.isValid());
        QVERIFY(!m_h->model()->changedFromDefault(node));
        m_h->click(node);
        QVERIFY(!m_h->button("BResetDefault")->isEnabled());
    }

private:
    // Returns null when no node has this id; members of IO blocks are not found, since they have
    // no node. The result belongs to the tree and is to be looked up again after another document
    // is loaded.
    const NodeData* nodeOf(const QString& id) const
    {
        for (const QModelIndex& index : allNodes(*m_h->model()))
            if (m_h->model()->nodeData(index)->element->attribute(kNum).compare(id, Qt::CaseInsensitive) == 0)
                return m_h->model()->nodeData(index);
        return nullptr;
    }
    const NodeData* ioBlock(const QString& base) const
    {
        for (const QModelIndex& index : allNodes(*m_h->model())) {
            const ConfigElement& e = *m_h->model()->nodeData(index)->element;
            if (e.name() == QLatin1String("IO") && e.attribute(kValue) == base)
                return m_h->model()->nodeData(index);
        }
        return nullptr;
    }

    // Owns the window. The two pointers below lead into it, so they dangle from cleanup() until
    // init() sets them again.
    std::unique_ptr<TreeHarness> m_h;
    TreePane* m_pane = nullptr;
    QLineEdit* m_field = nullptr;
};

QTEST_MAIN(TestTreeFilter)
#include "tst_treefilter.moc"
