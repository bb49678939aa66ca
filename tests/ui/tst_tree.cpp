/*
 * Drives the parameter tree inside a complete main window and checks what it builds from XML, how
 * it colours, labels and expands its rows, how it guards an edit in progress and how its two
 * optional columns behave. Each test creates its own TreeHarness, usually fills it with a
 * catalogue model or XML text, acts on it much as an operator would, and reads the outcome back
 * from the model, the view, the session or grabbed pixels. Answers to prompts have to be queued
 * before the action that asks. The settings file outlives a window, so it is removed around every
 * test.
 */
#include "settings/AppPaths.h"
#include "tst_tree_harness.h"
#include "ui/tree/TreeColumnChoice.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>

using namespace zr;
using namespace zr::test;

namespace {

const QString kName = QStringLiteral("param_name");

// The tree's shape as text: label[child,child].
QString dump(const ParameterTreeModel& model, const QModelIndex& parent = {})
{
    // The text is built depth first: a node G with the children a and b gives "G[a,b]", and an
    // unnamed node above p gives "[p]". A model without rows gives an empty string, but so would a
    // single childless node with an empty label, so a case that expects "" must not contain such a
    // node.
    QStringList parts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        QString part = model.data(index).toString();
        if (model.rowCount(index) > 0)
            part += QLatin1Char('[') + dump(model, index) + QLatin1Char(']');
        parts << part;
    }
    return parts.join(QLatin1Char(','));
}

// Looks for one pixel of exactly this colour; a blended edge pixel does not count. The mask drops
// the alpha byte, so 0xFF0000FF and 0x000000FF both match blue. QRect's right and bottom are the
// last pixels inside, hence the <=, and image.valid() skips the part of a row that lies outside
// the grabbed viewport. A rectangle wholly outside gives false, so a check that a colour is absent
// means something only for a row in view.
bool rowHasColour(const QImage& image, const QRect& rect, QRgb colour)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.valid(x, y) && (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
    return false;
}

// Opens the context menu of widget (the tree's viewport or its header) and ticks entry in it.
bool tickInContextMenu(QWidget* widget, QMenu* menu, QAction* entry)
{
    const QPoint at(5, 5);
    // The event carries the point both in the widget and on the screen. sendEvent() delivers it
    // before returning, so the handler has to open the menu without blocking: under QMenu::exec()
    // this call would not come back until the menu was closed, and the click below would come too
    // late.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000))
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    return QTest::qWaitFor([menu] { return !menu->isVisible(); }, 5000);
}

} // namespace

// Qt Test runs the private slots as tests, in declaration order. A slot ending in _data only fills
// the table for the slot of the same name without the suffix, which then runs once per row, with
// init() and cleanup() around each row.
class TestTree final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every window starts from the defined settings: a column turned on by one test stays out of the next.
    void init() { QFile::remove(AppPaths::settingsFilePath()); }
    void cleanup() { QFile::remove(AppPaths::settingsFilePath()); }

    void zr740TopLevelNodes()
    {
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR740);
        QStringList top;
        for (int row = 0; row < h.model()->rowCount(); ++row)
            top << h.model()->data(h.model()->index(row, 0)).toString();
        QCOMPARE(top, QStringList({"GPRS Settings", "Send parameters", "Accelerometr", "SMS", "IOS of ZR740"}));
        for (int row = 0; row < top.size(); ++row)
            QCOMPARE(h.tree->isExpanded(h.model()->index(row, 0)), top[row] != QLatin1String("SMS"));
        // The IO blocks sit one level down and stay expanded; their members are no nodes.
        const QModelIndex block = h.nodeAt({"IOS of ZR740", "diHigh1"});
        // An invalid index stands for the invisible root, and rowCount() on it would count the
        // top-level nodes, so a missing block has to fail here first.
        QVERIFY(block.isValid());
        QCOMPARE(h.model()->rowCount(block), 0);
        QCOMPARE(h.tree->selectedNode(), h.tree->firstTopLevelNode());
        QCOMPARE(h.session.editedNode(), h.tree->firstTopLevelNode());
        QCOMPARE(h.edit("EBParName")->text(), QStringLiteral("GPRS Settings"));
        QCOMPARE(h.find<QLabel>("lProfileName")->text(), QStringLiteral("Global"));
        QCOMPARE(h.session.documentName(), QStringLiteral("Default_ZR740"));
        QVERIFY(h.session.documentLoaded());
    }

    void nodeRules_data()
    {
        // Taken together the rows fix when an element becomes a node: an io_off of 0 or below does
        // it, while a missing, empty or positive io_off does not. Each shape is in the notation of
        // dump().
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("shape");
        QTest::newRow("attributes but no name give an empty label")
            << R"(<r><params io_off="-1" param_desc="d"><param io_off="0" param_name="p"/></params></r>)"
            << "[p]";
        // x, y and z get no node of their own, yet their children are not lost: a, b and c all end
        // up directly under G, in document order.
        QTest::newRow("no, empty and positive io_off attach children to the nearest node")
            << R"(<r><params param_name="G" io_off="-1"><x><param param_name="a" io_off="0"/></x>)"
               R"(<y io_off=""><param param_name="b" io_off="0"/></y>)"
               R"(<z io_off="3"><param param_name="c" io_off="0"/></z></params></r>)"
            << "G[a,b,c]";
        QTest::newRow("a root with io_off 0 becomes the one top-level node")
            << R"(<r io_off="0" param_name="R"><params param_name="G" io_off="-1"/></r>)"
            << "R[G]";
        // " -1" has to read as -1 and "$0" as hexadecimal 0; were either taken as no number, G or
        // a would be missing from the shape.
        QTest::newRow("hex and blank-led integers count as integers")
            << R"(<r><params param_name="G" io_off=" -1"><param param_name="a" io_off="$0"/></params></r>)"
            << "G[a]";
        QTest::newRow("no node at all") << R"(<r><param param_name="m" io_off="1"/></r>)"
                                        << "";
    }

    void nodeRules()
    {
        QFETCH(QString, xml);
        QFETCH(QString, shape);
        TreeHarness h;
        h.loadXml(xml);
        QVERIFY(h.session.documentLoaded());
        QCOMPARE(dump(*h.model()), shape);
        if (shape.isEmpty()) {
            // A document without nodes still counts as loaded; it leaves nothing to edit, so the
            // name field is off and the IO box hidden. isHidden() reads the widget's own state,
            // where !isVisible() would also be true merely because a parent is not shown.
            QCOMPARE(h.session.editedNode(), nullptr);
            QVERIFY(!h.edit("EBParName")->isEnabled());
            QVERIFY(h.find<QWidget>("GBIO")->isHidden());
        } else
            QCOMPARE(h.session.editedNode(), h.tree->firstTopLevelNode());
    }

    void profileStyles_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QColor>("colour");
        // The colour follows the depth, blue at the top, black one level down and grey two levels
        // down, while the caption follows the top-level ancestor: deep sits under P1 under
        // Profile1, so it is grey and reads "Profile 1".
        QTest::newRow("common top level") << QStringList{"Common"} << "Global" << QColor(0, 0, 255);
        QTest::newRow("first profile child") << QStringList{"Profile0", "P0"} << "Profile 0" << QColor(0, 0, 0);
        QTest::newRow("second profile grandchild")
            << QStringList{"Profile1", "P1", "deep"} << "Profile 1" << QColor(0x80, 0x80, 0x80);
        QTest::newRow("lower-case profile0 is the common part")
            << QStringList{"profile0", "low"} << "Global" << QColor(0, 0, 0);
    }

    void profileStyles()
    {
        QFETCH(QStringList, path);
        QFETCH(QString, caption);
        QFETCH(QColor, colour);
        TreeHarness h;
        h.loadXml(R"(<r><params param_name="Common" io_off="-1"/>)"
                  R"(<profile param_name="Profile0" io_off="-1"><params param_name="P0" io_off="-1"/></profile>)"
                  R"(<profile param_name="Profile1" io_off="-1"><params param_name="P1" io_off="-1">)"
                  R"(<param param_name="deep" io_off="0" param_num="0001"/></params></profile>)"
                  R"(<params param_name="profile0" io_off="-1"><params param_name="low" io_off="-1"/></params></r>)");
        const QModelIndex index = h.nodeAt(path);
        QVERIFY(index.isValid());
        QCOMPARE(h.model()->data(index, Qt::ForegroundRole).value<QColor>(), colour);
        h.click(index);
        QCOMPARE(h.tree->selectedNode(), h.model()->nodeData(index));
        QCOMPARE(h.find<QLabel>("lProfileName")->text(), caption);

        // What is painted: move the focus away so the row is drawn unselected, then look for the colour.
        // The window's small font leaves no glyph pixel fully covered; a larger one shows the exact colour.
        QFont large = h.tree->font();
        large.setPixelSize(16);
        h.tree->setFont(large);
        h.edit("EBParName")->setFocus();
        const QImage image = h.tree->viewport()->grab().toImage();
        QVERIFY(rowHasColour(image, h.tree->visualRect(index), colour.rgb()));
    }

    void selectedRowColours()
    {
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR740);
        h.window.activateWindow();
        h.tree->setFocus();
        // Activation is granted by the window system later, so the focus has to be waited for; the
        // checks below expect the colours of a focused selection.
        QTRY_VERIFY(h.tree->hasFocus());
        const QModelIndex top = h.tree->currentIndex();
        // A grab is a still picture, so a new one is taken after the click. The selected row is
        // yellow at the top level and white one level down; once the selection leaves the top row,
        // that row has to be blue again.
        QImage image = h.tree->viewport()->grab().toImage();
        QVERIFY(rowHasColour(image, h.tree->visualRect(top), qRgb(0xFF, 0xFF, 0x00)));
        const QModelIndex child = h.nodeAt({"GPRS Settings", "APN"});
        h.click(child);
        image = h.tree->viewport()->grab().toImage();
        QVERIFY(rowHasColour(image, h.tree->visualRect(child), qRgb(0xFF, 0xFF, 0xFF)));
        QVERIFY(!rowHasColour(image, h.tree->visualRect(top), qRgb(0xFF, 0xFF, 0x00)));
        QVERIFY(rowHasColour(image, h.tree->visualRect(top), qRgb(0x00, 0x00, 0xFF)));
    }

    // Hidden means hidden: without the focus no highlight anywhere on the selected row; with it,
    // the label only, not the indentation and branch before it.
    void selectionPaintedOnTheLabelOnly()
    {
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR740);
        const QModelIndex child = h.nodeAt({"GPRS Settings", "APN"});
        h.click(child);
        const QRgb highlight = QApplication::palette(h.tree).color(QPalette::Active, QPalette::Highlight).rgb();
        const QRect label = h.tree->visualRect(child);
        // The strip runs from the left edge of the viewport up to the pixel before the label: with
        // the label at x = 40 it covers 0 to 39. The row below spans the full viewport width, so
        // the check without focus also catches a highlight to the right of the label.
        const QRect before(0, label.top(), label.left(), label.height());
        const QRect row(0, label.top(), h.tree->viewport()->width(), label.height());

        h.window.activateWindow();
        h.tree->setFocus();
        QTRY_VERIFY(h.tree->hasFocus());
        QImage image = h.tree->viewport()->grab().toImage();
        QVERIFY(rowHasColour(image, label, highlight));
        QVERIFY(!rowHasColour(image, before, highlight));

        h.edit("EBParName")->setFocus();
        QTRY_VERIFY(!h.tree->hasFocus());
        image = h.tree->viewport()->grab().toImage();
        QVERIFY(!rowHasColour(image, row, highlight));
    }

    void expansionRules()
    {
        TreeHarness h;
        // A, B, C and D are nested to the fourth level, and D holds a leaf so that it has
        // something to expand. N sits on the second level, where B opens, so its collapsed state
        // can only come from noexpand; the value there is "0", so a zero does not switch the
        // attribute off.
        h.loadXml(R"(<r><params param_name="A" io_off="-1"><params param_name="B" io_off="-1">)"
                  R"(<params param_name="C" io_off="-1"><params param_name="D" io_off="-1">)"
                  R"(<param param_name="leaf" io_off="0"/></params></params></params>)"
                  R"(<params param_name="N" io_off="-1" noexpand="0"><param param_name="x" io_off="0"/></params>)"
                  R"(</params></r>)");
        QVERIFY(h.tree->isExpanded(h.nodeAt({"A"})));
        QVERIFY(h.tree->isExpanded(h.nodeAt({"A", "B"})));
        QVERIFY(h.tree->isExpanded(h.nodeAt({"A", "B", "C"})));
        QVERIFY(!h.tree->isExpanded(h.nodeAt({"A", "B", "C", "D"})));
        QVERIFY(!h.tree->isExpanded(h.nodeAt({"A", "N"})));
    }

    void ioLabelFollowsEnabledMember_data()
    {
        QTest::addColumn<bool>("throughEditor");
        QTest::newRow("value stored by a device read") << false;
        QTest::newRow("value applied in the editor") << true;
    }

    void ioLabelFollowsEnabledMember()
    {
        QFETCH(bool, throughEditor);
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR740);
        const QModelIndex block = h.nodeAt({"IOS of ZR740", "diHigh1"});
        const int nodes = h.model()->nodeCount();
        QCOMPARE(h.model()->data(block).toString(), QStringLiteral("diHigh1"));
        QVERIFY(!h.model()->labelBold(block));

        if (throughEditor) {
            h.click(block);
            // Picking the entry only starts an edit; the value reaches the document with Apply.
            // The other way writes member 0340 straight into the document and calls nothing on the
            // tree, yet the same label has to appear.
            TreeHarness::choose(h.list("CBIOEnabled"), 1);
            QVERIFY(h.session.editPending());
            QTest::mouseClick(h.button("BApplyChanges"), Qt::LeftButton);
        } else
            ConfigDocument::findParamElement(h.context.document().rootElement(), QStringLiteral("0340"))
                ->setAttribute(QStringLiteral("param_value"), QStringLiteral("1"));

        QCOMPARE(h.model()->nodeCount(), nodes);
        QCOMPARE(h.model()->data(block).toString(), QStringLiteral("diHigh1    Enabled"));
        QVERIFY(h.model()->labelBold(block));
    }

    // A top-level IO block keeps its plain label; the rule applies to deeper items only.
    void ioLabelOnlyBelowTheTopLevel()
    {
        TreeHarness h;
        // Both blocks hold an Enabled member with the value 1 and differ only in depth, so the
        // depth alone decides: Top keeps its name, Deep gets the suffix and the bold font. The
        // members have io_off 1 and so are no nodes themselves.
        h.loadXml(R"(<r><IO param_name="Top" io_off="-1"><param param_name="Enabled" io_off="1" )"
                  R"(param_num="0001" param_value="1"/></IO><params param_name="G" io_off="-1">)"
                  R"(<IO param_name="Deep" io_off="-1"><param param_name="Enabled" io_off="1" )"
                  R"(param_num="0002" param_value="1"/></IO></params></r>)");
        QCOMPARE(h.model()->data(h.nodeAt({"Top"})).toString(), QStringLiteral("Top"));
        QCOMPARE(h.model()->data(h.nodeAt({"G", "Deep"})).toString(), QStringLiteral("Deep    Enabled"));
        QVERIFY(h.model()->labelBold(h.nodeAt({"G", "Deep"})));
    }

    void unsavedEditPrompt_data()
    {
        // The answer travels as an int and is cast back to the enum when queued. storedValue is
        // what the document holds afterwards: the typed text after Yes, nothing after No or
        // Cancel.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("byKeyboard");
        QTest::addColumn<bool>("moves");
        QTest::addColumn<QString>("storedValue");
        using A = OperatorPrompts::Answer;
        QTest::newRow("yes applies, then moves") << int(A::Yes) << false << true << "apn.example";
        QTest::newRow("no discards, then moves") << int(A::No) << false << true << "";
        QTest::newRow("cancel stays with the edit") << int(A::Cancel) << false << false << "";
        QTest::newRow("cancel on a key press stays too") << int(A::Cancel) << true << false << "";
        QTest::newRow("yes on a key press") << int(A::Yes) << true << true << "apn.example";
    }

    void unsavedEditPrompt()
    {
        QFETCH(int, answer);
        QFETCH(bool, byKeyboard);
        QFETCH(bool, moves);
        QFETCH(QString, storedValue);
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR740);
        const QModelIndex apn = h.nodeAt({"GPRS Settings", "APN"});
        // Usname has to be the row right below APN: the keyboard rows reach it with a single Down
        // key.
        const QModelIndex next = h.nodeAt({"GPRS Settings", "Usname"});
        h.click(apn);
        // type() adds to what the field holds and does not clear it, so the stored value equals
        // the typed text only because APN starts out empty.
        TreeHarness::type(h.edit("EBParValue"), QStringLiteral("apn.example"));
        QVERIFY(h.session.editPending());

        // The prompt is answered while the click or key press is still being handled, so the
        // answer has to be in the list by then.
        h.prompts.answers << OperatorPrompts::Answer(answer);
        if (byKeyboard) {
            h.tree->setFocus();
            QTest::keyClick(h.tree, Qt::Key_Down);
        } else
            h.click(next);

        QCOMPARE(h.prompts.questions,
                 QStringList{QStringLiteral(
                     "Сохранить изменения?\n\rВНИМАНИЕ: сохранение в файл конфигурации не выполняется!!!")});
        ConfigElement* apnElement = h.model()->nodeData(apn)->element;
        QCOMPARE(apnElement->attribute(QStringLiteral("param_value")), storedValue);
        if (moves) {
            QCOMPARE(h.tree->currentIndex(), next);
            QCOMPARE(h.session.editedNode(), h.model()->nodeData(next));
            QVERIFY(!h.session.editPending());
            QCOMPARE(h.edit("EBParName")->text(), QStringLiteral("Usname"));
        } else {
            // The current index and the selection are separate states of the selection model;
            // after Cancel both have to be on APN, or the row drawn as selected would differ from
            // the one in the editor.
            QCOMPARE(h.tree->currentIndex(), apn);
            QCOMPARE(h.tree->selectionModel()->selectedIndexes(), QModelIndexList{apn});
            QCOMPARE(h.session.editedNode(), h.model()->nodeData(apn));
            QVERIFY(h.session.editPending());
            QCOMPARE(h.edit("EBParValue")->text(), QStringLiteral("apn.example"));
            QVERIFY(h.button("BApplyChanges")->isEnabled());
            // A second attempt asks again.
            h.click(next);
            QCOMPARE(h.prompts.questions.size(), 2);
            QCOMPARE(h.tree->currentIndex(), apn);
        }
    }

    // Yes while the value cannot be applied: the error is shown and the node stays, its value
    // waiting in the field to be mended or cancelled.
    void yesWithInvalidValueStays()
    {
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR740);
        const QModelIndex port = h.nodeAt({"GPRS Settings", "Server port"});
        const QModelIndex next = h.nodeAt({"GPRS Settings", "APN"});
        h.click(port);
        // 70000 is above 65535, the highest port number, so applying it is refused. Yes then ends
        // like Cancel, except for the warning: the document keeps no value and the text stays in
        // the field.
        TreeHarness::type(h.edit("EBParValue"), QStringLiteral("70000"));
        h.prompts.answers << OperatorPrompts::Answer::Yes;
        h.click(next);
        QCOMPARE(h.prompts.warnings, QStringList{QStringLiteral("Устанавливаемое значение не корректно")});
        QCOMPARE(h.tree->currentIndex(), port);
        QCOMPARE(h.model()->nodeData(port)->element->attribute(QStringLiteral("param_value")), QString());
        QVERIFY(h.session.editPending());
        QCOMPARE(h.edit("EBParValue")->text(), QStringLiteral("70000"));
    }

    void rebuildDropsPendingEditWithoutPrompt_data()
    {
        QTest::addColumn<bool>("byFile");
        QTest::newRow("another model") << false;
        QTest::newRow("a file") << true;
    }

    void rebuildDropsPendingEditWithoutPrompt()
    {
        QFETCH(bool, byFile);
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR740);
        h.click(h.nodeAt({"GPRS Settings", "APN"}));
        TreeHarness::type(h.edit("EBParValue"), QStringLiteral("x"));
        QVERIFY(h.session.editPending());
        if (byFile) {
            // Opening a file first asks about the unsaved work; discarded, the tree does not ask again.
            h.prompts.answers << OperatorPrompts::Answer::No;
            h.loadXml(R"(<zr330><params param_name="Settings" io_off="-1"/></zr330>)");
            QCOMPARE(h.prompts.questions.size(), 1);
        } else {
            // Another model asks about the unsaved work first too; discarded, the tree does not ask again.
            h.prompts.answers << OperatorPrompts::Answer::No;
            h.chooseModel(DeviceCatalogue::kZR330);
            QCOMPARE(h.prompts.questions.size(), 1);
        }
        QVERIFY(!h.session.editPending());
        QCOMPARE(h.model()->data(h.model()->index(0, 0)).toString(), QStringLiteral("Settings"));
        QCOMPARE(h.tree->selectedNode(), h.tree->firstTopLevelNode());
        QCOMPARE(h.session.editedNode(), h.tree->firstTopLevelNode());
        QCOMPARE(h.edit("EBParName")->text(), QStringLiteral("Settings"));
        QVERIFY(!h.button("BApplyChanges")->isEnabled());
    }

    // The id and value columns: off, the header and both columns are hidden; ticked in the tree's
    // context menu they show a parameter's id and value, an IO block's member ids and values and
    // nothing for a group; an applied value widens its column; unticked in the header's menu
    // the column goes again.
    void optionalColumns()
    {
        using M = ParameterTreeModel;
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR740);
        QHeaderView* header = h.tree->header();
        QVERIFY(h.tree->isHeaderHidden());
        QVERIFY(header->isSectionHidden(M::NumberColumn));
        QVERIFY(header->isSectionHidden(M::ValueColumn));

        auto* menu = h.find<QMenu>("PMTreeColumns");
        QAction* number = h.form->findChild<QAction*>(QStringLiteral("ATreeNumberColumn"));
        QAction* value = h.form->findChild<QAction*>(QStringLiteral("ATreeValueColumn"));
        QVERIFY(menu && number && value);
        QCOMPARE(number->text(), QStringLiteral("Номер"));
        QCOMPARE(value->text(), QStringLiteral("Значение"));
        QVERIFY(tickInContextMenu(h.tree->viewport(), menu, value));
        QVERIFY(tickInContextMenu(h.tree->viewport(), menu, number));
        QVERIFY(!h.tree->isHeaderHidden());
        QVERIFY(!header->isSectionHidden(M::NumberColumn));
        QVERIFY(!header->isSectionHidden(M::ValueColumn));
        QCOMPARE(h.model()->headerData(M::ValueColumn, Qt::Horizontal).toString(), QStringLiteral("Значение"));

        const QModelIndex group = h.nodeAt({"GPRS Settings"});
        const QModelIndex port = h.nodeAt({"GPRS Settings", "Server port"});
        const QModelIndex block = h.nodeAt({"IOS of ZR740", "diHigh1"});
        const auto cell = [&h](const QModelIndex& index, int column) {
            return h.model()->data(index.siblingAtColumn(column)).toString();
        };
        const ConfigElement& portElement = *h.model()->nodeData(port)->element;
        QCOMPARE(cell(port, M::NumberColumn), portElement.attribute(QStringLiteral("param_num")));
        QCOMPARE(cell(port, M::ValueColumn), portElement.attribute(QStringLiteral("param_value")));
        // The block's cells sum up its six members: the first and last id joined by an ellipsis,
        // and the six values separated by commas.
        QCOMPARE(cell(block, M::NumberColumn), QStringLiteral("0340…0345"));
        QCOMPARE(cell(block, M::ValueColumn), QStringLiteral("0, 0, 0, 0, 0, 10"));
        QCOMPARE(cell(group, M::NumberColumn), QString());
        QCOMPARE(cell(group, M::ValueColumn), QString());

        // A click on the value selects its row; with an edit pending, another row asks first and
        // the row's own cells do not.
        h.click(port.siblingAtColumn(M::ValueColumn));
        QCOMPARE(h.tree->selectedNode(), h.model()->nodeData(port));
        // The click landed in the value column, but the current index has to be the row's column
        // 0, where port points; the later checks on the row rely on that.
        QCOMPARE(h.tree->currentIndex(), port);
        const QString longValue = QStringLiteral("65000");
        TreeHarness::retype(h.edit("EBParValue"), longValue);
        QVERIFY(h.session.editPending());
        h.click(port.siblingAtColumn(M::NumberColumn));
        QVERIFY(h.prompts.questions.isEmpty());
        h.prompts.answers << OperatorPrompts::Answer::Cancel;
        h.click(block.siblingAtColumn(M::ValueColumn));
        QCOMPARE(h.prompts.questions.size(), 1);
        QCOMPARE(h.tree->currentIndex(), port);
        QCOMPARE(h.tree->selectionModel()->selectedIndexes(), QModelIndexList{port});

        // Applied, the value is in its cell, and the column is wide enough for it.
        QTest::mouseClick(h.button("BApplyChanges"), Qt::LeftButton);
        QCOMPARE(cell(port, M::ValueColumn), longValue);
        QVERIFY(h.tree->columnWidth(M::ValueColumn) >= h.tree->fontMetrics().horizontalAdvance(longValue));

        // Painted: the id and the value of an unselected row are drawn in its profile's colour.
        QFont large = h.tree->font();
        large.setPixelSize(16);
        h.tree->setFont(large);
        h.edit("EBParName")->setFocus();
        for (int column : {int(M::NumberColumn), int(M::ValueColumn)}) {
            // A cell scrolled out of the viewport is not in the grabbed image and the search would
            // find nothing, so each column is brought into view first. Black is expected because
            // the port is on the second level.
            h.tree->scrollTo(port.siblingAtColumn(column));
            const QImage image = h.tree->viewport()->grab().toImage();
            QVERIFY(rowHasColour(image, h.tree->visualRect(port.siblingAtColumn(column)), qRgb(0, 0, 0)));
        }

        QVERIFY(tickInContextMenu(header->viewport(), menu, number));
        QVERIFY(header->isSectionHidden(M::NumberColumn));
        QVERIFY(!h.tree->isHeaderHidden());
    }

    // The choice comes back with the next window; unticking the last column hides the header again.
    void optionalColumnsSurviveRestart()
    {
        using M = ParameterTreeModel;
        {
            // The inner block ends the first window before the file is read and the second window
            // is built, as a restart would.
            TreeHarness h;
            h.find<TreeColumnChoice>("TreeColumnChoice")->valueAction()->trigger();
        }
        QFile ini(AppPaths::settingsFilePath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray stored = ini.readAll();
        QVERIFY(stored.contains("TreeNumberColumn=0"));
        QVERIFY(stored.contains("TreeValueColumn=1"));
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR740);
        QVERIFY(!h.tree->isHeaderHidden());
        QVERIFY(h.tree->header()->isSectionHidden(M::NumberColumn));
        QVERIFY(!h.tree->header()->isSectionHidden(M::ValueColumn));
        QVERIFY(h.form->findChild<QAction*>(QStringLiteral("ATreeValueColumn"))->isChecked());
        h.find<TreeColumnChoice>("TreeColumnChoice")->valueAction()->trigger();
        QVERIFY(h.tree->isHeaderHidden());
        QVERIFY(h.tree->header()->isSectionHidden(M::ValueColumn));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because a Q_OBJECT class declared in a .cpp file has no header for moc to handle.
QTEST_MAIN(TestTree)
#include "tst_tree.moc"
