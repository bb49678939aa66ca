#pragma once

#include "device/BulkTransfer.h"

#include <QHash>
#include <QObject>
#include <QStringList>

namespace zr {

class LogSink;

// Asks every id left unanswered at the end of a read or write once more, alone on its line, for
// up to a number of rounds, before the operation substitutes and reports what is still missing.
// A parameter lost to line noise then costs one short line instead of a wrong value. Zero
// rounds, the default, leaves the operation exactly as it was.
class UnansweredRetry final : public QObject, public AnswerRounds
{
    Q_OBJECT
public:
    UnansweredRetry(BulkTransfer& bulk, LogSink& log, QObject* parent = nullptr);
    ~UnansweredRetry() override;

    void setRetries(int rounds) { m_rounds = rounds < 0 ? 0 : rounds; }
    int retries() const { return m_rounds; }

    // The ids of the last operation that answered only when asked again.
    const QStringList& recoveredIds() const { return m_recovered; }

    void begin(int operation) override;
    QStringList nextRound(const QStringList& unanswered) override;
    QStringList roundEnded(const QStringList& unanswered) override;

private:
    BulkTransfer& m_bulk;
    LogSink& m_log;
    int m_rounds = 0;
    int m_round = 0;
    QStringList m_asked;          // in the round running
    QHash<QString, int> m_before; // occurrences of each asked id among the unanswered ones
    QStringList m_recovered;
};

} // namespace zr
