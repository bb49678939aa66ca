#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

namespace zr {

// The reply lines the tracker sends, numbered in the order in which the receiver tries them.
enum class ReplyPattern
{
    Error = 1,         // "(?i)error": colours the line in the general log, nothing else
    ParamValue,        // answer to getparam: 1 id, 2 value
    ParamSet,          // answer to setparam: 1 id, 2 new value
    InvalidParamId,    // 1 id
    Status,            // answer to getstatus
    Position,          // answer to getgps
    InputsOutputs,     // answer to getio
    InvalidValue,      // a refused setparam value
    VersionZR720,      // anchored
    VersionLumo,       // 1 firmware text
    VersionZR950,      // anchored; 1 version text; taken as a ZR720
    VersionZR740,      // anchored
    IdentityBracketed, // 1 IMEI
    IdentityLine,      // 1 IMEI
};

inline constexpr int kReplyPatternCount = 14;

struct ReplyMatch
{
    QString m0; // the whole match
    QString m1; // group 1, empty when the pattern has none or it took no part
    QString m2; // group 2, likewise
};

// The fourteen reply patterns, compiled once for the whole program. Matching semantics: case
// sensitive unless the pattern says "(?i)"; "." also matches CR and LF; "^" only at the start
// of the line; greedy quantifiers; every non-overlapping occurrence, left to right.
class ReplyGrammar final
{
public:
    static const ReplyGrammar& instance();

    const QRegularExpression& regex(ReplyPattern pattern) const;
    static QString patternText(ReplyPattern pattern);

    // Every occurrence of the pattern in `line`, left to right.
    QList<ReplyMatch> findAll(ReplyPattern pattern, const QString& line) const;
    bool contains(ReplyPattern pattern, const QString& line) const;

private:
    ReplyGrammar();
    // A literal every match must contain: a cheap test that skips most patterns on most lines
    // without changing what the regular expression finds.
    bool mayMatch(ReplyPattern pattern, QStringView line) const;

    QRegularExpression m_regex[kReplyPatternCount];
    QString m_required[kReplyPatternCount];
};

} // namespace zr
