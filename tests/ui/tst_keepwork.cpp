/*
 * Drives a whole main window through a harness and checks the document, the model box and the
 * value field after a choice that could lose an edit. Each test first chooses a model, then types
 * into a parameter found by its number in the tree. Replies to prompts are queued before the
 * action that raises them, and the recorded questions are counted afterwards. The harness is the
 * only state the helpers share, and it is rebuilt for each run.
 */
#include "device/DeviceContext.h"
#include "document/ConfigDocument.h"
#include "support/WindowHarness.h"
#include "ui/mainwindow/DocumentSession.h"
#include "ui/tree/ParameterTree.h"
#include "ui/tree/ParameterTreeModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

using namespace zr;
using namespace zr::test;

// The window never throws the operator's work away: a model chosen in the list, or a node left
// with a value that cannot be applied, first asks or refuses.
class TestKeepWork final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row, so no row
    // sees the document or the questions of another.
    void init();
    void cleanup();
    void choosingAModelAsksFirst_data();
    void choosingAModelAsksFirst();
    void leavingANodeWithAnInvalidEditStays();

private:
    void chooseModel(int position);
    QModelIndex indexOf(const QString& id) const;
    void edit(const QString& id, const QString& text);
    QString value(const QString& id) const;
    std::unique_ptr<WindowHarness> m_h;
};

void TestKeepWork::init()
{
    m_h = std::make_unique<WindowHarness>();
    QVERIFY(m_h->show());
}

void TestKeepWork::cleanup()
{
    m_h.reset();
}

// Setting the index from code does not emit activated(), which Qt keeps for a choice by the user,
// so the signal is emitted by hand after the box has moved.
void TestKeepWork::chooseModel(int position)
{
    QComboBox* box = m_h->form->deviceTypeBox();
    box->setCurrentIndex(position);
    Q_EMIT box->activated(position);
}

QString TestKeepWork::value(const QString& id) const
{
    const ConfigElement* e = ConfigDocument::findParamElement(m_h->form->context().document().rootElement(), id);
    return e ? e->attribute(QStringLiteral("param_value")) : QStringLiteral("<none>");
}

// Walks the tree depth first with its own stack, starting at the invisible root. Children are
// fetched before rows are counted, since a lazily filled node would otherwise seem to have none.
// The first match wins; an unknown number gives an invalid index.
QModelIndex TestKeepWork::indexOf(const QString& id) const
{
    ParameterTreeModel& model = *m_h->form->treeView()->treeModel();
    QList<QModelIndex> stack{QModelIndex()};
    while (!stack.isEmpty()) {
        const QModelIndex parent = stack.takeLast();
        if (model.canFetchMore(parent))
            model.fetchMore(parent);
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            if (model.nodeData(index)->element->attribute(QStringLiteral("param_num")) == id)
                return index;
            stack << index;
        }
    }
    return {};
}

// Selects the parameter in the tree and types into its value field, as the operator does.
void TestKeepWork::edit(const QString& id, const QString& text)
{
    m_h->form->pageControl()->setCurrentIndex(2);
    ParameterTree* tree = m_h->form->treeView();
    // The page has just been switched, so the wait lets the tree appear. These macros leave by a
    // plain return, which is why the helper returns void.
    QTRY_VERIFY(tree->isVisible());
    const QModelIndex index = indexOf(id);
    QVERIFY(index.isValid());
    tree->setCurrentIndex(index);
    auto* field = m_h->form->findChild<QLineEdit*>("EBParValue");
    QVERIFY(field->isEnabled());
    // Selecting the old text makes the typed keys replace it instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, text);
}

void TestKeepWork::choosingAModelAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("cancel keeps the document and the box") << int(OperatorPrompts::Answer::Cancel) << false;
    QTest::newRow("discard takes the template") << int(OperatorPrompts::Answer::No) << true;
}

void TestKeepWork::choosingAModelAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    chooseModel(3);
    edit(QStringLiteral("0246"), QStringLiteral("21"));
    QTest::mouseClick(m_h->find<QAbstractButton>("BApplyChanges"), Qt::LeftButton);
    QVERIFY(m_h->form->context().documentModified());
    QCOMPARE(value(QStringLiteral("0246")), QStringLiteral("21"));

    // With Cancel queued, the box goes from 3 to 1 and must be back at 3 with "21" kept; with No
    // it stays at 1 and the modified mark is cleared.
    m_h->prompts->answers.enqueue(OperatorPrompts::Answer(answer));
    chooseModel(1);
    // The count covers the whole test, so the first choice and the apply must have asked nothing.
    QCOMPARE(m_h->prompts->questions.size(), 1);
    if (replaced) {
        QCOMPARE(m_h->form->deviceTypeBox()->currentIndex(), 1);
        QVERIFY(!m_h->form->context().documentModified());
        QVERIFY(value(QStringLiteral("0246")) != QStringLiteral("21"));
    } else {
        QCOMPARE(m_h->form->deviceTypeBox()->currentIndex(), 3);
        QCOMPARE(m_h->form->context().deviceType(), 3);
        QVERIFY(m_h->form->context().documentModified());
        QCOMPARE(value(QStringLiteral("0246")), QStringLiteral("21"));
    }
}

// "Save the changes?" answered Yes while the value cannot be applied: the change of node is
// refused as Cancel refuses it, and the value waits in the field to be mended.
void TestKeepWork::leavingANodeWithAnInvalidEditStays()
{
    chooseModel(3);
    edit(QStringLiteral("0246"), QStringLiteral("not a number at all"));
    QVERIFY(m_h->form->session().editPending());
    ParameterTree* tree = m_h->form->treeView();
    const QModelIndex edited = indexOf(QStringLiteral("0246"));
    m_h->prompts->answers.enqueue(OperatorPrompts::Answer::Yes);
    tree->setCurrentIndex(indexOf(QStringLiteral("0061")));
    // One question only: putting the selection back on the edited node must not ask a second time.
    QCOMPARE(m_h->prompts->questions.size(), 1);
    QCOMPARE(tree->currentIndex(), edited);
    QVERIFY(m_h->form->session().editPending());
    QCOMPARE(m_h->form->findChild<QLineEdit*>("EBParValue")->text(), QStringLiteral("not a number at all"));
}

QTEST_MAIN(TestKeepWork)
#include "tst_keepwork.moc"
