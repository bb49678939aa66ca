/*
 * Checks how two configuration trees are compared, copied and measured against template defaults.
 * The tests build small documents in memory from id, value and type triples, run the comparison on
 * their root elements and flatten the result into one string, so that a single assertion covers
 * ids, kinds, values and row order. Copying and defaults are tried on the Lumo template, where
 * changing parameter 0912 in the copy must show up as exactly one difference.
 */
#include "device/CopyReader.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileReader.h"
#include "document/DeviceCatalogue.h"
#include "document/DocumentCompare.h"
#include "document/TemplateDefaults.h"

#include <QTest>

using namespace zr;

namespace {

// <root><params param_name="G"><param .../>...</params></root> from (id, value, type) triples.
void build(ConfigDocument& document, const QString& root, const QList<QStringList>& params)
{
    ConfigElement* group = document.createRoot(root)->appendChild(QStringLiteral("params"));
    group->setAttribute(QStringLiteral("param_name"), QStringLiteral("G"));
    for (const QStringList& p : params) {
        ConfigElement* e = group->appendChild(QStringLiteral("param"));
        e->setAttribute(QStringLiteral("param_name"), QStringLiteral("N") + p[0]);
        e->setAttribute(QStringLiteral("param_num"), p[0]);
        // A triple without a third entry becomes a byte, whose value is compared as a number; pass
        // "string" to have the text itself compared.
        e->setAttribute(QStringLiteral("param_type"), p.value(2, QStringLiteral("byte")));
        e->setAttribute(QStringLiteral("param_value"), p[1]);
    }
}

// Turns each row into id:kind:here>there, joined by blanks, so "0002:0:2>5" is a parameter that is
// 2 here and 5 there. In the expected strings kind 0 is a difference, 1 an id found only here and
// 2 an id found only there, with the value of the absent side left empty. The numbers are cast
// from row.kind, so renumbering the kinds changes the expected strings.
QString describe(const CompareResult& result)
{
    QStringList parts;
    for (const CompareRow& row : result.rows)
        parts << QStringLiteral("%1:%2:%3>%4").arg(row.id).arg(int(row.kind)).arg(row.here, row.there);
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestDocumentCompare : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void valuesDiffer_data();
    void valuesDiffer();
    void compareFindsDifferencesAndOneSidedIds();
    void unknownIdsOfTheOtherSideCountAsMissing();
    void copyIsDeepAndIndependent();
    void templateDefaultsFollowTheRootName();
};

void TestDocumentCompare::valuesDiffer_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("differ");
    QTest::newRow("same text") << "string"
                               << "abc"
                               << "abc" << false;
    QTest::newRow("case matters in text") << "string"
                                          << "abc"
                                          << "ABC" << true;
    // With a numeric type both texts are read first: $0A is hexadecimal for 10 and so equals the
    // decimal 10.
    QTest::newRow("number by value") << "byte"
                                     << "$0A"
                                     << "10" << false;
    QTest::newRow("numbers differ") << "byte"
                                    << "10"
                                    << "11" << true;
    QTest::newRow("text looking like a number") << "string"
                                                << "010"
                                                << "10" << true;
    // Text that cannot be read as a number counts as different from a number, not as zero.
    QTest::newRow("not a number") << "int"
                                  << "abc"
                                  << "10" << true;
}

void TestDocumentCompare::valuesDiffer()
{
    QFETCH(QString, type);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, differ);
    // The zr:: is needed, because the plain name finds this slot instead of the function under
    // test.
    QCOMPARE(zr::valuesDiffer(type, a, b), differ);
}

void TestDocumentCompare::compareFindsDifferencesAndOneSidedIds()
{
    ConfigDocument here;
    ConfigDocument there;
    // The ids 00aa and 00AA have to pair up despite their case, and the row then shows 00AA.
    // Parameter 0001 is 1 on both sides and gives no row.
    build(here, QStringLiteral("Lumo"), {{"0001", "1"}, {"0002", "2"}, {"0003", "3"}, {"00aa", "x", "string"}});
    build(there, QStringLiteral("Lumo"), {{"0001", "1"}, {"0002", "5"}, {"00AA", "y", "string"}, {"0009", "9"}});
    const CompareResult result = zr::compareDocuments(here.rootElement(), there.rootElement());
    QCOMPARE(describe(result), QStringLiteral("0002:0:2>5 0003:1:3> 00AA:0:x>y 0009:2:>9"));
    // Counted here are 0002 and 00AA; oneSide below counts 0003 and 0009.
    QCOMPARE(result.differ, 2);
    QCOMPARE(result.oneSide, 2);
    QCOMPARE(result.rows.front().name, QStringLiteral("N0002"));
    QCOMPARE(result.rows.front().groupPath, QStringLiteral("G"));
}

void TestDocumentCompare::unknownIdsOfTheOtherSideCountAsMissing()
{
    ConfigDocument here;
    ConfigDocument there;
    build(here, QStringLiteral("Lumo"), {{"0001", "1"}, {"0002", "2"}});
    build(there, QStringLiteral("Lumo"), {{"0001", "7"}, {"0002", "2"}});
    const CompareResult result =
        zr::compareDocuments(here.rootElement(), there.rootElement(), {QStringLiteral("0001")});
    // Parameter 0001 is 1 here and 7 there, yet once listed as unknown it is reported as found
    // only here and the 7 is left out. Parameter 0002 is equal on both sides and gives no row.
    QCOMPARE(describe(result), QStringLiteral("0001:1:1>"));
}

void TestDocumentCompare::copyIsDeepAndIndependent()
{
    ConfigDocument original;
    QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kLumo, original).ok());
    ConfigDocument copy;
    CopyReader::copyDocument(original, copy);
    QCOMPARE(zr::compareDocuments(original.rootElement(), copy.rootElement()).rows.size(), size_t(0));
    QCOMPARE(copy.declarationAttribute(QStringLiteral("encoding")),
             original.declarationAttribute(QStringLiteral("encoding")));
    // Only the copy is changed. If both documents shared their elements, the original would read 7
    // as well and the last comparison would find nothing.
    ConfigDocument::findParamElement(copy.rootElement(), QStringLiteral("0912"))
        ->setAttribute(QStringLiteral("param_value"), QStringLiteral("7"));
    QCOMPARE(ConfigDocument::findParamElement(original.rootElement(), QStringLiteral("0912"))
                 ->attribute(QStringLiteral("param_value")),
             QStringLiteral("3"));
    QCOMPARE(zr::compareDocuments(original.rootElement(), copy.rootElement()).differ, 1);
}

void TestDocumentCompare::templateDefaultsFollowTheRootName()
{
    const auto defaults = TemplateDefaults::forRootName(QStringLiteral("Lumo"));
    QVERIFY(defaults);
    QCOMPARE(defaults->size(), 720);
    QCOMPARE(defaults->defaultValue(QStringLiteral("0912")), QStringLiteral("3"));
    QVERIFY(!TemplateDefaults::forRootName(QStringLiteral("NoSuchModel")));

    ConfigDocument document;
    // The value 3 for 0912 is the template's own, the 1 for 0913 is not, and $0 for 0914 passes
    // because a default is compared by value and not by spelling.
    build(document, QStringLiteral("Lumo"), {{"0912", "3"}, {"0913", "1"}, {"FFF0", "5"}, {"0914", "$0"}});
    QVERIFY(TemplateDefaults::forElement(document.rootElement()->child(0)) == defaults);
    const ConfigElement* group = document.rootElement()->child(0);
    QVERIFY(!defaults->differs(*group->child(0)));
    QVERIFY(defaults->differs(*group->child(1)));
    // An id the template lacks has no default to differ from.
    QVERIFY(!defaults->differs(*group->child(2)));
    QVERIFY(!defaults->differs(*group->child(3)));
}

QTEST_GUILESS_MAIN(TestDocumentCompare)
#include "tst_documentcompare.moc"
