#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace zr {

// A one-shot timer on CLOCK_MONOTONIC with nanosecond deadlines. QTimer rounds to whole
// milliseconds, which at 115200 baud is the time of eleven bytes; pacing a line needs better.
class PreciseTimer final : public QObject
{
    Q_OBJECT
public:
    explicit PreciseTimer(QObject* parent = nullptr);
    ~PreciseTimer() override;

    static qint64 nowNs();
    // Fires once at the given monotonic time (at once when it has passed); replaces any earlier arming.
    void armAt(qint64 deadlineNs);
    void disarm();

Q_SIGNALS:
    void timeout();

private:
    void expired();

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace zr
