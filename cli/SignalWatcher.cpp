/*
 * Turns SIGINT, SIGTERM and SIGHUP into a Qt signal by way of a pipe: the handler writes the
 * signal's number, and a notifier in the event loop reads it and emits stopRequested. The pipe is
 * file-wide and is kept for a later watcher, while the handlers last only until stopWatching(),
 * which the destructor calls too.
 */
#include "cli/SignalWatcher.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zr::cli {

namespace {

int g_pipe[2] = {-1, -1};

// A run started under nohup ignores hang-ups, as asked: only a hang-up the run would die of is a stop.
bool hangUpIgnored()
{
    struct sigaction current = {};
    return ::sigaction(SIGHUP, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Limited to write(), which a signal handler may call. The pipe does not block, so a full one
// drops the byte instead of hanging the process.
extern "C" void onSignal(int signalNumber)
{
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

} // namespace

SignalWatcher::SignalWatcher(QObject* parent) : QObject(parent)
{
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    m_hangUp = !hangUpIgnored();
    if (m_hangUp)
        ::sigaction(SIGHUP, &action, nullptr);
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SignalWatcher::readPipe);
}

SignalWatcher::~SignalWatcher()
{
    stopWatching();
}

void SignalWatcher::stopWatching()
{
    if (!m_notifier)
        return;
    m_notifier.reset();
    struct sigaction action = {};
    // With the handler left in place, Ctrl+C would only fill a pipe that nobody reads any more.
    action.sa_handler = SIG_DFL;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    if (m_hangUp)
        ::sigaction(SIGHUP, &action, nullptr);
}

void SignalWatcher::readPipe()
{
    unsigned char byte = 0;
    int last = 0;
    // Empties the pipe: several signals that are waiting give one stopRequested, with the number
    // of the last.
    while (::read(g_pipe[0], &byte, 1) == 1)
        last = byte;
    if (last != 0)
        Q_EMIT stopRequested(last);
}

} // namespace zr::cli
