/*
 * Checks the in-memory configuration tree: attribute order, lookup of a parameter by its
 * param_num, the flat list of parameters, emptiness and very deep nesting. Two lookups are
 * exercised: the static findParamElement, which searches the subtree it is given, and the
 * document's own findParam, whose answers must keep up with edits made directly on elements. Trees
 * are built through addParam and results compared as pointers, so an equal-looking element found
 * in the wrong place fails. Each test makes its own objects, so no state passes between them.
 */
#include "document/ConfigDocument.h"

#include <QtTest>

using namespace zr;

class TestConfigDocument final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void attributesKeepOrderAndAppend();
    void findParamElement();
    void idIndexFollowsTheDocument();
    void idIndexMovesWithSwap();
    void idIndexOfIdsOfAnyLength();
    void collectParams();
    void emptiness();
    void deepNestingIsSafe();
};

void TestConfigDocument::attributesKeepOrderAndAppend()
{
    ConfigElement e(QStringLiteral("param"));
    e.setAttribute(QStringLiteral("b"), QStringLiteral("1"));
    e.setAttribute(QStringLiteral("a"), QStringLiteral("2"));
    // Setting "b" again overwrites its value in place: the count stays two and "b" keeps the first
    // position, now holding 3.
    e.setAttribute(QStringLiteral("b"), QStringLiteral("3"));
    QCOMPARE(e.attributeCount(), 2);
    QCOMPARE(e.attributes()[0].name, QStringLiteral("b"));
    QCOMPARE(e.attributes()[0].value, QStringLiteral("3"));
    // An absent attribute reads as an empty string, so hasAttribute is what tells it from one
    // present but empty.
    QCOMPARE(e.attribute(QStringLiteral("missing")), QString());
    QVERIFY(!e.hasAttribute(QStringLiteral("missing")));
}

// Returns the new element so that tests can compare identity. fromLatin1 turns each byte into one
// character, which the non-ASCII id in idIndexOfIdsOfAnyLength relies on.
static ConfigElement* addParam(ConfigElement* parent, const char* num, const char* value)
{
    ConfigElement* p = parent->appendChild(QStringLiteral("param"));
    p->setAttribute(QStringLiteral("param_num"), QString::fromLatin1(num));
    p->setAttribute(QStringLiteral("param_value"), QString::fromLatin1(value));
    return p;
}

void TestConfigDocument::findParamElement()
{
    ConfigDocument doc;
    ConfigElement* root = doc.createRoot(QStringLiteral("zr740"));
    ConfigElement* group = root->appendChild(QStringLiteral("params"));
    ConfigElement* lower = addParam(group, "0a18", "x");
    ConfigElement* first = addParam(group, "0245", "1");
    addParam(root, "0245", "2");
    ConfigElement* empty = addParam(root, "", "e");

    // The stored id is compared in upper case but the id asked for is taken as given: "0A18" finds
    // the stored "0a18", while "0a18" finds nothing. Callers must pass upper case.
    QCOMPARE(ConfigDocument::findParamElement(root, QStringLiteral("0A18")), lower);
    QCOMPARE(ConfigDocument::findParamElement(root, QStringLiteral("0a18")), nullptr);
    // Both the group and the root hold a 0245; the group's comes first in document order and wins.
    QCOMPARE(ConfigDocument::findParamElement(root, QStringLiteral("0245")), first);
    QCOMPARE(ConfigDocument::findParamElement(root, QString()), nullptr);
    QCOMPARE(ConfigDocument::findParamElement(nullptr, QStringLiteral("0245")), nullptr);
    // An element whose param_num is empty is never found, not even by an empty id.
    QCOMPARE(empty->attribute(QStringLiteral("param_num")), QString());
    QCOMPARE(ConfigDocument::findParamElement(root, QStringLiteral("")), nullptr);
    QCOMPARE(ConfigDocument::findParamElement(empty, QString()), nullptr);
}

// Each lookup runs after a change, so a stale index would answer with the element it held.
void TestConfigDocument::idIndexFollowsTheDocument()
{
    ConfigDocument doc;
    ConfigElement* root = doc.createRoot(QStringLiteral("zr740"));
    ConfigElement* group = root->appendChild(QStringLiteral("params"));
    ConfigElement* a = addParam(group, "0001", "1");
    ConfigElement* later = addParam(root, "0002", "2");
    // Asking before the edits gives the index answers it could wrongly hold on to: 0002 at the
    // later element, 0003 nowhere.
    QCOMPARE(doc.findParam(QStringLiteral("0002")), later);
    QCOMPARE(doc.findParam(QStringLiteral("0003")), nullptr);

    // Added by the editor: a new id, and an earlier duplicate of an indexed one.
    ConfigElement* added = addParam(group, "0003", "3");
    QCOMPARE(doc.findParam(QStringLiteral("0003")), added);
    // Appended after "later" was made, yet inside the group, which stands before it in the tree.
    // Document order decides, not the order of insertion.
    ConfigElement* earlier = addParam(group, "0002", "x");
    QCOMPARE(doc.findParam(QStringLiteral("0002")), earlier);
    QCOMPARE(ConfigDocument::findParamElement(root, QStringLiteral("0002")), earlier);

    // An id changed or cleared away hands the lookup to the next element holding it.
    earlier->setAttribute(QStringLiteral("param_num"), QStringLiteral("0a04"));
    QCOMPARE(doc.findParam(QStringLiteral("0002")), later);
    // The attribute was set to "0a04", so a changed id has to be folded to upper case just as a
    // newly added one.
    QCOMPARE(doc.findParam(QStringLiteral("0A04")), earlier);
    // The element stays in the tree; losing its param_num is enough to take it out of the lookup.
    a->clearAttributes();
    QCOMPARE(doc.findParam(QStringLiteral("0001")), nullptr);

    // Values change without touching the index; a subtree lookup still sees only the subtree.
    later->setAttribute(QStringLiteral("param_value"), QStringLiteral("7"));
    QCOMPARE(doc.findParam(QStringLiteral("0002")), later);
    QCOMPARE(ConfigDocument::findParamElement(group, QStringLiteral("0002")), nullptr);
    QCOMPARE(ConfigDocument::findParamElement(group, QStringLiteral("0003")), added);

    // A second createRoot replaces the whole tree, so parameters of the old one must drop out of
    // the lookup.
    doc.createRoot(QStringLiteral("zr330"));
    QCOMPARE(doc.findParam(QStringLiteral("0003")), nullptr);
    doc.clear();
    QCOMPARE(doc.findParam(QStringLiteral("0003")), nullptr);
}

void TestConfigDocument::idIndexMovesWithSwap()
{
    ConfigDocument shown;
    ConfigElement* old = addParam(shown.createRoot(QStringLiteral("zr740")), "0001", "old");
    QCOMPARE(shown.findParam(QStringLiteral("0001")), old);
    ConfigDocument fresh;
    ConfigElement* root = fresh.createRoot(QStringLiteral("zr720"));
    ConfigElement* replacement = addParam(root, "0001", "new");
    // Both documents hold an id 0001, so an index left behind by the swap would answer with the
    // other document's element. The elements themselves move without being copied, which keeps the
    // pointers comparable.
    shown.swap(fresh);
    QCOMPARE(shown.findParam(QStringLiteral("0001")), replacement);
    QCOMPARE(fresh.findParam(QStringLiteral("0001")), old);
    // The swapped-in tree keeps telling its own index about changes.
    ConfigElement* added = addParam(root, "0002", "2");
    QCOMPARE(shown.findParam(QStringLiteral("0002")), added);
    QCOMPARE(fresh.findParam(QStringLiteral("0002")), nullptr);
}

// Ids of four characters and of any other length are told apart: one id is never found for
// another that holds the same characters with one more or one fewer.
void TestConfigDocument::idIndexOfIdsOfAnyLength()
{
    ConfigDocument doc;
    ConfigElement* root = doc.createRoot(QStringLiteral("zr740"));
    ConfigElement* three = addParam(root, "ABC", "3");
    // This is "ABC" filled up with a zero to four characters; a lookup that padded short ids would
    // mix the two.
    ConfigElement* four = addParam(root, "0ABC", "4");
    ConfigElement* five = addParam(root, "00ABC", "5");
    ConfigElement* one = addParam(root, "C", "1");
    // The last of these four characters is ß, whose full upper case is the two letters SS. The
    // lookup with ß unchanged must still find the element.
    ConfigElement* wide = addParam(root, "\xc4\xd6\xdc\xdf", "w");
    addParam(root, "0abc", "duplicate of 0ABC, later in the document");
    QCOMPARE(doc.findParam(QStringLiteral("ABC")), three);
    QCOMPARE(doc.findParam(QStringLiteral("0ABC")), four);
    QCOMPARE(doc.findParam(QStringLiteral("00ABC")), five);
    QCOMPARE(doc.findParam(QStringLiteral("C")), one);
    QCOMPARE(doc.findParam(QString::fromLatin1("\xc4\xd6\xdc\xdf")), wide);
    // Four characters long, the first a NUL: it would match "ABC" if short ids were filled up with
    // zero characters.
    QCOMPARE(doc.findParam(QString(QChar(0)) + QStringLiteral("ABC")), nullptr);
    QCOMPARE(doc.findParam(QStringLiteral("000ABC")), nullptr);
    QCOMPARE(doc.findParam(QStringLiteral("BC")), nullptr);
}

void TestConfigDocument::collectParams()
{
    ConfigDocument doc;
    ConfigElement* root = doc.createRoot(QStringLiteral("Lumo"));
    addParam(root, "0245", "a=b");
    ConfigElement* io = root->appendChild(QStringLiteral("IO"));
    // This element has a param_value but no param_num, and adds no entry of its own to the list;
    // its two children do.
    io->setAttribute(QStringLiteral("param_value"), QStringLiteral("0340"));
    addParam(io, "0340", "0");
    addParam(io, "0341", "0");
    addParam(root, "0245", "");

    QStringList list;
    ConfigDocument::collectParams(root, list);
    // Entries come in document order, with the duplicate 0245 and its empty value kept. A value
    // may hold "=" itself, so "0245=a=b" splits at the first one.
    QCOMPARE(list, QStringList({"0245=a=b", "0340=0", "0341=0", "0245="}));
}

void TestConfigDocument::emptiness()
{
    ConfigDocument doc;
    QVERIFY(doc.isEmpty());
    // A declaration alone leaves the document empty; it takes a root element to change that.
    doc.setDeclaration({{QStringLiteral("version"), QStringLiteral("1.0")}});
    QVERIFY(doc.isEmpty());
    doc.createRoot(QStringLiteral("zr330"));
    QVERIFY(!doc.isEmpty());
    doc.clear();
    QVERIFY(doc.isEmpty());
}

void TestConfigDocument::deepNestingIsSafe()
{
    ConfigDocument doc;
    ConfigElement* e = doc.createRoot(QStringLiteral("root"));
    // At 200000 levels a walk that called itself once per level could exhaust the stack, so lookup
    // and collecting must manage without.
    for (int i = 0; i < 200000; ++i)
        e = e->appendChild(QStringLiteral("params"));
    addParam(e, "0001", "v");
    QVERIFY(ConfigDocument::findParamElement(doc.rootElement(), QStringLiteral("0001")));
    QStringList list;
    ConfigDocument::collectParams(doc.rootElement(), list);
    QCOMPARE(list.size(), 1);
    // Releasing the tree belongs to the test: destroying children by recursion would go just as
    // deep.
    doc.clear();
}

// The test class is declared in a source file, so its generated meta-object code has to be
// included after it.
QTEST_GUILESS_MAIN(TestConfigDocument)
#include "tst_configdocument.moc"
