#pragma once

#include "device/ReplyAwaiter.h"

#include <QStringList>

namespace zr {

// The ids a bulk operation waits for, ticked off by the receiver through ReplyAwaiter. Both
// lists keep the order sent and may hold an id more than once; an answer takes away its first
// occurrence.
class PendingIds final : public ReplyAwaiter
{
public:
    // The ids of the request lines still awaiting answers.
    const QStringList& inFlight() const { return m_inFlight; }
    // The ids of the operation not answered so far, for its report.
    const QStringList& unanswered() const { return m_unanswered; }

    void clear()
    {
        m_inFlight.clear();
        m_unanswered.clear();
    }
    void clearInFlight() { m_inFlight.clear(); }
    // An id sent for the first time: awaited on its line and counted unanswered until answered.
    void expect(const QString& id)
    {
        m_inFlight.append(id);
        m_unanswered.append(id);
    }
    // Ids awaited on a line once more (already counted unanswered).
    void awaitAgain(const QString& id) { m_inFlight.append(id); }
    void awaitAgain(const QStringList& ids) { m_inFlight.append(ids); }
    // An id never sent (refused before the wire): it stays unanswered.
    void leaveUnanswered(const QString& id) { m_unanswered.append(id); }
    // An id answered when asked again: every occurrence of it is settled.
    void settle(const QString& id) { m_unanswered.removeAll(id); }
    QStringList takeUnanswered()
    {
        QStringList ids;
        ids.swap(m_unanswered);
        return ids;
    }

    void setStoresValues(bool store) { m_storesValues = store; }
    bool storesValues() const override { return m_storesValues; }
    void answered(const QString& id) override
    {
        m_inFlight.removeOne(id);
        m_unanswered.removeOne(id);
    }
    void unknownId(const QString& id) override { m_inFlight.removeOne(id); }

private:
    QStringList m_inFlight;
    QStringList m_unanswered;
    bool m_storesValues = false;
};

} // namespace zr
