/*
 * Ties one device connection to the terminal for the length of a command. configure() checks the
 * port name and hands the run's settings to the engine, openPort() opens the link and starts the
 * line log, and close() may follow at any time. Signals from the link, the dispatcher and the
 * signal watcher turn into messages and into two flags, a lost port and a requested stop, which
 * the commands read once a wait has ended.
 */
#include "cli/DeviceSession.h"

#include "cli/AppLoop.h"
#include "cli/Console.h"
#include "cli/DocumentFiles.h"
#include "cli/ExitCode.h"
#include "cli/RunSettings.h"
#include "document/DeviceCatalogue.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

namespace zr::cli {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("zr::cli::DeviceSession", text);
}

} // namespace

// The references are taken out of the engine, so the engine has to stay declared before them in
// the class: members are built in that order, whatever this list says.
DeviceSession::DeviceSession(Console& console_, bool verbose)
    : console(console_), log(console_, verbose), logFile(&log), engine(context, log, this), link(engine.link()),
      dispatcher(engine.dispatcher()), bulk(engine.bulk()), actions(engine.actions())
{
    // The system's words for a port that went away vary with the moment it is noticed ("File
    // exists", "Invalid argument", ...): what happened is said plainly, once, and they follow.
    QObject::connect(&link, &SerialLink::portLost, &link, [this](const QString& reason) {
        // Never left empty, because portLost() is nothing but a test for a non-empty reason.
        m_lostReason = reason.isEmpty() ? tr("no reason given") : reason;
        if (m_sayLoss)
            console.error(tr("%1: the port went away (%2).").arg(m_portName, m_lostReason));
    });
    // A refusal in the device's own words reaches the operator without --verbose too.
    if (!verbose) {
        // The line comes from the device, so control characters are escaped; -1 shows it at full
        // length.
        QObject::connect(&dispatcher, &ResponseDispatcher::lineNotRecognised, &link, [this](const QString& line) {
            console.out(tr("Device: %1\n").arg(DocumentFiles::shown(line, -1)));
        });
    }
    // Outside a bulk operation waitUntil() ends its wait on the same signal.
    QObject::connect(&m_signals, &SignalWatcher::stopRequested, &link, [this] {
        // Nothing clears this flag again, so a stop that arrives between two operations is still
        // seen by a caller that asks later.
        m_stopRequested = true;
        if (bulk.isRunning()) {
            console.err(tr("Stopping...\n"));
            bulk.cancel();
        }
    });
}

DeviceSession::~DeviceSession()
{
    close();
}

void DeviceSession::addOptions(QCommandLineParser& parser)
{
    parser.addOption({QStringLiteral("port"), tr("Serial port, e.g. /dev/ttyUSB0 (see the ports command)."),
                      QStringLiteral("PATH")});
    parser.addOptions(RunSettings::overrideOptions());
    parser.addOption(RunSettings::passwordFileOption());
    parser.addOption({QStringLiteral("verbose"), tr("Also show the general log (every received line) on stderr.")});
}

QString DeviceSession::portPath(const QString& name)
{
    const QFileInfo given(name);
    // isSymLink() is asked as well because exists() follows links and is false for one whose
    // target is gone.
    if (name.contains(QLatin1Char('/')) || given.exists() || given.isSymLink())
        return given.absoluteFilePath();
    return name;
}

QString DeviceSession::deviceOf(const QString& name)
{
    const QString path = portPath(name);
    // A bare name is looked up where the serial library would: "ttyUSB0" becomes "/dev/ttyUSB0"
    // before links are followed.
    return DocumentFiles::fileIdentity(path.contains(QLatin1Char('/')) ? path : QStringLiteral("/dev/") + path);
}

int DeviceSession::open(const QCommandLineParser& parser, const RunSettings& settings)
{
    if (const int code = configure(parser, settings))
        return code;
    return openPort(false);
}

int DeviceSession::configure(const QCommandLineParser& parser, const RunSettings& settings)
{
    m_portName = parser.value(QStringLiteral("port"));
    if (m_portName.isEmpty()) {
        console.error(tr("this command needs --port PATH; \"ports\" lists the serial ports."));
        return ExitUsage;
    }
    m_portName = portPath(m_portName);
    const QFileInfo target(m_portName);
    // A name that does not exist passes here; openPort() reports it, or a caller tries again once
    // the adapter is back.
    if (target.isFile() || target.isDir()) {
        console.error(tr("%1 is not a serial port but %2; \"ports\" lists the serial ports.")
                          .arg(m_portName, target.isDir() ? tr("a folder") : tr("a regular file")));
        return ExitUnusable;
    }
    const CommunicationSettings& values = settings.values();
    link.setPortName(m_portName);
    link.setBaudRate(values.BaudRate);
    engine.setPassword(values.DevPass);
    // RequestsInFlight is handed over unchanged below, so the value for "automatic" must be the
    // same number on both sides.
    static_assert(Setting::AutoRequestsInFlight == BulkSettings::kAutoInFlight);
    bulk.setSettings(BulkSettings{values.ParamsCount, values.ParamsLen, values.WaitTime, values.RequestsInFlight});
    if (parser.isSet(QStringLiteral("verbose")))
        console.err(tr("Device password from %1.\n").arg(settings.passwordSource()));
    return ExitOk;
}

bool DeviceSession::portExists() const
{
    return QFileInfo::exists(m_portName.contains(QLatin1Char('/')) ? m_portName : QStringLiteral("/dev/") + m_portName);
}

int DeviceSession::openPort(bool quiet)
{
    if (const Outcome opened = link.openPort(); !opened) {
        if (quiet)
            return ExitUnusable;
        const QString hint = QFileInfo::exists(m_portName)
                                 ? tr("Check that no other program uses it and that you may open it "
                                      "(on Debian: membership of the group dialout).")
                                 : tr("It does not exist; \"ports\" lists the serial ports.");
        console.error(tr("cannot open the port %1: %2. %3").arg(m_portName, opened.error(), hint));
        return ExitUnusable;
    }
    // Reached only after a successful opening: while retries fail, portLost() stays true.
    m_lostReason.clear();
    if (!logFile.isOpen())
        logFile.openLogFile();
    // Without a log file the port is still usable; the engine then gets no recorder.
    engine.setLineRecorder(logFile.isOpen() ? &logFile : nullptr);
    return ExitOk;
}

void DeviceSession::close()
{
    // The test lets a command close the port early and the destructor call this again.
    if (link.isConnected())
        link.closePort();
}

bool DeviceSession::waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    // Tested before the loop starts: a condition that already holds might bring no further signal,
    // and the wait would last the full timeout.
    if (done())
        return true;
    // Receiver of the connections below. They end with it on return, so no late signal can reach
    // `check`, which refers to locals of this call.
    QObject context;
    const auto check = [&] {
        if (done())
            AppLoop::quit();
    };
    // Queued: the receiver handles the data first.
    QObject::connect(&link, &SerialLink::dataReceived, &context, check, Qt::QueuedConnection);
    QObject::connect(&link, &SerialLink::portClosed, &context, &AppLoop::quit);
    QObject::connect(&m_signals, &SignalWatcher::stopRequested, &context, &AppLoop::quit);
    AppLoop::run(timeoutMs);
    // Asked again because the loop also ends on a timeout, a closed port or a stop.
    return done();
}

void DeviceSession::message(const QString& text)
{
    console.out(text + QLatin1Char('\n'));
}

} // namespace zr::cli
