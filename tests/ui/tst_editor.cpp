/*
 * Tests the parameter editor: how a node's attributes fill its fields, which input is refused, and
 * what Apply writes back. A test loads a model's template or a small XML text, selects a node,
 * types as an operator would, and then compares the element's attributes with the pending mark,
 * the modified mark and the recorded warnings. Typing sets the pending mark and Apply reads the
 * fields, so a test must first touch a field for Apply to have work to do. Further tests cover IO
 * blocks, whose members are rewritten together, and descriptions, whose stored bytes change only
 * when the operator edits them.
 */
#include "tst_tree_harness.h"

#include <QGroupBox>
#include <QLabel>
#include <algorithm>

using namespace zr;
using namespace zr::test;

namespace {

// The one message for input refused on Apply, be it a value, a number or an IO member. The reasons
// shown under the field while typing are different texts.
const QString kInvalid = QStringLiteral("Устанавливаемое значение не корректно");
const QString kValue = QStringLiteral("param_value");

// Gives one line per child, its attributes as name=value in stored order. Comparing these lines
// therefore checks the order of members and attributes along with their values.
QStringList attributeLines(const ConfigElement& element)
{
    QStringList lines;
    // The lambda collects plain pointers from the owning ones. The list lives as long as the loop
    // does, and the elements stay owned by their parent.
    for (const ConfigElement* child : [&] {
             QList<const ConfigElement*> list;
             for (const auto& c : element.children())
                 list << c.get();
             return list;
         }()) {
        QStringList pairs;
        for (const XmlAttribute& attribute : child->attributes())
            pairs << attribute.name + QLatin1Char('=') + attribute.value;
        lines << pairs.join(QLatin1Char(' '));
    }
    return lines;
}

// A document with a single IO block "Blk". Its param_value "0a0c" is the base number: a member
// with offset n is numbered base + n - 1 in hexadecimal, so offset 1 has 0A0C and offset 6 has
// 0A11. An empty argument gives a block without members.
QString ioBlock(const QString& members)
{
    return QStringLiteral(R"(<r><IOS param_name="IOS" io_off="-1" param_value="">)"
                          R"(<IO param_name="Blk" IOId="1" param_desc="d" io_off="-1" param_value="0a0c">%1</IO>)"
                          R"(</IOS></r>)")
        .arg(members);
}

// The first arg() fills %1, and the second fills %2 to %4 in one pass, so a per cent sign in one
// of those texts would not be taken for a placeholder. %2 occurs twice, which makes the
// description equal to the name.
QString member(int offset, const QString& name, const QString& number, const QString& value)
{
    return QStringLiteral(R"(<param param_name="%2" io_off="%1" param_num="%3" param_desc="%2" )"
                          R"(param_type="shortint" param_min="0" param_max="65535" param_value="%4"/>)")
        .arg(offset)
        .arg(name, number, value);
}

} // namespace

// Each test builds its own harness, so marks and warnings start afresh. This is why a warning list
// can be compared as a whole.
class TestEditor final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Checks captions by position as well as by text, so that a caption placed beside the wrong
    // field is noticed.
    void fieldsCarryTheirCaptions()
    {
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR330);
        h.click({"Settings", "Sim PIN"});
        const std::pair<const char*, QString> captions[] = {
            {"EBParNum", QStringLiteral("Номер:")},
            {"EBParName", QStringLiteral("Имя:")},
            {"MParDesc", QStringLiteral("Описание:")},
            {"EBParValue", QStringLiteral("Значение:")},
        };
        for (const auto& [field, caption] : captions) {
            QWidget* widget = h.editor->findChild<QWidget*>(QLatin1String(field));
            QVERIFY(widget);
            const QList<QLabel*> labels = h.editor->findChildren<QLabel*>();
            // The text alone is not enough: a hidden label with the same words must not count as
            // the caption.
            const auto it = std::find_if(labels.begin(), labels.end(), [&](const QLabel* label) {
                return label->text() == caption && label->isVisible();
            });
            QVERIFY2(it != labels.end(), qPrintable(QStringLiteral("no caption %1 for %2").arg(caption, field)));
            // The caption stands on the field's line, to its left.
            const QRect fieldRect(widget->mapTo(h.editor, QPoint(0, 0)), widget->size());
            // Both rectangles are mapped to the editor, because the label and the field may have
            // different parents and their own coordinates could not be compared.
            const QRect labelRect((*it)->mapTo(h.editor, QPoint(0, 0)), (*it)->size());
            // Strictly to the left, and overlapping in height by at least one pixel row; the tops
            // need not be level.
            QVERIFY2(labelRect.right() < fieldRect.left() && labelRect.bottom() >= fieldRect.top() &&
                         labelRect.top() <= fieldRect.bottom(),
                     qPrintable(QString::fromLatin1(field)));
        }
    }

    // The text limit counts bytes, not letters. A Cyrillic letter takes two, so 127 of them make
    // 254 and pass, while 128 make 256 and exceed 255. The number rows surround the range 0 to 255
    // and the accepted ways of writing it.
    void valueChecks_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        const QStringList pin{"Settings", "Sim PIN"};
        const QStringList count{"Settings", "Try get result count"};
        const int zr330 = DeviceCatalogue::kZR330;
        QTest::newRow("255 Latin letters") << zr330 << pin << QString(255, QLatin1Char('a')) << true;
        QTest::newRow("256 Latin letters") << zr330 << pin << QString(256, QLatin1Char('a')) << false;
        QTest::newRow("127 Cyrillic letters") << zr330 << pin << QString(127, QChar(0x0416)) << true;
        QTest::newRow("128 Cyrillic letters") << zr330 << pin << QString(128, QChar(0x0416)) << false;
        QTest::newRow("a semicolon would end the device command") << zr330 << pin << "1234;setparam 0512" << false;
        QTest::newRow("byte 10") << zr330 << count << "10" << true;
        QTest::newRow("byte 256") << zr330 << count << "256" << false;
        QTest::newRow("byte -1") << zr330 << count << "-1" << false;
        QTest::newRow("byte empty") << zr330 << count << "" << false;
        QTest::newRow("byte 1.5") << zr330 << count << "1.5" << false;
        QTest::newRow("byte 10a") << zr330 << count << "10a" << false;
        // A leading $ means hexadecimal, so this is 255, the top of the range. The text is stored
        // as typed and not turned into decimal, unlike the fields of an IO block.
        QTest::newRow("byte $FF stays as typed") << zr330 << count << "$FF" << true;
        QTest::newRow("byte with a leading blank") << zr330 << count << " 10" << true;
    }

    // Runs one entry through Apply. Accepted text must be stored letter for letter and clear the
    // pending mark; refused text must leave the element alone and stay in the editor to be mended.
    void valueChecks()
    {
        QFETCH(int, model);
        QFETCH(QStringList, path);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        TreeHarness h;
        h.chooseModel(model);
        h.click(path);
        ConfigElement* element = h.selectedElement();
        // Taken before typing, since a refused value must leave exactly this behind.
        const QString before = element->attribute(kValue);
        QLineEdit* value = h.edit("EBParValue");
        QVERIFY(value->isVisible());
        TreeHarness::retype(value, typed);
        // Clearing an empty field by Delete alone changes nothing; make sure the edit is marked.
        if (!h.session.editPending()) {
            TreeHarness::type(value, QStringLiteral("x"));
            QTest::keyClick(value, Qt::Key_Backspace);
        }
        // Without a pending edit Apply would be disabled and the click would test nothing.
        QVERIFY(h.session.editPending());
        QTest::mouseClick(h.button("BApplyChanges"), Qt::LeftButton);
        if (accepted) {
            QVERIFY(h.prompts.warnings.isEmpty());
            QCOMPARE(element->attribute(kValue), typed);
            QVERIFY(!h.session.editPending());
            QVERIFY(h.context.documentModified());
            // With nothing left to apply the button goes grey again.
            QVERIFY(!h.button("BApplyChanges")->isEnabled());
        } else {
            QCOMPARE(h.prompts.warnings, QStringList{kInvalid});
            QCOMPARE(element->attribute(kValue), before);
            QVERIFY(h.session.editPending());
            QVERIFY(h.button("BApplyChanges")->isEnabled());
            // After a refusal both ways out stay open: mend the text and apply again, or cancel.
            QVERIFY(h.button("BCancelChanges")->isEnabled());
            QVERIFY(!h.context.documentModified());
        }
        QVERIFY(h.titleUpdates > 0);
    }

    void lineBreaksInValueAreRefused()
    {
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR330);
        h.click({"Settings", "Sim PIN"});
        QLineEdit* value = h.edit("EBParValue");
        // Set from code, because a line break cannot be typed into a single-line field. Setting it
        // does not mark the edit, so a typed character follows.
        value->setText(QStringLiteral("12\r\n34"));
        TreeHarness::type(value, QStringLiteral("5"));
        QTest::mouseClick(h.button("BApplyChanges"), Qt::LeftButton);
        // The case can be tested only if the widget kept the breaks; otherwise the value applied
        // was an ordinary one and the test is skipped.
        if (!value->text().contains(QLatin1Char('\n')) && !value->text().contains(QLatin1Char('\r')))
            QSKIP("the line edit dropped the line break itself");
        QCOMPARE(h.prompts.warnings, QStringList{kInvalid});
        QCOMPARE(h.selectedElement()->attribute(kValue), QString());
    }

    // Filling fields from code must not look like an edit, or selecting a node would at once make
    // it pending. Only changes made the way an operator makes them count.
    void onlyTheOperatorMarksTheEditor()
    {
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR740);
        h.click({"IOS of ZR740", "diHigh1"});
        QVERIFY(!h.session.editPending());
        h.edit("EBIOHigh")->setText(QStringLiteral("7"));
        h.find<QPlainTextEdit>("MParDesc")->setPlainText(QStringLiteral("by program"));
        h.list("CBIOEvent")->setCurrentIndex(3);
        QVERIFY(!h.session.editPending());
        QVERIFY(!h.button("BApplyChanges")->isEnabled());

        // choose() acts as a choice by the operator, in contrast to setCurrentIndex() above, so
        // this one does mark the edit.
        TreeHarness::choose(h.list("CBIOPriority"), 1);
        QVERIFY(h.session.editPending());
        QVERIFY(h.button("BApplyChanges")->isEnabled());
        QVERIFY(h.button("BCancelChanges")->isEnabled());

        // Cancel reloads every field from the document.
        QTest::mouseClick(h.button("BCancelChanges"), Qt::LeftButton);
        QVERIFY(!h.session.editPending());
        // The 7 was set from code and never marked, yet Cancel takes it back too, because it
        // reloads the fields and does not undo single changes.
        QCOMPARE(h.edit("EBIOHigh")->text(), QStringLiteral("0"));
        QCOMPARE(h.list("CBIOPriority")->currentIndex(), 0);
        QCOMPARE(h.list("CBIOEvent")->currentIndex(), 0);
        QVERIFY(!h.button("BApplyChanges")->isEnabled());

        TreeHarness::type(h.find<QPlainTextEdit>("MParDesc"), QStringLiteral("z"));
        QVERIFY(h.session.editPending());
        // Enter does not apply.
        TreeHarness::type(h.edit("EBParName"), QStringLiteral("q"));
        // Enter applies in the value field alone; in the name field it must leave the edit
        // pending.
        QTest::keyClick(h.edit("EBParName"), Qt::Key_Return);
        QVERIFY(h.session.editPending());
    }

    // Three kinds of node: a parameter with its own number, a group without one, and an IO block,
    // which shows its base number but does not let it be edited.
    void numberFields_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<bool>("numberEditable");
        QTest::addColumn<QString>("numberText");
        QTest::addColumn<bool>("valueShown");
        QTest::addColumn<bool>("ioShown");
        QTest::newRow("plain parameter") << QStringList{"GPRS Settings", "APN"} << true << "0242" << true << false;
        QTest::newRow("group") << QStringList{"GPRS Settings"} << false << "" << false << false;
        QTest::newRow("IO block shows its base")
            << QStringList{"IOS of ZR740", "GSMCSQ"} << false << "0470" << false << true;
    }

    // Selects an IO block first, so that fields and the group box it left visible must really be
    // switched over by the next selection.
    void numberFields()
    {
        QFETCH(QStringList, path);
        QFETCH(bool, numberEditable);
        QFETCH(QString, numberText);
        QFETCH(bool, valueShown);
        QFETCH(bool, ioShown);
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR740);
        h.click(h.nodeAt({"IOS of ZR740", "diHigh1"}));
        h.click(path);
        QCOMPARE(h.edit("EBParNum")->isEnabled(), numberEditable);
        QCOMPARE(h.edit("EBParNum")->text(), numberText);
        QCOMPARE(h.edit("EBParValue")->isVisible(), valueShown);
        QCOMPARE(h.find<QLabel>("LParValue")->isVisible(), valueShown);
        QCOMPARE(h.find<QGroupBox>("GBIO")->isVisible(), ioShown);
        if (numberEditable) {
            // A number that would end the device command is refused like a bad value.
            TreeHarness::retype(h.edit("EBParNum"), QStringLiteral("0242;cpureset"));
            QTest::mouseClick(h.button("BApplyChanges"), Qt::LeftButton);
            QCOMPARE(h.prompts.warnings, QStringList{kInvalid});
            // The refused number must not reach the element, not even its part before the
            // semicolon.
            QCOMPARE(h.selectedElement()->attribute(QStringLiteral("param_num")), numberText);
            // Lower-case hexadecimal digits are accepted and stored in upper case: 0a18 becomes
            // 0A18.
            TreeHarness::retype(h.edit("EBParNum"), QStringLiteral("0a18"));
            QTest::mouseClick(h.button("BApplyChanges"), Qt::LeftButton);
            QCOMPARE(h.selectedElement()->attribute(QStringLiteral("param_num")), QStringLiteral("0A18"));
        }
    }

    // Applying a new name changes the attribute, while the tree keeps the label it was built with.
    // Code that finds a node by its label therefore still has to use the old one.
    void editingTheNameKeepsTheOldLabel()
    {
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR740);
        const QModelIndex apn = h.nodeAt({"GPRS Settings", "APN"});
        h.click(apn);
        TreeHarness::retype(h.edit("EBParName"), QStringLiteral("Access point"));
        QTest::mouseClick(h.button("BApplyChanges"), Qt::LeftButton);
        QCOMPARE(h.selectedElement()->attribute(QStringLiteral("param_name")), QStringLiteral("Access point"));
        QCOMPARE(h.model()->data(apn).toString(), QStringLiteral("APN"));
    }

    // Applying an IO block writes all six members out in full, including those the operator did
    // not touch.
    void ioBlockRewrite()
    {
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kLumo);
        const QModelIndex block = h.nodeAt({"Profile0", "IOS of ZR740", "dILow1"});
        QVERIFY(block.isValid());
        h.click(block);
        // The caption carries the number of the High member: its offset is 3 and the block starts
        // at 0340, which gives 0342.
        QCOMPARE(h.find<QLabel>("lHigh")->text(), QStringLiteral(" (0342) "));
        // Hexadecimal input is converted here: $1F is stored as 31.
        TreeHarness::retype(h.edit("EBIOHigh"), QStringLiteral("$1F"));
        TreeHarness::choose(h.list("CBIOEvent"), 8);
        QTest::mouseClick(h.button("BApplyChanges"), Qt::LeftButton);
        QVERIFY(h.prompts.warnings.isEmpty());
        // Offsets run from 1 to 6 and numbers from 0340 to 0345. Only High and Event differ from
        // what the block is expected to hold without the edit.
        const QStringList expected{
            "param_name=Enabled io_off=1 param_num=0340 param_desc=Enabled param_type=boolean param_min=0 "
            "param_max=1 param_value=0",
            "param_name=Priority io_off=2 param_num=0341 param_desc=Priority param_type=shortint param_min=0 "
            "param_max=65535 param_value=0",
            "param_name=High io_off=3 param_num=0342 param_desc=High param_type=shortint param_min=0 "
            "param_max=65535 param_value=31",
            "param_name=Low io_off=4 param_num=0343 param_desc=Low param_type=shortint param_min=0 "
            "param_max=65535 param_value=0",
            "param_name=Event io_off=5 param_num=0344 param_desc=Event param_type=shortint param_min=0 "
            "param_max=65535 param_value=8",
            "param_name=Average io_off=6 param_num=0345 param_desc=Average param_type=shortint param_min=0 "
            "param_max=65535 param_value=10",
        };
        QCOMPARE(attributeLines(*h.selectedElement()), expected);
        QVERIFY(h.context.documentModified());
        QVERIFY(!h.session.editPending());
    }

    // Leaves out or alters one member per row. A missing Priority is created, while a missing High
    // or Average makes Apply fail and leaves the five members there are.
    void ioBlockMembers_data()
    {
        QTest::addColumn<QString>("members");
        QTest::addColumn<bool>("applies");
        QTest::addColumn<int>("memberCount");
        QTest::addColumn<QString>("lastMember");
        const QString enabled = member(1, "Enabled", "0A0C", "1");
        const QString priority = member(2, "Priority", "0A0D", "1");
        const QString high = member(3, "High", "0A0E", "5");
        const QString low = member(4, "Low", "0a0f", "2");
        const QString event = member(5, "Event", "0A10", "4");
        const QString average = member(6, "Average", "0A11", "10");
        // The new member goes to the end, behind Average, and not to its place by offset. Its
        // number still follows from the offset: 0A0C + 2 - 1 = 0A0D.
        QTest::newRow("missing Priority is created at the end")
            << enabled + high + low + event + average << true << 6
            << "param_name=Priority io_off=2 param_num=0A0D param_desc=Priority param_type=shortint param_min=0 "
               "param_max=65535 param_value=0";
        QTest::newRow("missing High fails") << enabled + priority + low + event + average << false << 5 << "";
        QTest::newRow("missing Average fails") << enabled + priority + high + low + event << false << 5 << "";
        // The list has no entry for 9, so nothing is selected in it. Apply must then leave the
        // stored value alone and not write the index -1.
        QTest::newRow("event outside the list keeps its value")
            << enabled + priority + high + low + member(5, "Event", "0A10", "9") + average << true << 6
            << "param_name=Average io_off=6 param_num=0A11 param_desc=Average param_type=shortint param_min=0 "
               "param_max=65535 param_value=10";
    }

    // Selects the block "Other" first and then "Blk", since what the fields show for a missing
    // member depends on the block shown before.
    void ioBlockMembers()
    {
        QFETCH(QString, members);
        QFETCH(bool, applies);
        QFETCH(int, memberCount);
        QFETCH(QString, lastMember);
        TreeHarness h;
        // What a previous block showed stays in a field whose member is missing.
        h.loadXml(ioBlock(members).replace(QStringLiteral("</IOS>"),
                                           QStringLiteral(R"(<IO param_name="Other" io_off="-1" param_value="0100">)") +
                                               member(3, "High", "0102", "77") + member(6, "Average", "0105", "88") +
                                               QStringLiteral("</IO></IOS>")));
        // Leaves 77 in High and 88 in Average. "Blk" overwrites them where it has the members
        // itself.
        h.click({"IOS", "Other"});
        h.click({"IOS", "Blk"});
        ConfigElement* block = h.selectedElement();
        // The 77 still showing is a leftover of "Other", so a full field does not mean that the
        // member exists. Apply has to look at the members, as the failing row for High shows.
        if (!members.contains(QLatin1String("\"High\"")))
            QCOMPARE(h.edit("EBIOHigh")->text(), QStringLiteral("77"));
        if (members.contains(QLatin1String("value=\"9\"")))
            QCOMPARE(h.list("CBIOEvent")->currentIndex(), -1);
        // The X goes behind the "Blk" already there and marks the edit, so that Apply has
        // something to do.
        TreeHarness::type(h.edit("EBParName"), QStringLiteral("X"));
        QTest::mouseClick(h.button("BApplyChanges"), Qt::LeftButton);
        QCOMPARE(block->childCount(), memberCount);
        // The common part is stored before the members are checked.
        QCOMPARE(block->attribute(QStringLiteral("param_name")), QStringLiteral("BlkX"));
        if (applies) {
            QVERIFY(h.prompts.warnings.isEmpty());
            QCOMPARE(attributeLines(*block).last(), lastMember);
            QVERIFY(!h.session.editPending());
            if (members.contains(QLatin1String("value=\"9\"")))
                QCOMPARE(block->child(4)->attribute(kValue), QStringLiteral("9"));
        } else {
            // Even though the name has been stored, the edit stays pending, because the block as a
            // whole was not applied.
            QCOMPARE(h.prompts.warnings, QStringList{kInvalid});
            QVERIFY(h.session.editPending());
            QVERIFY(h.button("BApplyChanges")->isEnabled());
        }
    }

    // Apply on an IO block is not all or nothing: the name is stored first, and then the value
    // 70000, above the maximum of 65535, is refused.
    void invalidIoValueKeepsTheEditedName()
    {
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR740);
        h.click({"IOS of ZR740", "PSV"});
        ConfigElement* block = h.selectedElement();
        TreeHarness::retype(h.edit("EBParName"), QStringLiteral("Supply"));
        TreeHarness::retype(h.edit("EBIOLow"), QStringLiteral("70000"));
        QTest::mouseClick(h.button("BApplyChanges"), Qt::LeftButton);
        QCOMPARE(h.prompts.warnings, QStringList{kInvalid});
        QCOMPARE(block->attribute(QStringLiteral("param_name")), QStringLiteral("Supply"));
        // Child 3 counts from 0 over Enabled, Priority, High and Low, so this is Low, still
        // holding its old value.
        QCOMPARE(block->child(3)->attribute(kValue), QStringLiteral("0"));
        QVERIFY(h.session.editPending());
    }

    void descriptionLineBreaks_data()
    {
        // stored: as written in the file (character references for the control characters).
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("applied");
        // Three forms of one text: two line feeds in the file are shown as one break, and an
        // edited description is stored with CR LF.
        QTest::newRow("double line feed is one line break") << "a&#10;&#10;b"
                                                            << "a\nb"
                                                            << "a\r\nb";
        QTest::newRow("blanks and controls at the ends go") << " &#9;text&#13;&#10; "
                                                            << "text"
                                                            << "text";
        QTest::newRow("backslash-r as text stays") << "x\\r y"
                                                   << "x\\r y"
                                                   << "x\\r y";
    }

    // Covers a description that was touched. Such text is read back from the field, so the
    // trimming and the CR LF form end up in the document; the untouched case follows in the next
    // test.
    void descriptionLineBreaks()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, applied);
        TreeHarness h;
        h.loadXml(QStringLiteral(R"(<r><params param_name="G" io_off="-1" param_desc="%1"/></r>)").arg(stored));
        // Nothing was clicked: after loading, the first top-level node is already selected and
        // fills the editor.
        QCOMPARE(h.find<QPlainTextEdit>("MParDesc")->toPlainText(), shown);
        // The operator edits the description (and takes the edit back), so it is stored from the field.
        auto* description = h.find<QPlainTextEdit>("MParDesc");
        // With the cursor at the end, the typed z and the Backspace cancel out. The text is as
        // before, but the field counts as edited.
        description->moveCursor(QTextCursor::End);
        TreeHarness::type(description, QStringLiteral("z"));
        QTest::keyClick(description, Qt::Key_Backspace);
        // A lasting change in another field, so that there is something to apply whatever became
        // of the edit taken back.
        TreeHarness::type(h.edit("EBParName"), QStringLiteral("2"));
        QTest::mouseClick(h.button("BApplyChanges"), Qt::LeftButton);
        QCOMPARE(h.selectedElement()->attribute(QStringLiteral("param_desc")), applied);
    }

    // The control characters are written as references, because an XML parser turns literal line
    // ends and tabs in an attribute into blanks. "attribute" is the text after parsing.
    void untouchedDescriptionKeepsItsBytes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("attribute");
        QTest::newRow("lone CR") << "a&#13;b"
                                 << "a\rb";
        QTest::newRow("lone LF") << "a&#10;b"
                                 << "a\nb";
        QTest::newRow("double line feed") << "a&#10;&#10;b"
                                          << "a\n\nb";
        QTest::newRow("blanks at the ends") << " text&#9;"
                                            << " text\t";
    }

    // Only the value changes: the description goes back exactly as it came.
    void untouchedDescriptionKeepsItsBytes()
    {
        QFETCH(QString, stored);
        QFETCH(QString, attribute);
        TreeHarness h;
        h.loadXml(QStringLiteral(R"(<r><params param_name="G" io_off="-1">)"
                                 R"(<param param_name="P" io_off="0" param_num="0001" param_desc="%1"/></params></r>)")
                      .arg(stored));
        h.click({"G", "P"});
        QCOMPARE(h.selectedElement()->attribute(QStringLiteral("param_desc")), attribute);
        // Only the value field is touched. Reading the description back from its field would
        // already change it: the two line feeds would come back as one CR LF.
        TreeHarness::type(h.edit("EBParValue"), QStringLiteral("5"));
        QTest::mouseClick(h.button("BApplyChanges"), Qt::LeftButton);
        QCOMPARE(h.selectedElement()->attribute(QStringLiteral("param_value")), QStringLiteral("5"));
        QCOMPARE(h.selectedElement()->attribute(QStringLiteral("param_desc")), attribute);
    }

    // The hint names the type, the range and the default. For text the range is given in bytes, in
    // line with the check on Apply, and an empty default is shown as an empty pair of quotes.
    void valueHintShowsTypeRangeAndDefault_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("hint");
        QTest::newRow("whole number") << QStringList{"Settings", "Try get result count"}
                                      << QStringLiteral("целое, 0…255, по умолчанию 1");
        QTest::newRow("text") << QStringList{"Settings", "Sim PIN"}
                              << QStringLiteral("строка, 0…255 байт, по умолчанию «»");
    }

    void valueHintShowsTypeRangeAndDefault()
    {
        QFETCH(QStringList, path);
        QFETCH(QString, hint);
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR330);
        h.click(path);
        auto* label = h.find<QLabel>("LParValueHint");
        QVERIFY(label);
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), hint);
        // It stands beside the value: below the field, within its column.
        QLineEdit* value = h.edit("EBParValue");
        const QPoint labelAt = label->mapTo(h.editor, QPoint(0, 0));
        const QPoint valueAt = value->mapTo(h.editor, QPoint(0, 0));
        // y plus height is the first pixel row below the field, so the label may touch the field
        // but not overlap it.
        QVERIFY(labelAt.y() >= valueAt.y() + value->height());
        QVERIFY(labelAt.x() >= valueAt.x());
    }

    // An empty reason marks a row as valid. The rows set a number outside the range apart from
    // text that is no number at all, and for text that is too long the reason gives its actual
    // length.
    void invalidInputIsMarkedAsTyped_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");
        const QStringList pin{"Settings", "Sim PIN"};
        const QStringList count{"Settings", "Try get result count"};
        QTest::newRow("above the range") << count << "256" << QStringLiteral("Нужно число от 0 до 255");
        QTest::newRow("below the range") << count << "-1" << QStringLiteral("Нужно число от 0 до 255");
        QTest::newRow("not a number") << count << "1x" << QStringLiteral("Нужно целое число");
        QTest::newRow("too long") << pin << QString(256, QLatin1Char('a'))
                                  << QStringLiteral("Длина 256 байт, допустимо от 0 до 255");
        QTest::newRow("a semicolon") << pin << "12;34" << QStringLiteral("«;» и перевод строки недопустимы");
        QTest::newRow("valid number") << count << "12" << QString();
        QTest::newRow("valid text") << pin << "1234" << QString();
    }

    // The field is framed in red and the reason stands under it while the text cannot be applied;
    // nothing is applied and no message box opens until Apply.
    void invalidInputIsMarkedAsTyped()
    {
        // The mark has three parts that must appear and vanish together: the label with the
        // reason, the "invalid" property and the style sheet that draws the frame.
        QFETCH(QStringList, path);
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR330);
        h.click(path);
        QLineEdit* value = h.edit("EBParValue");
        auto* problem = h.find<QLabel>("LParValueProblem");
        QVERIFY(problem);
        // Checked before typing, so that a mark seen later must come from the input.
        QVERIFY(!problem->isVisible());
        TreeHarness::retype(value, typed);
        QCOMPARE(problem->isVisible(), !reason.isEmpty());
        // An unset property reads as false, so this holds as well for a field that was never
        // marked.
        QCOMPARE(value->property("invalid").toBool(), !reason.isEmpty());
        if (!reason.isEmpty()) {
            QCOMPARE(problem->text(), reason);
            QVERIFY(!value->styleSheet().isEmpty());
        }
        // The refusal while typing is silent; the message box belongs to Apply.
        QVERIFY(h.prompts.warnings.isEmpty());
        // Mended, the mark goes.
        TreeHarness::retype(value, QStringLiteral("7"));
        // 7 is valid as a number and as text, so it mends the rows of both parameters.
        QVERIFY(!problem->isVisible());
        QVERIFY(!value->property("invalid").toBool());
        QVERIFY(value->styleSheet().isEmpty());
    }

    // Enter in the value field applies as the Apply button does (with its message box when the
    // value is invalid); Esc puts the stored value back.
    void enterAppliesAndEscCancels()
    {
        // Goes through one field in sequence: 12 is applied, 300 is refused, and Esc returns to
        // the stored value. The later steps rely on the 12 from the first.
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR330);
        h.click({"Settings", "Try get result count"});
        ConfigElement* element = h.selectedElement();
        QLineEdit* value = h.edit("EBParValue");
        TreeHarness::retype(value, QStringLiteral("12"));
        QTest::keyClick(value, Qt::Key_Return);
        QCOMPARE(element->attribute(kValue), QStringLiteral("12"));
        QVERIFY(!h.session.editPending());
        QVERIFY(h.context.documentModified());

        TreeHarness::retype(value, QStringLiteral("300"));
        // Key_Enter is the key on the number pad and Key_Return the main one; both have to apply.
        QTest::keyClick(value, Qt::Key_Enter);
        QCOMPARE(h.prompts.warnings, QStringList{kInvalid});
        QCOMPARE(element->attribute(kValue), QStringLiteral("12"));
        QVERIFY(h.session.editPending());

        // Esc goes back to what the document holds now, the 12 applied above, and not to the value
        // the template came with.
        QTest::keyClick(value, Qt::Key_Escape);
        QVERIFY(!h.session.editPending());
        QCOMPARE(value->text(), QStringLiteral("12"));
        QVERIFY(!h.find<QLabel>("LParValueProblem")->isVisible());
        QCOMPARE(element->attribute(kValue), QStringLiteral("12"));
        // Enter with nothing typed changes nothing.
        h.context.setDocumentModified(false);
        // The modified mark was cleared first, so an Enter that applied without a pending edit
        // would set it again and be noticed.
        QTest::keyClick(value, Qt::Key_Return);
        QVERIFY(!h.context.documentModified());
    }

    // A bad stored value is reported when the block is selected, not first on Apply, and it must
    // not keep the editor from showing the rest of the block.
    void nonIntegerListValueIsReported()
    {
        TreeHarness h;
        h.loadXml(ioBlock(member(1, "Enabled", "0A0C", "yes") + member(3, "High", "0A0E", "5")));
        h.click({"IOS", "Blk"});
        // Exactly one warning: the other members missing from this block are not reported on
        // selection.
        QCOMPARE(h.prompts.warnings, QStringList{QStringLiteral("\"yes\" is an invalid integer")});
        QCOMPARE(h.edit("EBParName")->text(), QStringLiteral("Blk"));
    }
};

// Supplies main() with a QApplication, which the widgets need; the moc output follows because the
// test class is declared here and not in a header.
QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
