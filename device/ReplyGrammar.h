#pragma once

#include "document/DeviceCatalogue.h"

#include <QList>
#include <QMutex>
#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

namespace zr {

// The kinds of reply line the tracker sends, in the order in which the receiver tries them.
// The version replies are the device catalogue's: one kind, as many patterns as it lists.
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
    Version,           // a form of the version reply from the catalogue: selects a model
    IdentityBracketed, // 1 IMEI
    IdentityLine,      // 1 IMEI
};

struct ReplyMatch
{
    QString m0; // the whole match
    QString m1; // group 1, empty when the pattern has none or it took no part
    QString m2; // group 2, likewise
};

// One compiled pattern.
struct ReplyRule
{
    ReplyPattern kind = ReplyPattern::Error;
    QRegularExpression regex;
    QString literal;          // a literal every match contains: a cheap test that skips most
    bool anchored = false;    // patterns on most lines; anchored: it starts the line
    quint64 literalChars = 0; // charSet(literal)
    VersionReply version{};   // for the kind Version: what the match selects and shows
};

using ReplyRules = std::vector<ReplyRule>;

// The reply patterns, compiled once for the whole program (the version replies again only when
// a model is added to the catalogue). Matching semantics: case sensitive unless the pattern says
// "(?i)"; "." also matches CR and LF; "^" only at the start of the line; greedy quantifiers;
// every non-overlapping occurrence, left to right.
class ReplyGrammar final
{
public:
    static const ReplyGrammar& instance();

    // Every pattern in the receiver's order: the fixed ones up to InvalidValue, the catalogue's
    // version replies, the two identity lines. The same set is handed out until the catalogue changes.
    std::shared_ptr<const ReplyRules> rules() const;

    // The fixed patterns (every kind but Version).
    const ReplyRule& rule(ReplyPattern pattern) const;
    const QRegularExpression& regex(ReplyPattern pattern) const { return rule(pattern).regex; }
    static QString patternText(ReplyPattern pattern);

    // Every occurrence of the pattern in `line`, left to right.
    static QList<ReplyMatch> findAll(const ReplyRule& rule, const QString& line);
    // The same, for a line whose charSet() is known: a rule whose literal holds a character
    // that the set lacks is passed over without looking at the line.
    static QList<ReplyMatch> findAll(const ReplyRule& rule, const QString& line, quint64 lineChars);
    // The characters of `text` as bits, each at its code modulo 64.
    static quint64 charSet(QStringView text);
    static bool contains(const ReplyRule& rule, const QString& line);
    // Whether `text` holds `literal` (case sensitive): faster than a general search on short text.
    static bool holds(QStringView text, QStringView literal);
    QList<ReplyMatch> findAll(ReplyPattern pattern, const QString& line) const { return findAll(rule(pattern), line); }
    bool contains(ReplyPattern pattern, const QString& line) const { return contains(rule(pattern), line); }

private:
    ReplyGrammar();
    static bool mayMatch(const ReplyRule& rule, QStringView line);

    static constexpr int kKinds = static_cast<int>(ReplyPattern::IdentityLine);
    ReplyRule m_fixed[kKinds];
    mutable QMutex m_mutex;
    mutable std::shared_ptr<const ReplyRules> m_rules;
    mutable int m_revision = -1;
};

} // namespace zr
