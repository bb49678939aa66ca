/*
 * Pins down the text protocol spoken with the tracker: the command lines built for it, their
 * masked echo, their bytes on the wire, and the patterns that recognise its replies. QtTest calls
 * a slot ending in _data first, then runs the slot of the same name once per row. Command rows
 * call the builders while the table is filled, so the test slot merely compares strings. Reply
 * tests take rules from the shared ReplyGrammar instance and run lines through findAll and
 * contains, whose answers must agree. Most reply lines carry their CR LF, because patterns such as
 * the value one require it.
 */
#include "base/Cp1251.h"
#include "device/DeviceCommands.h"
#include "device/ReplyGrammar.h"
#include "document/CommandTable.h"
#include "document/DeviceCatalogue.h"

#include <QtTest>

using namespace zr;
namespace C = zr::DeviceCommands;

// engineSemantics_data stores whole rules in a data column, and QtTest can only carry types that
// QMetaType knows.
Q_DECLARE_METATYPE(zr::ReplyRule)

namespace {

// Goes through the table by action name, so a row checks both that the action exists and what it
// sends. An unknown action falls back to a default QuickCommand, which turns a renamed action into
// a failed comparison rather than a read of an empty optional.
QString quick(const char* action)
{
    return CommandTable::find(QLatin1String(action)).value_or(QuickCommand{}).command;
}

ReplyRule fixed(ReplyPattern pattern)
{
    return ReplyGrammar::instance().rule(pattern);
}

// The catalogue's version reply that selects the model.
ReplyRule versionOf(int position)
{
    for (const ReplyRule& rule : *ReplyGrammar::instance().rules()) {
        // The position is the model's place in the catalogue, such as DeviceCatalogue::kZR740, and
        // not the index of the rule in this list.
        if (rule.kind == ReplyPattern::Version && rule.version.position == position)
            return rule;
    }
    return {};
}

} // namespace

// The slots are private because QtTest calls them through the meta-object, in the order of
// declaration here, which differs from the order of the definitions below.
class TestProtocol final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commands_data();
    void commands();
    void batchLines();
    void passwordEchoIsMasked_data();
    void passwordEchoIsMasked();
    void wireBytes_data();
    void wireBytes();

    void engineSemantics_data();
    void engineSemantics();
    void replies_data();
    void replies();
    void patternOptions();
    void shortcutsAgreeWithTheExpressions_data();
    void shortcutsAgreeWithTheExpressions();
    void quickRepliesAreRecognisedAsTheTableSays();
};

void TestProtocol::commands_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");
    QTest::newRow("password") << C::passwordCommand(QStringLiteral("1234")) << QStringLiteral("TPASS: 1234;");
    // An empty password is still sent: keyword, blank and semicolon stay, so the line keeps its
    // shape.
    QTest::newRow("empty password") << C::passwordCommand(QString()) << QStringLiteral("TPASS: ;");
    QTest::newRow("getparam") << C::getParam(QStringLiteral("0A18")) << QStringLiteral("getparam 0A18;");
    QTest::newRow("setparam") << C::setParam(QStringLiteral("0011"), QStringLiteral("600"))
                              << QStringLiteral("setparam 0011 600;");
    // The blank before the value is kept even when the value is empty, giving "0500 ;" and not
    // "0500;".
    QTest::newRow("setparam empty value")
        << C::setParam(QStringLiteral("0500"), QString()) << QStringLiteral("setparam 0500 ;");
    // Values are inserted as they are, with no quoting or escaping: the typed semicolon stays
    // inside the value and the builder adds its own at the end.
    QTest::newRow("setparam value with ; and blanks")
        << C::setParam(QStringLiteral("0300"), QStringLiteral("a b;c")) << QStringLiteral("setparam 0300 a b;c;");
    // One call yields two commands on a single line; the flush belongs to the expected text.
    QTest::newRow("getver") << C::getVersion() << QStringLiteral("getver; flush;");
    // From here the text comes from the quick command table instead of a builder function, so
    // editing a row of that table can break these cases.
    QTest::newRow("getstatus") << quick("AGetStatus") << QStringLiteral("getstatus;");
    QTest::newRow("getgps") << quick("AGetGPS") << QStringLiteral("getgps;");
    QTest::newRow("getio") << quick("AGetIO") << QStringLiteral("getio;");
    QTest::newRow("10 s") << quick("ASend10s") << QStringLiteral("setparam 0011 10;");
    QTest::newRow("600 s") << quick("ASend600s") << QStringLiteral("setparam 0011 600;");
    QTest::newRow("deleterecords") << quick("ADeleterecords") << QStringLiteral("deleterecords;");
    QTest::newRow("cpureset") << quick("ACPUReset1") << QStringLiteral("cpureset;");
    QTest::newRow("GETFUEL") << quick("AGetFuel") << QStringLiteral("GETFUEL;");
    QTest::newRow("setdebug") << quick("ASetDebug") << QStringLiteral("setdebug;");
    // The builder appends its semicolon without looking at the end of the text, so "getver;"
    // becomes "getver;;".
    QTest::newRow("custom keeps a typed ;")
        << C::customCommand(QStringLiteral("getver;")) << QStringLiteral("getver;;");
    QTest::newRow("custom") << C::customCommand(QStringLiteral("getparam 0001")) << QStringLiteral("getparam 0001;");
}

void TestProtocol::commands()
{
    QFETCH(QString, built);
    QFETCH(QString, expected);
    QCOMPARE(built, expected);
}

void TestProtocol::batchLines()
{
    // Reads are joined with a blank after each semicolon, while the write line further down has
    // none; both forms are compared exactly.
    QCOMPARE(C::readBatchLine({QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003")}),
             QStringLiteral("getparam 0001; getparam 0002; getparam 0003;"));
    // The flag says whether the piece opens the line. Any later piece brings its own leading
    // blank, so pieces can be appended one after another to give the same text as readBatchLine.
    QCOMPARE(C::readBatchPiece(QStringLiteral("0002"), false), QStringLiteral(" getparam 0002;"));
    // "getparam " is 9 characters, the id 4 and the semicolon 1, which makes 14. A later piece has
    // 15 with its blank, so the three ids above take 14 + 15 + 15 = 44 characters.
    QCOMPARE(C::readBatchPiece(QStringLiteral("0001"), true).size(), 14);
    QCOMPARE(C::writeBatchLine(
                 {{QStringLiteral("0001"), QStringLiteral("5")}, {QStringLiteral("0002"), QStringLiteral("7")}}),
             QStringLiteral("setparam 0001 5;setparam 0002 7;"));
}

void TestProtocol::passwordEchoIsMasked_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("echo");
    // The mask has eight asterisks whatever the password, so its length does not show: four
    // characters, none at all and six Cyrillic letters give the same echo.
    QTest::newRow("password") << QStringLiteral("TPASS: 1234;") << QStringLiteral("TPASS: ********;");
    // A semicolon inside the password must not end the masking early, or "b;" would be shown.
    QTest::newRow("password with ;") << QStringLiteral("TPASS: a;b;") << QStringLiteral("TPASS: ********;");
    QTest::newRow("empty password") << QStringLiteral("TPASS: ;") << QStringLiteral("TPASS: ********;");
    QTest::newRow("cyrillic password") << QStringLiteral("TPASS: пароль;") << QStringLiteral("TPASS: ********;");
    QTest::newRow("other command") << QStringLiteral("getstatus;") << QStringLiteral("getstatus;");
    // The keyword is matched with its case, so this line is echoed unchanged.
    QTest::newRow("lower-case keyword is no password") << QStringLiteral("tpass: 1;") << QStringLiteral("tpass: 1;");
}

void TestProtocol::passwordEchoIsMasked()
{
    QFETCH(QString, line);
    QFETCH(QString, echo);
    QCOMPARE(C::maskedEcho(line), echo);
}

void TestProtocol::wireBytes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QStringLiteral("getstatus;") << QByteArray("getstatus;\r\n");
    // Six Cyrillic letters become six bytes, one each; UTF-8 would give twelve. The CR LF is added
    // by encodeLine and is absent from the input line.
    QTest::newRow("cyrillic in windows-1251")
        << QStringLiteral("setparam 0300 Привет;") << QByteArray("setparam 0300 \xCF\xF0\xE8\xE2\xE5\xF2;\r\n");
    // CR and LF inside the line each turn into a blank, hence the two blanks after x. The only
    // line end on the wire is the one encodeLine appends.
    QTest::newRow("embedded line ends cannot add a command")
        << QStringLiteral("setparam 0300 x\r\ndeleterecords;") << QByteArray("setparam 0300 x  deleterecords;\r\n");
    // A value read from the device (decoded byte for byte) goes back as the same bytes.
    QByteArray all;
    // The counter is an int because a char could not reach 0x100 to end the loop. Bytes below 0x20
    // are left out, since CR and LF do not survive encodeLine unchanged. That leaves 224 values,
    // 0x98 among them, which has no character in windows-1251.
    for (int b = 0x20; b < 0x100; ++b)
        all.append(char(b));
    QTest::newRow("every printable byte round-trips")
        << C::setParam(QStringLiteral("0001"), Cp1251::decode(all)) << QByteArray("setparam 0001 " + all + ";\r\n");
}

void TestProtocol::wireBytes()
{
    QFETCH(QString, line);
    QFETCH(QByteArray, bytes);
    QCOMPARE(C::encodeLine(line), bytes);
}

// Each row proves one property of the matching engine on one pattern.
void TestProtocol::engineSemantics_data()
{
    QTest::addColumn<ReplyRule>("rule");
    QTest::addColumn<QString>("line");
    // Full text of each match in order; an empty list means the rule must not match at all.
    QTest::addColumn<QStringList>("wholeMatches");

    QTest::newRow("(?i) ignores case") << fixed(ReplyPattern::Error) << QStringLiteral("Some ErRoR here\r\n")
                                       << QStringList{QStringLiteral("ErRoR")};
    QTest::newRow("without (?i) case matters")
        << fixed(ReplyPattern::ParamValue) << QStringLiteral("param id: 0245 Val: 1\r\n") << QStringList{};
    QTest::newRow("every occurrence, left to right")
        << fixed(ReplyPattern::Error) << QStringLiteral("error1 ERROR2 Error3\r\n")
        << QStringList{QStringLiteral("error"), QStringLiteral("ERROR"), QStringLiteral("Error")};
    // The CR LF in the middle belongs to the match, so a status reply holding a line end is still
    // one reply.
    QTest::newRow("dot matches CR and LF")
        << fixed(ReplyPattern::Status) << QStringLiteral("<Data Link: a\r\nb GPRS: c OP: d GSM: e Roaming: f>\r\n")
        << QStringList{QStringLiteral("<Data Link: a\r\nb GPRS: c OP: d GSM: e Roaming: f>")};
    // The last field runs on to the final > of the line, so "x <y>" is swallowed as well. Text
    // after a reply therefore becomes part of it.
    QTest::newRow("greedy: one match to the last >")
        << fixed(ReplyPattern::Status) << QStringLiteral("<Data Link: 1 GPRS: 2 OP: 3 GSM: 4 Roaming: 5> x <y>\r\n")
        << QStringList{QStringLiteral("<Data Link: 1 GPRS: 2 OP: 3 GSM: 4 Roaming: 5> x <y>")};
    // Without the multiline option ^ means the start of the whole string, so VER after an inner CR
    // LF does not count.
    QTest::newRow("^ only at the line start")
        << versionOf(DeviceCatalogue::kZR740) << QStringLiteral("x\r\nVER 1.0\r\n") << QStringList{};
    QTest::newRow("^ holds at the start") << versionOf(DeviceCatalogue::kZR740) << QStringLiteral("VER 1.0\r\n")
                                          << QStringList{QStringLiteral("VER 1.0\r\n")};
    QTest::newRow("unanchored pattern anywhere")
        << fixed(ReplyPattern::InvalidValue) << QStringLiteral("> Invalid value ID: 00aB\r\n")
        << QStringList{QStringLiteral("Invalid value ID: 00aB\r\n")};
    QTest::newRow("needs to end the line")
        << fixed(ReplyPattern::InvalidParamId) << QStringLiteral("Invalid param ID: 0245 x\r\n") << QStringList{};
    // AIN1 has seven digits here and the field takes at most six. A line of the same form with
    // 123456 is accepted in replies_data.
    QTest::newRow("{1,6} counts repetitions")
        << fixed(ReplyPattern::InputsOutputs)
        << QStringLiteral("<DL1: 0 DL2: 1 DL3: 0 DL4: 1 DH1: 0 DH2: 0 DO1: 1 D02: 0 AIN1: 1234567mV AIN2: 0mV PSV: "
                          "12000mV VBAT: 4100mV >\r\n")
        << QStringList{};
}

void TestProtocol::engineSemantics()
{
    QFETCH(ReplyRule, rule);
    QFETCH(QString, line);
    QFETCH(QStringList, wholeMatches);
    QStringList found;
    for (const ReplyMatch& m : ReplyGrammar::findAll(rule, line))
        found << m.m0;
    QCOMPARE(found, wholeMatches);
    // contains may take a shorter way than findAll, so its yes or no is checked against the same
    // expected list.
    QCOMPARE(ReplyGrammar::contains(rule, line), !wholeMatches.isEmpty());
}

void TestProtocol::replies_data()
{
    QTest::addColumn<QString>("line");
    // "n:m1|m2" per match of every pattern 2..14, in pattern order.
    QTest::addColumn<QStringList>("matches");

    QTest::newRow("value") << QStringLiteral("Param ID: 0245 Val: 12\r\n") << QStringList{"2:0245|12"};
    QTest::newRow("lower-case id") << QStringLiteral("Param ID: 00ab Val: 7\r\n") << QStringList{"2:00ab|7"};
    // An empty group prints like a group the pattern does not have: "2:0245|" for an empty value,
    // "4:0a0B|" for a pattern with one group.
    QTest::newRow("empty value is an empty group")
        << QStringLiteral("Param ID: 0245 Val: \r\n") << QStringList{"2:0245|"};
    QTest::newRow("trailing blanks kept") << QStringLiteral("Param ID: 0245 Val: 12 \r\n") << QStringList{"2:0245|12 "};
    // Exactly four digits must be followed by " Val", so a fifth digit makes the line unrecognised
    // rather than cutting the id short.
    QTest::newRow("five digits") << QStringLiteral("Param ID: 12345 Val: 1\r\n") << QStringList{};
    // "Val: " has to follow the id directly, so the word New keeps this confirmation out of
    // pattern 2 and leaves it to pattern 3.
    QTest::newRow("New Val is never Val") << QStringLiteral("Param ID: 0245 New Val: 5\r\n") << QStringList{"3:0245|5"};
    QTest::newRow("echo prefix") << QStringLiteral("> Param ID: 0245 Val: 1\r\n") << QStringList{"2:0245|1"};
    QTest::newRow("invalid id") << QStringLiteral("Invalid param ID: 0a0B\r\n") << QStringList{"4:0a0B|"};
    QTest::newRow("invalid value") << QStringLiteral("Invalid value ID: 0011\r\n") << QStringList{"8:|"};
    QTest::newRow("status") << QStringLiteral("<Data Link: OK GPRS: on OP: 25001 GSM: 21 Roaming: 0>\r\n")
                            << QStringList{"5:|"};
    QTest::newRow("position") << QStringLiteral("<GPS: 1 Sat: 7 Lat: 55.7 Long: 37.6 Alt: 150 Speed: 0 Dir: 0 Date: "
                                                "16.12.26 Time: 10:00:00>\r\n")
                              << QStringList{"6:|"};
    QTest::newRow("inputs and outputs")
        << QStringLiteral("<DL1: 0 DL2: 1 DL3: 0 DL4: 1 DH1: 0 DH2: 0 DO1: 1 D02: 0 AIN1: 0mV AIN2: 123456mV PSV: "
                          "12000mV VBAT: 4100mV >\r\n")
        << QStringList{"7:|"};
    // The pattern spells this field D02 with a zero, as in the row above. Changing it to the
    // letter would lose the replies that row describes.
    QTest::newRow("DO2 with the letter O is not the reply")
        << QStringLiteral("<DL1: 0 DL2: 1 DL3: 0 DL4: 1 DH1: 0 DH2: 0 DO1: 1 DO2: 0 AIN1: 0mV AIN2: 1mV PSV: "
                          "12000mV VBAT: 4100mV >\r\n")
        << QStringList{};
    QTest::newRow("ZR720 version") << QStringLiteral("<ZR720 VER 2.14 b7>\r\n") << QStringList{"9:|"};
    // This pattern is anchored at the start, so a leading echo character hides the reply, unlike
    // the value reply with its echo prefix above.
    QTest::newRow("ZR720 version after an echo") << QStringLiteral("><ZR720 VER 2.14>\r\n") << QStringList{};
    QTest::newRow("Lumo version") << QStringLiteral("<Firmware VER LuMO 1.3.2>\r\n") << QStringList{"10:LuMO 1.3.2|"};
    QTest::newRow("ZR950 version") << QStringLiteral("<ZR950 VER 5.01 (12.10.26)>\r\n")
                                   << QStringList{"11:ZR950 VER 5.01 (12.10.26)|"};
    QTest::newRow("ZR950 version after an echo") << QStringLiteral(" <ZR950 VER 5.01>\r\n") << QStringList{};
    QTest::newRow("ZR740 version") << QStringLiteral("VER 3.7.1\r\n") << QStringList{"12:|"};
    QTest::newRow("ZR740 version after an echo") << QStringLiteral("> VER 3.7.1\r\n") << QStringList{};
    QTest::newRow("identity in brackets, empty fields")
        << QStringLiteral("<354330030123456, , , , , 7, 0>\r\n") << QStringList{"13:354330030123456|"};
    QTest::newRow("identity without brackets")
        << QStringLiteral("354330030123456, 1.2/a, ab1, c2, x.y/z, 12345, 0\r\n") << QStringList{"14:354330030123456|"};
    // The bracketed form accepts empty fields but the bare form does not. Here the second field is
    // empty, so neither pattern 13 nor 14 applies.
    QTest::newRow("identity without brackets needs every field")
        << QStringLiteral("354330030123456, , ab1, c2, x, 1, 0\r\n") << QStringList{};
    // The value group takes as much as it can up to the final CR LF, so the second reply ends up
    // inside the first value and parameter 0002 is not reported.
    QTest::newRow("two values on one line: greedy takes one")
        << QStringLiteral("Param ID: 0001 Val: 1 Param ID: 0002 Val: 2\r\n")
        << QStringList{"2:0001|1 Param ID: 0002 Val: 2"};
    QTest::newRow("unrecognised") << QStringLiteral("OK\r\n") << QStringList{};
}

void TestProtocol::replies()
{
    QFETCH(QString, line);
    QFETCH(QStringList, matches);
    QStringList found;
    // Numbered in the receiver's order, from 1 for the error pattern.
    const std::shared_ptr<const ReplyRules> rules = ReplyGrammar::instance().rules();
    // Index 0 holds the error pattern and is skipped; i + 1 turns index 1 into the number 2 used
    // in the table.
    for (size_t i = 1; i < rules->size(); ++i) {
        for (const ReplyMatch& m : ReplyGrammar::findAll(rules->at(i), line))
            found << QStringLiteral("%1:%2|%3").arg(i + 1).arg(m.m1, m.m2);
    }
    QCOMPARE(found, matches);
}

void TestProtocol::patternOptions()
{
    const ReplyGrammar& g = ReplyGrammar::instance();
    const std::shared_ptr<const ReplyRules> rules = g.rules();
    // Numbers 1 to 8, 13 and 14 are the ten fixed patterns; the version replies from the catalogue
    // sit between them, starting at 9. Adding a model with a version reply shifts the identity
    // patterns and the numbers expected in replies_data.
    QCOMPARE(int(rules->size()), 10 + DeviceCatalogue::versionReplies().size());
    for (const ReplyRule& rule : *rules) {
        // An invalid QRegularExpression simply matches nothing, so a typing error would otherwise
        // look like an unrecognised reply.
        QVERIFY2(rule.regex.isValid(), qPrintable(rule.regex.errorString()));
        QVERIFY(rule.regex.patternOptions().testFlag(QRegularExpression::DotMatchesEverythingOption));
        // Multiline would let ^ match after a line end inside the text and undo the anchoring of
        // the version replies.
        QVERIFY(!rule.regex.patternOptions().testFlag(QRegularExpression::MultilineOption));
    }
    QCOMPARE(ReplyGrammar::patternText(ReplyPattern::ParamValue),
             QStringLiteral("Param ID: ([A-Fa-f0-9]{4}) Val: (.{0,})\\r\\n"));
    // While the catalogue stays as it is, every line is tried against the same compiled set.
    QCOMPARE(g.rules().get(), rules.get());
}

// The table's flag and the virtual tracker's answer from the same row agree with the grammar.
void TestProtocol::quickRepliesAreRecognisedAsTheTableSays()
{
    for (const QuickCommand& q : CommandTable::rows()) {
        if (q.trackerReply.isEmpty())
            continue;
        const QString line = q.trackerReply + QStringLiteral("\r\n");
        bool recognised = false;
        // Walks the enum by its numeric values, so a kind inserted between these two joins the
        // check. Error, version and identity replies do not count as recognised here.
        for (int p = int(ReplyPattern::ParamValue); p <= int(ReplyPattern::InvalidValue); ++p)
            recognised = recognised || ReplyGrammar::instance().contains(static_cast<ReplyPattern>(p), line);
        QVERIFY2(recognised == q.replyRecognised, qPrintable(q.action));
    }
}

void TestProtocol::shortcutsAgreeWithTheExpressions_data()
{
    // There is no column for the expected result: the test works it out from the expressions
    // themselves, so a row is just a line that might make the two ways differ.
    QTest::addColumn<QString>("line");
    QTest::newRow("value") << QStringLiteral("Param ID: 0245 Val: 12\r\n");
    QTest::newRow("empty value") << QStringLiteral("Param ID: 0245 Val: \r\n");
    QTest::newRow("set") << QStringLiteral("Param ID: 0a4F New Val: x y\r\n");
    // The dot also matches line ends, so the expression finds one value, "1", CR LF and the whole
    // second reply. Reading only up to the first CR LF would give a different answer.
    QTest::newRow("two line ends") << QStringLiteral("Param ID: 0245 Val: 1\r\nParam ID: 0246 Val: 2\r\n");
    // The first id is spoilt by the G, yet the expression goes on searching and finds 0246. A
    // check that gives up at the first "Param ID: " would miss it.
    QTest::newRow("not hexadecimal") << QStringLiteral("Param ID: 02G5 Val: 1\r\nParam ID: 0246 Val: 2\r\n");
    QTest::newRow("no line end") << QStringLiteral("Param ID: 0245 Val: 1");
    QTest::newRow("bare CR") << QStringLiteral("Param ID: 0245 Val: 1\r");
    QTest::newRow("too short") << QStringLiteral("Param ID: 0245 Val:\r\n");
    // The value pattern takes everything after the first "Val: ", while the set pattern finds the
    // second half of the same line, so both rules report a match.
    QTest::newRow("value then set") << QStringLiteral("Param ID: 0245 Val: 1 Param ID: 0245 New Val: 2\r\n");
    QTest::newRow("set then value") << QStringLiteral("Param ID: 0245 New Val: 2 Param ID: 0245 Val: 1\r\n");
    QTest::newRow("error, any case") << QStringLiteral("eRRoR: wrong password\r\n");
    QTest::newRow("almost an error") << QStringLiteral("erro r\r\n");
    QTest::newRow("Cyrillic") << QStringLiteral("Ошибка: ERRОR\r\n"); // the last O is Cyrillic
}

// Literal checks and the whole-line reading of value and set replies stand in for the regular
// expressions on most lines; what they find must be what the expressions find.
void TestProtocol::shortcutsAgreeWithTheExpressions()
{
    QFETCH(QString, line);
    const std::shared_ptr<const ReplyRules> rules = ReplyGrammar::instance().rules();
    for (const ReplyRule& rule : *rules) {
        QStringList expected;
        QRegularExpressionMatchIterator it = rule.regex.globalMatch(line);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // captured() returns a null string for a group the expression lacks, so rules without
            // groups can be compared in the same way.
            expected << m.captured(0) + '|' + m.captured(1) + '|' + m.captured(2);
        }
        QStringList found;
        for (const ReplyMatch& m : ReplyGrammar::findAll(rule, line))
            found << m.m0 + '|' + m.m1 + '|' + m.m2;
        QCOMPARE(found, expected);
        QCOMPARE(ReplyGrammar::contains(rule, line), !expected.isEmpty());
    }
}

// The tests need only a QCoreApplication, so they run without a display. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
