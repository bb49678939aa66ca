#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace zr::cli {

// Turns SIGINT, SIGTERM and SIGHUP (the terminal or the SSH session closed) into a Qt signal, one
// stop for all three: the handler only writes a byte into a pipe whose other end the event loop
// watches, the one thing a signal handler may safely do.
class SignalWatcher final : public QObject
{
    Q_OBJECT
public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;

    bool isWatching() const { return m_notifier != nullptr; }
    // Gives SIGINT, SIGTERM and SIGHUP back their default action, for a step that may block outside the
    // event loop (opening a FIFO that has no reader yet), where a stop would otherwise wait unseen.
    void stopWatching();

Q_SIGNALS:
    void stopRequested(int signalNumber);

private:
    void readPipe();

    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_hangUp = false; // SIGHUP is watched: it was not ignored when the run began
};

} // namespace zr::cli
