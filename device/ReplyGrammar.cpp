#include "device/ReplyGrammar.h"

#include <QMutexLocker>
#include <algorithm>
#include <iterator>
#include <utility>

namespace zr {

namespace {

struct PatternDef
{
    ReplyPattern kind;
    const char* text;
    const char* required; // a literal every match contains
    bool anchored;        // the literal then starts the line
};

// The texts hold "\r" and "\n" as pattern escapes (backslash and letter), not as characters.
const PatternDef kPatterns[] = {
    {ReplyPattern::Error, R"((?i)error)", "", false},
    {ReplyPattern::ParamValue, R"(Param ID: ([A-Fa-f0-9]{4}) Val: (.{0,})\r\n)", "Param ID: ", false},
    {ReplyPattern::ParamSet, R"(Param ID: ([A-Fa-f0-9]{4}) New Val: (.{0,})\r\n)", " New Val: ", false},
    {ReplyPattern::InvalidParamId, R"(Invalid param ID: ([A-Fa-f0-9]{4})\r\n)", "Invalid param ID: ", false},
    {ReplyPattern::Status, R"(<Data Link: .{0,} GPRS: .{0,} OP: .{0,} GSM: .{0,} Roaming: .{0,}>)",
     "<Data Link: ", false},
    {ReplyPattern::Position,
     R"(<GPS: .{0,} Sat: .{0,} Lat: .{0,} Long: .{0,} Alt: .{0,} Speed: .{0,} Dir: .{0,} Date: .{0,} Time: .{0,}>)",
     "<GPS: ", false},
    {ReplyPattern::InputsOutputs,
     R"(<DL1: [0-1]{1} DL2: [0-1]{1} DL3: [0-1]{1} DL4: [0-1]{1} DH1: [0-1]{1} DH2: [0-1]{1} DO1: [0-1]{1} )"
     R"(D02: [0-1]{1} AIN1: [0-9]{1,6}mV AIN2: [0-9]{1,6}mV PSV: [0-9]{1,6}mV VBAT: [0-9]{1,6}mV >)",
     "<DL1: ", false},
    {ReplyPattern::InvalidValue, R"(Invalid value ID: [A-Fa-f0-9]{4}\r\n)", "Invalid value ID: ", false},
    {ReplyPattern::IdentityBracketed,
     R"(<([0-9]{15}), [0-9a-zA-Z/.]*, [0-9a-zA-Z]*, [0-9a-zA-Z]*, [0-9a-zA-Z/.]*, [0-9]{1,5}, 0>)", ", 0>", false},
    {ReplyPattern::IdentityLine,
     R"(([0-9]{15}), [0-9a-zA-Z/.]+, [0-9a-zA-Z]+, [0-9a-zA-Z]+, [0-9a-zA-Z/.]+, [0-9]{1,5}, 0\r\n)", ", 0\r\n", false},
};

constexpr int indexOf(ReplyPattern pattern)
{
    return static_cast<int>(pattern) - 1;
}

bool isHex(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

// A reply to getparam or setparam as the device sends it: the whole line is the one match.
// A line that starts with "Param ID: ", four hexadecimal digits and `tag`, and ends with CR LF
// is matched by the expression from its first character, and the greedy value runs to the
// last CR LF, which is the line's end; so the expression finds exactly this one match there.
// Any other line goes to the expression. This skips the expression on nearly every reply.
bool wholeLineReply(const QString& line, QLatin1String tag, ReplyMatch* match)
{
    static const QLatin1String prefix("Param ID: ");
    const qsizetype valueAt = prefix.size() + 4 + tag.size();
    if (line.size() < valueAt + 2 || !line.startsWith(prefix) || !line.endsWith(QLatin1String("\r\n")))
        return false;
    for (qsizetype i = prefix.size(); i < prefix.size() + 4; ++i) {
        if (!isHex(line.at(i)))
            return false;
    }
    if (QStringView(line).mid(prefix.size() + 4, tag.size()) != tag)
        return false;
    *match = ReplyMatch{line, line.mid(prefix.size(), 4), line.mid(valueAt, line.size() - valueAt - 2)};
    return true;
}

// Every match of the expressions of the getparam and setparam replies starts with "Param ID: ",
// four hexadecimal digits and `tag`, so a line holding none cannot match. A write's replies hold
// "Param ID: " but " New Val: " after the digits, and would otherwise each run the read reply's
// expression in vain.
bool holdsIdAndTag(QStringView line, QLatin1String tag)
{
    static const QLatin1String prefix("Param ID: ");
    const qsizetype size = prefix.size() + 4 + tag.size();
    for (qsizetype at = 0; at + size <= line.size(); ++at) {
        if (line[at] != QLatin1Char('P') || line.mid(at, prefix.size()) != prefix)
            continue;
        const QStringView digits = line.mid(at + prefix.size(), 4);
        if (std::all_of(digits.begin(), digits.end(), isHex) && line.mid(at + prefix.size() + 4, tag.size()) == tag)
            return true;
    }
    return false;
}

QRegularExpression compile(const QString& text)
{
    // No multi-line option: "^" asserts the start of the line handed in, never an offset. The
    // pattern is compiled (and JIT-compiled) on its first match rather than here: the grammar is
    // built with the window, and compiling every pattern then cost about a millisecond of start-up.
    return QRegularExpression(text, QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

ReplyGrammar::ReplyGrammar()
{
    for (const PatternDef& def : kPatterns) {
        ReplyRule& rule = m_fixed[indexOf(def.kind)];
        rule.kind = def.kind;
        rule.regex = compile(QString::fromLatin1(def.text));
        rule.literal = QString::fromLatin1(def.required);
        rule.literalChars = charSet(rule.literal);
        rule.anchored = def.anchored;
    }
    rules(); // the version replies too, now rather than on the first reply
}

const ReplyGrammar& ReplyGrammar::instance()
{
    static const ReplyGrammar grammar;
    return grammar;
}

std::shared_ptr<const ReplyRules> ReplyGrammar::rules() const
{
    const QMutexLocker lock(&m_mutex);
    const int revision = DeviceCatalogue::revision();
    if (m_rules && m_revision == revision)
        return m_rules;
    auto rules = std::make_shared<ReplyRules>();
    for (int k = indexOf(ReplyPattern::Error); k <= indexOf(ReplyPattern::InvalidValue); ++k)
        rules->push_back(m_fixed[k]);
    for (const VersionReply& version : DeviceCatalogue::versionReplies()) {
        ReplyRule rule;
        rule.kind = ReplyPattern::Version;
        rule.regex = compile(version.pattern);
        rule.literal = version.literal;
        rule.literalChars = charSet(rule.literal);
        rule.anchored = version.anchored;
        rule.version = version;
        rules->push_back(std::move(rule));
    }
    rules->push_back(m_fixed[indexOf(ReplyPattern::IdentityBracketed)]);
    rules->push_back(m_fixed[indexOf(ReplyPattern::IdentityLine)]);
    m_rules = std::move(rules);
    m_revision = revision;
    return m_rules;
}

const ReplyRule& ReplyGrammar::rule(ReplyPattern pattern) const
{
    Q_ASSERT(pattern != ReplyPattern::Version);
    return m_fixed[indexOf(pattern)];
}

QString ReplyGrammar::patternText(ReplyPattern pattern)
{
    return instance().rule(pattern).regex.pattern();
}

// Every line is tested against every rule's literal, so the test is a plain scan for the
// literal's first character: the lines are short, and a general search costs several times as
// much in setting itself up as in scanning one.
bool ReplyGrammar::holds(QStringView text, QStringView literal)
{
    const qsizetype size = literal.size();
    if (size == 0)
        return true;
    const QChar* data = text.data();
    const char16_t first = literal.front().unicode();
    for (qsizetype at = 0, last = text.size() - size; at <= last; ++at) {
        if (data[at].unicode() == first && QStringView(data + at, size) == literal)
            return true;
    }
    return false;
}

bool ReplyGrammar::mayMatch(const ReplyRule& rule, QStringView line)
{
    // "(?i)error" has no literal of one case; no letter outside ASCII folds to e, r or o, so
    // the word in any case is what every match holds. Setting bit 5 makes an ASCII capital
    // small and no other character one of these letters.
    if (rule.kind == ReplyPattern::Error) {
        static constexpr char16_t kWord[] = u"error";
        constexpr qsizetype kSize = std::size(kWord) - 1;
        const QChar* data = line.data();
        for (qsizetype at = 0, last = line.size() - kSize; at <= last; ++at) {
            qsizetype i = 0;
            while (i < kSize && (data[at + i].unicode() | 0x20) == kWord[i])
                ++i;
            if (i == kSize)
                return true;
        }
        return false;
    }
    if (rule.literal.isEmpty())
        return true;
    return rule.anchored ? line.startsWith(rule.literal) : holds(line, rule.literal);
}

quint64 ReplyGrammar::charSet(QStringView text)
{
    quint64 chars = 0;
    for (const QChar c : text)
        chars |= quint64(1) << (c.unicode() & 63);
    return chars;
}

QList<ReplyMatch> ReplyGrammar::findAll(const ReplyRule& rule, const QString& line)
{
    return findAll(rule, line, ~quint64(0));
}

QList<ReplyMatch> ReplyGrammar::findAll(const ReplyRule& rule, const QString& line, quint64 lineChars)
{
    QList<ReplyMatch> found;
    if ((rule.literalChars & ~lineChars) != 0 || !mayMatch(rule, line))
        return found;
    if (rule.kind == ReplyPattern::ParamValue || rule.kind == ReplyPattern::ParamSet) {
        const QLatin1String tag(rule.kind == ReplyPattern::ParamValue ? " Val: " : " New Val: ");
        ReplyMatch whole;
        if (wholeLineReply(line, tag, &whole)) {
            found.append(std::move(whole));
            return found;
        }
        if (!holdsIdAndTag(line, tag))
            return found;
    }
    QRegularExpressionMatchIterator it = rule.regex.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // captured() of a group that did not take part, or does not exist, is the empty text.
        found.append(ReplyMatch{m.captured(0), m.captured(1), m.captured(2)});
    }
    return found;
}

bool ReplyGrammar::contains(const ReplyRule& rule, const QString& line)
{
    return mayMatch(rule, line) && rule.regex.match(line).hasMatch();
}

} // namespace zr
