#include "document/ConfigDocument.h"

#include <QtTest>

using namespace zr;

class TestConfigDocument final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void attributesKeepOrderAndAppend();
    void findParamElement();
    void collectParams();
    void emptiness();
    void deepNestingIsSafe();
};

void TestConfigDocument::attributesKeepOrderAndAppend()
{
    ConfigElement e(QStringLiteral("param"));
    e.setAttribute(QStringLiteral("b"), QStringLiteral("1"));
    e.setAttribute(QStringLiteral("a"), QStringLiteral("2"));
    e.setAttribute(QStringLiteral("b"), QStringLiteral("3"));
    QCOMPARE(e.attributeCount(), 2);
    QCOMPARE(e.attributes()[0].name, QStringLiteral("b"));
    QCOMPARE(e.attributes()[0].value, QStringLiteral("3"));
    QCOMPARE(e.attribute(QStringLiteral("missing")), QString());
    QVERIFY(!e.hasAttribute(QStringLiteral("missing")));
}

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

    QCOMPARE(ConfigDocument::FindParamElement(root, QStringLiteral("0A18")), lower);
    QCOMPARE(ConfigDocument::FindParamElement(root, QStringLiteral("0a18")), nullptr);
    QCOMPARE(ConfigDocument::FindParamElement(root, QStringLiteral("0245")), first);
    QCOMPARE(ConfigDocument::FindParamElement(root, QString()), nullptr);
    QCOMPARE(ConfigDocument::FindParamElement(nullptr, QStringLiteral("0245")), nullptr);
    // An element whose param_num is empty is never found, not even by an empty id.
    QCOMPARE(empty->attribute(QStringLiteral("param_num")), QString());
    QCOMPARE(ConfigDocument::FindParamElement(root, QStringLiteral("")), nullptr);
    QCOMPARE(ConfigDocument::FindParamElement(empty, QString()), nullptr);
}

void TestConfigDocument::collectParams()
{
    ConfigDocument doc;
    ConfigElement* root = doc.createRoot(QStringLiteral("Lumo"));
    addParam(root, "0245", "a=b");
    ConfigElement* io = root->appendChild(QStringLiteral("IO"));
    io->setAttribute(QStringLiteral("param_value"), QStringLiteral("0340"));
    addParam(io, "0340", "0");
    addParam(io, "0341", "0");
    addParam(root, "0245", "");

    QStringList list;
    ConfigDocument::CollectParams(root, list);
    QCOMPARE(list, QStringList({"0245=a=b", "0340=0", "0341=0", "0245="}));
}

void TestConfigDocument::emptiness()
{
    ConfigDocument doc;
    QVERIFY(doc.IsDocumentEmpty());
    doc.setDeclaration({{QStringLiteral("version"), QStringLiteral("1.0")}});
    QVERIFY(doc.IsDocumentEmpty());
    doc.createRoot(QStringLiteral("zr330"));
    QVERIFY(!doc.IsDocumentEmpty());
    doc.clear();
    QVERIFY(doc.IsDocumentEmpty());
}

void TestConfigDocument::deepNestingIsSafe()
{
    ConfigDocument doc;
    ConfigElement* e = doc.createRoot(QStringLiteral("root"));
    for (int i = 0; i < 200000; ++i)
        e = e->appendChild(QStringLiteral("params"));
    addParam(e, "0001", "v");
    QVERIFY(ConfigDocument::FindParamElement(doc.RootElement(), QStringLiteral("0001")));
    QStringList list;
    ConfigDocument::CollectParams(doc.RootElement(), list);
    QCOMPARE(list.size(), 1);
    doc.clear();
}

QTEST_GUILESS_MAIN(TestConfigDocument)
#include "tst_configdocument.moc"
