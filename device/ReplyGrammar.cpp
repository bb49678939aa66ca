#include "device/ReplyGrammar.h"

namespace zr {

namespace {

struct PatternDef
{
    const char* text;
    const char* required; // a literal every match contains
    bool anchored;        // the literal then starts the line
};

// The texts hold "\r" and "\n" as pattern escapes (backslash and letter), not as characters.
const PatternDef kPatterns[kReplyPatternCount] = {
    {R"((?i)error)", "", false},
    {R"(Param ID: ([A-Fa-f0-9]{4}) Val: (.{0,})\r\n)", "Param ID: ", false},
    {R"(Param ID: ([A-Fa-f0-9]{4}) New Val: (.{0,})\r\n)", " New Val: ", false},
    {R"(Invalid param ID: ([A-Fa-f0-9]{4})\r\n)", "Invalid param ID: ", false},
    {R"(<Data Link: .{0,} GPRS: .{0,} OP: .{0,} GSM: .{0,} Roaming: .{0,}>)", "<Data Link: ", false},
    {R"(<GPS: .{0,} Sat: .{0,} Lat: .{0,} Long: .{0,} Alt: .{0,} Speed: .{0,} Dir: .{0,} Date: .{0,} Time: .{0,}>)",
     "<GPS: ", false},
    {R"(<DL1: [0-1]{1} DL2: [0-1]{1} DL3: [0-1]{1} DL4: [0-1]{1} DH1: [0-1]{1} DH2: [0-1]{1} DO1: [0-1]{1} )"
     R"(D02: [0-1]{1} AIN1: [0-9]{1,6}mV AIN2: [0-9]{1,6}mV PSV: [0-9]{1,6}mV VBAT: [0-9]{1,6}mV >)",
     "<DL1: ", false},
    {R"(Invalid value ID: [A-Fa-f0-9]{4}\r\n)", "Invalid value ID: ", false},
    {R"(^<ZR720 VER .+>\r\n)", "<ZR720 VER ", true},
    {R"(<Firmware VER (LuMO .+)>\r\n)", "<Firmware VER LuMO ", false},
    {R"(^<(ZR950 VER .+)>\r\n)", "<ZR950 VER ", true},
    {R"(^VER .+\r\n)", "VER ", true},
    {R"(<([0-9]{15}), [0-9a-zA-Z/.]*, [0-9a-zA-Z]*, [0-9a-zA-Z]*, [0-9a-zA-Z/.]*, [0-9]{1,5}, 0>)", ", 0>", false},
    {R"(([0-9]{15}), [0-9a-zA-Z/.]+, [0-9a-zA-Z]+, [0-9a-zA-Z]+, [0-9a-zA-Z/.]+, [0-9]{1,5}, 0\r\n)", ", 0\r\n", false},
};

constexpr int indexOf(ReplyPattern pattern)
{
    return static_cast<int>(pattern) - 1;
}

} // namespace

ReplyGrammar::ReplyGrammar()
{
    for (int i = 0; i < kReplyPatternCount; ++i) {
        // No multi-line option: "^" asserts the start of the line handed in, never an offset.
        m_regex[i] =
            QRegularExpression(QString::fromLatin1(kPatterns[i].text), QRegularExpression::DotMatchesEverythingOption);
        m_regex[i].optimize();
        m_required[i] = QString::fromLatin1(kPatterns[i].required);
    }
}

const ReplyGrammar& ReplyGrammar::instance()
{
    static const ReplyGrammar grammar;
    return grammar;
}

const QRegularExpression& ReplyGrammar::regex(ReplyPattern pattern) const
{
    return m_regex[indexOf(pattern)];
}

QString ReplyGrammar::patternText(ReplyPattern pattern)
{
    return QString::fromLatin1(kPatterns[indexOf(pattern)].text);
}

bool ReplyGrammar::mayMatch(ReplyPattern pattern, QStringView line) const
{
    const int i = indexOf(pattern);
    const QString& literal = m_required[i];
    if (literal.isEmpty())
        return true;
    return kPatterns[i].anchored ? line.startsWith(literal) : line.contains(literal);
}

QList<ReplyMatch> ReplyGrammar::findAll(ReplyPattern pattern, const QString& line) const
{
    QList<ReplyMatch> found;
    if (!mayMatch(pattern, line))
        return found;
    QRegularExpressionMatchIterator it = regex(pattern).globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // captured() of a group that did not take part, or does not exist, is the empty text.
        found.append(ReplyMatch{m.captured(0), m.captured(1), m.captured(2)});
    }
    return found;
}

bool ReplyGrammar::contains(ReplyPattern pattern, const QString& line) const
{
    return mayMatch(pattern, line) && regex(pattern).match(line).hasMatch();
}

} // namespace zr
