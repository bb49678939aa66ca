#pragma once

#include "cli/SignalWatcher.h"
#include "cli/TerminalLogSink.h"
#include "device/BulkTransfer.h"
#include "device/DeviceActions.h"
#include "device/DeviceContext.h"
#include "device/DeviceEngine.h"
#include "device/EngineNotifier.h"
#include "device/ResponseDispatcher.h"
#include "device/SerialLink.h"
#include "settings/LogFile.h"

#include <QCommandLineParser>
#include <functional>

namespace zr::cli {

class Console;
class RunSettings;

// The engine wired as the window wires it: serial link, receiver, bulk transfer and device
// actions over one context, reporting to the terminal. Ctrl+C asks a running bulk
// operation to stop, so its report and the file it saves still come out.
class DeviceSession final : public EngineNotifier
{
public:
    DeviceSession(Console& console, bool verbose);
    ~DeviceSession() override;

    // Options every device command takes.
    static void addOptions(QCommandLineParser& parser);

    // The name the serial library is given for --port NAME: a bare name is a port of /dev to it;
    // one with a slash, or a file of the current folder, is made an absolute path.
    static QString portPath(const QString& name);
    // The device file a port name leads to, links followed, so that two names of one adapter
    // (a link of /dev/serial/by-id and its terminal, a relative and an absolute path) compare
    // equal (DocumentFiles::fileIdentity of its path).
    static QString deviceOf(const QString& name);

    // Opens the port of --port with the run's settings; an exit code.
    int open(const QCommandLineParser& parser, const RunSettings& settings);
    // open() in two steps: the port's name and the run's settings, then the opening itself, which
    // says why it failed unless `quiet`. The opening may be tried again.
    int configure(const QCommandLineParser& parser, const RunSettings& settings);
    int openPort(bool quiet);
    // Whether the configured port's device file is there at all (an adapter may be unplugged).
    bool portExists() const;
    void close();

    // Runs the event loop until `done` holds (checked after each piece of received data has
    // been handled), `timeoutMs` passes, the port closes or Ctrl+C. True when `done` held.
    bool waitUntil(const std::function<bool()>& done, int timeoutMs);

    // Set when the port failed for good since it was last opened.
    bool portLost() const { return !m_lostReason.isEmpty(); }
    // The system's words for the loss.
    QString lostReason() const { return m_lostReason; }
    // Whether a lost port is said on the terminal when it happens (the default); a caller that
    // reports it in its own words turns that off.
    void setLossSaid(bool on) { m_sayLoss = on; }
    QString portName() const { return m_portName; }

    // Ctrl+C and SIGTERM, for commands that wait beyond a bulk operation.
    SignalWatcher& signalWatcher() { return m_signals; }
    // Set by Ctrl+C or SIGTERM at any time, also while no bulk operation runs to be stopped.
    bool stopRequested() const { return m_stopRequested; }

    void showRepliesPage() override {}
    void message(const QString& text) override;

    Console& console;
    DeviceContext context;
    TerminalLogSink log;
    LogFile logFile;
    DeviceEngine engine;
    SerialLink& link;
    ResponseDispatcher& dispatcher;
    BulkTransfer& bulk;
    DeviceActions& actions;

private:
    SignalWatcher m_signals;
    QString m_portName;
    QString m_lostReason;
    bool m_stopRequested = false;
    bool m_sayLoss = true;
};

} // namespace zr::cli
