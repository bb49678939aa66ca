/*
 * Pins down which texts count as 64-bit integers and which values a parameter element accepts. The
 * checks are driven by tables: Qt Test calls the slot ending in _data first and then the matching
 * slot once for each row. The second table builds on the first, since numeric values and the
 * limits themselves are integer texts, and it keeps a refused value apart from limits that cannot
 * be read. A last test covers a null element and an element without a type.
 */
#include "document/ConfigDocument.h"
#include "document/ValueValidation.h"

#include <QtTest>

using namespace zr;

class TestValueValidation final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isInt64Text_data();
    void isInt64Text();
    void validateParamValue_data();
    void validateParamValue();
    void noElement();
};

// The value column matters only in rows that are expected to succeed; the failing ones carry 0 as
// a filler.
void TestValueValidation::isInt64Text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");

    QTest::newRow("decimal") << "256" << true << qint64(256);
    QTest::newRow("negative") << "-1" << true << qint64(-1);
    QTest::newRow("plus sign") << "+7" << true << qint64(7);
    // Blanks and tabs are accepted before the number, but not after it and not between sign and
    // digits, as "trailing blank" and "blank after sign" further down show.
    QTest::newRow("leading blank") << " 10" << true << qint64(10);
    QTest::newRow("leading tabs and blanks") << "\t 10" << true << qint64(10);
    // Hexadecimal is marked by $, x, X, 0x or 0X, binary by % and octal by &. A plain leading zero
    // does not select octal: 000123 is read as 123.
    QTest::newRow("dollar hex") << "$FF" << true << qint64(255);
    QTest::newRow("dollar hex lower case") << "$1f" << true << qint64(31);
    QTest::newRow("x hex") << "x10" << true << qint64(16);
    QTest::newRow("X hex") << "X10" << true << qint64(16);
    QTest::newRow("0x hex") << "0x1F" << true << qint64(31);
    QTest::newRow("0X hex") << "0XfF" << true << qint64(255);
    // The sign stands before the prefix, so -$10 is minus 16.
    QTest::newRow("negative hex") << "-$10" << true << qint64(-16);
    QTest::newRow("binary") << "%101" << true << qint64(5);
    QTest::newRow("octal") << "&17" << true << qint64(15);
    QTest::newRow("leading zeros") << "000123" << true << qint64(123);
    QTest::newRow("max") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
    QTest::newRow("min") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
    QTest::newRow("max as hex") << "$7FFFFFFFFFFFFFFF" << true << std::numeric_limits<qint64>::max();
    // The digits stand for 2^63, one more than the largest qint64, and are valid only with the
    // minus sign; without it they fail in "hex past max". Building the positive value in a qint64
    // first and negating it afterwards would overflow here.
    QTest::newRow("min as hex") << "-$8000000000000000" << true << std::numeric_limits<qint64>::min();

    QTest::newRow("one past max") << "9223372036854775808" << false << qint64(0);
    QTest::newRow("one past min") << "-9223372036854775809" << false << qint64(0);
    QTest::newRow("far past max") << "99999999999999999999999" << false << qint64(0);
    QTest::newRow("hex past max") << "$8000000000000000" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("blank only") << " " << false << qint64(0);
    QTest::newRow("sign only") << "-" << false << qint64(0);
    // A prefix has to be followed by at least one digit.
    QTest::newRow("prefix only") << "$" << false << qint64(0);
    QTest::newRow("0x only") << "0x" << false << qint64(0);
    QTest::newRow("fraction") << "1.5" << false << qint64(0);
    QTest::newRow("trailing letter") << "10a" << false << qint64(0);
    QTest::newRow("trailing blank") << "10 " << false << qint64(0);
    QTest::newRow("blank after sign") << "- 1" << false << qint64(0);
    QTest::newRow("two signs") << "+-1" << false << qint64(0);
    QTest::newRow("hex digit in decimal") << "1F" << false << qint64(0);
    QTest::newRow("2 in binary") << "%102" << false << qint64(0);
    QTest::newRow("8 in octal") << "&8" << false << qint64(0);
    // Unicode counts these as digits, but only the ASCII ones are accepted, so a check with
    // QChar::isDigit() would let too much through.
    QTest::newRow("fullwidth digits") << "１２" << false << qint64(0);
    // The length limit is 255 and counts leading zeros: 254 zeros and a 1 are read as 1, while one
    // more zero makes the text too long although its value would still be 1.
    QTest::newRow("255 bytes of zeros then 1")
        << QString(254, QLatin1Char('0')) + QLatin1Char('1') << true << qint64(1);
    QTest::newRow("256 bytes") << QString(255, QLatin1Char('0')) + QLatin1Char('1') << false << qint64(0);
}

void TestValueValidation::isInt64Text()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    qint64 read = 0;
    QCOMPARE(zr::isInt64Text(text, &read), ok);
    // The number is compared only on success; what a failed call leaves in it is not laid down
    // here.
    if (ok)
        QCOMPARE(read, value);
    // The pointer is optional, and leaving it out must not change the verdict.
    QCOMPARE(zr::isInt64Text(text), ok);
}

void TestValueValidation::validateParamValue_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("acceptable");
    QTest::addColumn<bool>("documentError");

    // This letter takes two bytes in UTF-8, and string limits count encoded bytes, not characters:
    // 127 letters make 254 bytes and fit into 255, while 128 make 256 and do not.
    const QString cyr127 = QString(127, QChar(u'Ж'));
    QTest::newRow("127 Cyrillic letters are 254 bytes") << "string"
                                                        << "0"
                                                        << "255" << cyr127 << true << false;
    QTest::newRow("128 Cyrillic letters are 256 bytes") << "string"
                                                        << "0"
                                                        << "255" << cyr127 + QChar(u'Ж') << false << false;
    QTest::newRow("255 ASCII bytes") << "string"
                                     << "0"
                                     << "255" << QString(255, QLatin1Char('a')) << true << false;
    // Seventeen bytes against a maximum of 16. The limit itself is still allowed, as the row
    // before shows with 255 bytes under a maximum of 255.
    QTest::newRow("16 bytes over a limit of 16") << "string"
                                                 << "0"
                                                 << "16" << QString(17, QLatin1Char('a')) << false << false;
    QTest::newRow("empty string") << "string"
                                  << "0"
                                  << "255"
                                  << "" << true << false;
    QTest::newRow("below the minimum length") << "string"
                                              << "2"
                                              << "255"
                                              << "a" << false << false;
    // The length rule for strings would accept three letters between 0 and 255, so the refusal
    // shows that the type name is matched with its case.
    QTest::newRow("String is not string") << "String"
                                          << "0"
                                          << "255"
                                          << "abc" << false << false;

    // $FF is 255, and the limits are inclusive; 256 and -1 below fall just outside them.
    QTest::newRow("byte $FF") << "byte"
                              << "0"
                              << "255"
                              << "$FF" << true << false;
    QTest::newRow("byte 256") << "byte"
                              << "0"
                              << "255"
                              << "256" << false << false;
    QTest::newRow("byte -1") << "byte"
                             << "0"
                             << "255"
                             << "-1" << false << false;
    QTest::newRow("byte empty") << "byte"
                                << "0"
                                << "255"
                                << "" << false << false;
    QTest::newRow("byte 1.5") << "byte"
                              << "0"
                              << "255"
                              << "1.5" << false << false;
    QTest::newRow("byte 10a") << "byte"
                              << "0"
                              << "255"
                              << "10a" << false << false;
    QTest::newRow("byte leading blank") << "byte"
                                        << "0"
                                        << "255"
                                        << " 10" << true << false;
    QTest::newRow("byte 0 with minimum 1") << "byte"
                                           << "1"
                                           << "255"
                                           << "0" << false << false;
    QTest::newRow("boolean 1") << "boolean"
                               << "0"
                               << "1"
                               << "1" << true << false;
    QTest::newRow("boolean 2") << "boolean"
                               << "0"
                               << "1"
                               << "2" << false << false;
    // The type name brings no 32-bit signed range of its own: 4294967295 passes for an int because
    // param_max allows it.
    QTest::newRow("int upper limit") << "int"
                                     << "0"
                                     << "4294967295"
                                     << "4294967295" << true << false;
    QTest::newRow("int past upper limit") << "int"
                                          << "0"
                                          << "4294967295"
                                          << "4294967296" << false << false;
    QTest::newRow("uint64 at its limit") << "uint64"
                                         << "0"
                                         << "9223372036854775807"
                                         << "9223372036854775807" << true << false;
    // One past the largest qint64 is no valid integer text for isInt64Text() either, whatever
    // range the type name suggests.
    QTest::newRow("uint64 past the 64-bit range") << "uint64"
                                                  << "0"
                                                  << "9223372036854775807"
                                                  << "9223372036854775808" << false << false;
    QTest::newRow("unknown type is an integer") << "float"
                                                << "0"
                                                << "10"
                                                << "5" << true << false;

    // In the remaining rows the limits are unreadable, not the value: 5 would do, but a limit that
    // is no integer makes the check fail with an error text. An empty minimum is not taken as 0,
    // and a string's length limits are read just as strictly.
    QTest::newRow("maximum not an integer") << "word"
                                            << "0"
                                            << "lots"
                                            << "5" << false << true;
    QTest::newRow("minimum empty") << "word"
                                   << ""
                                   << "10"
                                   << "5" << false << true;
    QTest::newRow("string maximum not an integer") << "string"
                                                   << "0"
                                                   << "2x"
                                                   << "ab" << false << true;
}

void TestValueValidation::validateParamValue()
{
    QFETCH(QString, type);
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, text);
    QFETCH(bool, acceptable);
    QFETCH(bool, documentError);

    ConfigElement param(QStringLiteral("param"));
    param.setAttribute(QStringLiteral("param_type"), type);
    param.setAttribute(QStringLiteral("param_min"), min);
    param.setAttribute(QStringLiteral("param_max"), max);
    const Outcome valid = zr::validateParamValue(&param, text);
    QCOMPARE(valid.ok(), acceptable);
    // A refused value gives ok() false with an empty error, while unreadable limits fill in the
    // error. Callers can tell the two cases apart only as long as this holds.
    QCOMPARE(!valid.error().isEmpty(), documentError);
}

void TestValueValidation::noElement()
{
    // Without an element there is nothing to check the value against, and the answer is a refusal.
    QVERIFY(!zr::validateParamValue(nullptr, QStringLiteral("1")));
    // Without a type anything goes: groups and IO blocks carry no param_type.
    ConfigElement group(QStringLiteral("params"));
    // A maximum of 0 would turn the long text down if it were looked at, so passing shows that the
    // limits count only together with a type.
    group.setAttribute(QStringLiteral("param_max"), QStringLiteral("0"));
    QVERIFY(zr::validateParamValue(&group, QStringLiteral("anything at all")));
}

QTEST_GUILESS_MAIN(TestValueValidation)
#include "tst_valuevalidation.moc"
