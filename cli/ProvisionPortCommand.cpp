#include "cli/AppLoop.h"
#include "cli/BulkCommands.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/DeviceSession.h"
#include "cli/DocumentFiles.h"
#include "cli/ExitCode.h"
#include "cli/PortLock.h"
#include "cli/ProvisionRow.h"
#include "cli/RunSettings.h"
#include "device/DeviceIdentifier.h"
#include "session/UnitRound.h"
#include "session/UnitValues.h"

#include <QCoreApplication>
#include <QHash>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace zr::cli {

namespace {

// The worker of one port for `provision`, run as a child process of it: identify, check the
// model, back up, write, verify, and print one row per device as a line "@row {json}" on
// stdout. With --station it goes on watching the port for the next device.
class ProvisionPortCommand final : public Command
{
    Q_DECLARE_TR_FUNCTIONS(zr::cli::ProvisionPortCommand)
public:
    static constexpr const char* RowPrefix = "@row ";

    QString name() const override { return QStringLiteral("provision-port"); }
    QString summary() const override { return tr("One port of provision (started by provision itself)."); }
    bool hidden() const override { return true; }

    void configure(QCommandLineParser& parser) override
    {
        DeviceSession::addOptions(parser);
        parser.addOption(retriesOption());
        parser.addOption({QStringLiteral("config"), tr("Configuration file to write."), QStringLiteral("FILE")});
        parser.addOption({QStringLiteral("backup-dir"), tr("Backup folder."), QStringLiteral("DIR")});
        parser.addOption({QStringLiteral("station"), tr("Keep watching the port for the next device.")});
        parser.addOption(skipEqualOption());
        parser.addOption(
            {QStringLiteral("unit-values"), tr("Each unit's own values (CSV)."), QStringLiteral("UNITS.csv")});
        parser.addOption({QStringLiteral("poll"), tr("Milliseconds between looks at the port (default 1000)."),
                          QStringLiteral("MS"), QStringLiteral("1000")});
        parser.addOption({QStringLiteral("identify-wait"),
                          tr("Milliseconds to wait for the model and IMEI (default 3000)."), QStringLiteral("MS"),
                          QStringLiteral("3000")});
    }

    int run(const QCommandLineParser& parser, Console& console) override
    {
        int poll = 0;
        int identifyWait = 0;
        if (!readMilliseconds(parser, QStringLiteral("poll"), console, poll) ||
            !readMilliseconds(parser, QStringLiteral("identify-wait"), console, identifyWait))
            return ExitUsage;
        m_port = parser.value(QStringLiteral("port"));
        RunSettings settings;
        if (const int code = settings.load(parser, console))
            return code;
        DeviceSession session(console, parser.isSet(QStringLiteral("verbose")));
        const std::unique_ptr<QSocketNotifier> parentWatch = watchParent();
        if (const int code = applyRetries(parser, session, console))
            return code;
        if (const int code =
                DocumentFiles::load(parser.value(QStringLiteral("config")), session.context.document(), console))
            return code;
        m_port = parser.value(QStringLiteral("port"));
        if (parser.isSet(QStringLiteral("unit-values"))) {
            // provision has checked the file; a file changed since is refused as it would have been.
            Result<session::UnitValues> values =
                session::UnitValues::load(parser.value(QStringLiteral("unit-values")), session.context.document());
            if (!values) {
                emitRow(failure(values.error()), console);
                return ExitIncomplete;
            }
            m_unitValues = std::move(values.value());
        }
        m_backupDir = parser.value(QStringLiteral("backup-dir"));
        m_skipEqual = parser.isSet(QStringLiteral("skip-equal"));

        // Two provisionings of one port would interleave their commands on one line. The port is
        // locked under its name (a station's link keeps its name, whatever it leads to) and under
        // the device the name leads to whenever the port is opened (another name of the same
        // adapter; for a station's link, the device it leads to now, not the one it started on).
        PortLock nameLock(m_port);
        if (const QString refused = lockRefusal(nameLock, m_port); !refused.isEmpty()) {
            emitRow(failure(refused), console);
            return ExitUnusable;
        }
        std::unique_ptr<PortLock> deviceLock;
        QString lockedDevice = m_port;
        // Empty when this process holds the device the name leads to now, else why it cannot.
        const auto holdDevice = [&]() -> QString {
            const QString device = DeviceSession::deviceOf(m_port);
            if (device == lockedDevice)
                return {};
            deviceLock.reset();
            lockedDevice = m_port;
            if (device == m_port)
                return {};
            auto lock = std::make_unique<PortLock>(device);
            if (const QString refused = lockRefusal(*lock, device); !refused.isEmpty())
                return refused;
            deviceLock = std::move(lock);
            lockedDevice = device;
            return {};
        };
        if (const QString refused = holdDevice(); !refused.isEmpty()) {
            emitRow(failure(refused), console);
            return ExitUnusable;
        }

        const bool station = parser.isSet(QStringLiteral("station"));
        bool stopping = false;
        QObject::connect(&session.signalWatcher(), &SignalWatcher::stopRequested, &session.link,
                         [&] { stopping = true; });
        // A pause between rounds, which Ctrl+C ends.
        const auto wait = [&](int ms) {
            if (!stopping)
                AppLoop::runUntil(
                    &session.signalWatcher(), &SignalWatcher::stopRequested, [] { return true; }, ms);
        };

        if (session.configure(parser, settings) != ExitOk) {
            emitRow(failure(tr("the port cannot be opened")), console);
            return ExitUnusable;
        }
        // The row says how a port went away.
        session.setLossSaid(false);

        DeviceIdentifier identifier(session.engine);
        // A station tells a tracker that comes back from one that stays plugged in: the port going
        // away, or no device answering, between two looks is a tracker unplugged. One that stays is
        // left alone; one that comes back is provisioned again, unless it was provisioned ok here
        // (said once, then skipped). A tracker without an IMEI can only be told apart so.
        bool present = false; // the tracker last provisioned or skipped is still plugged in
        QString presentImei;
        QHash<QString, QString> resultOf; // by IMEI, the last result of each tracker provisioned here
        bool firstRound = true;
        bool waitSaid = false;
        int code = ExitOk;
        // A station's empty bench is waited at, not reported: said once.
        const auto benchEmpty = [&] {
            present = false;
            if (!waitSaid)
                console.err(tr("Waiting for a tracker.\n"));
            waitSaid = true;
            wait(poll);
        };
        while (!stopping) {
            const bool reportProblems = firstRound;
            firstRound = false;
            if (!session.link.isConnected()) {
                present = false;
                // Another provisioning that holds the device the link leads to now keeps it.
                if (!reportProblems && !holdDevice().isEmpty()) {
                    if (!station)
                        break;
                    wait(poll);
                    continue;
                }
                if (station && !session.portExists()) {
                    benchEmpty();
                    continue;
                }
                if (session.openPort(!reportProblems) != ExitOk) {
                    if (reportProblems) {
                        emitRow(failure(tr("the port cannot be opened")), console);
                        code = ExitUnusable;
                    }
                    if (!station)
                        break;
                    wait(poll);
                    continue;
                }
            }
            DeviceIdentifier::Identity identity;
            const QMetaObject::Connection told =
                QObject::connect(&identifier, &DeviceIdentifier::finished, &identifier,
                                 [&identity](const DeviceIdentifier::Identity& i) { identity = i; });
            AppLoop::runUntil(&identifier, &DeviceIdentifier::finished, [&] {
                identifier.start(identifyWait);
                return true;
            });
            QObject::disconnect(told);
            if (stopping)
                break;
            const bool silent = identity.imei.isEmpty() && identity.deviceType == 0;
            if (identity.portLost || silent) {
                if (station) {
                    benchEmpty();
                    continue;
                }
                emitRow(failure(identity.portLost ? tr("the port went away (%1)").arg(session.lostReason())
                                                  : tr("no device answers the identification")),
                        console);
                code = ExitUnusable;
                break;
            }
            if (station && present && identity.imei == presentImei) {
                wait(poll); // still plugged in
                continue;
            }
            present = true;
            presentImei = identity.imei;
            if (station && !identity.imei.isEmpty() && resultOf.value(identity.imei) == QLatin1String("ok")) {
                console.err(tr("Tracker %1: already provisioned, skipped.\n").arg(identity.imei));
                wait(poll);
                continue;
            }
            const ProvisionRow row = provision(session, identity);
            emitRow(row, console);
            if (!identity.imei.isEmpty())
                resultOf.insert(identity.imei, row.result);
            if (row.result != QLatin1String("ok"))
                code = row.result == QLatin1String("port-error") ? ExitUnusable : ExitIncomplete;
            if (!station)
                break;
            wait(poll);
        }
        session.close();
        return code;
    }

private:
    // The coordinating process holds the other end of standard input, a pipe. When that process is
    // gone (killed, crashed) the input ends, and the worker stops as on SIGTERM: it must not go on
    // writing devices that nothing journals, nor hold its port from the next run.
    static std::unique_ptr<QSocketNotifier> watchParent()
    {
        struct stat input = {};
        if (::fstat(STDIN_FILENO, &input) != 0 || !S_ISFIFO(input.st_mode))
            return nullptr;
        auto watch = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(watch.get(), &QSocketNotifier::activated, watch.get(), [notifier = watch.get()] {
            char buffer[256];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got > 0 || (got < 0 && (errno == EINTR || errno == EAGAIN)))
                return;
            notifier->setEnabled(false);
            ::kill(::getpid(), SIGTERM);
        });
        return watch;
    }

    // Why the lock cannot be taken; empty when it is.
    static QString lockRefusal(PortLock& lock, const QString& key)
    {
        if (lock.tryLock())
            return {};
        if (!lock.errorString().isEmpty())
            return tr("the port's lock file %1 cannot be used: %2").arg(PortLock::pathOf(key), lock.errorString());
        if (lock.holderPid() > 0)
            return tr("another provisioning (process %1) is using this port").arg(lock.holderPid());
        return tr("another provisioning is using this port");
    }

    ProvisionRow failure(const QString& message) const
    {
        ProvisionRow row;
        row.port = m_port;
        row.result = QStringLiteral("port-error");
        row.message = message;
        return row;
    }

    static void emitRow(const ProvisionRow& row, Console& console)
    {
        console.out(QLatin1String(RowPrefix) + QString::fromUtf8(row.toJsonLine()));
    }

    // The unit's round, the one the line window runs too.
    ProvisionRow provision(DeviceSession& session, const DeviceIdentifier::Identity& identity) const
    {
        session::UnitPlan plan;
        plan.document = &session.context.document();
        plan.unitValues = m_unitValues ? &*m_unitValues : nullptr;
        plan.backupFolder = m_backupDir;
        plan.verify = true;
        plan.skipEqual = m_skipEqual;
        session::UnitRound round(session.engine, plan);
        round.setPortName(m_port);
        AppLoop::runUntil(&round, &session::UnitRound::finished, [&] {
            round.start(identity);
            return true;
        });
        return ProvisionRow::of(round.result());
    }

    QString m_port;
    QString m_backupDir;
    std::optional<session::UnitValues> m_unitValues;
    bool m_skipEqual = false;
};

} // namespace

std::unique_ptr<Command> makeProvisionPortCommand()
{
    return std::make_unique<ProvisionPortCommand>();
}

} // namespace zr::cli
