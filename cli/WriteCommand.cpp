/*
 * Writes a configuration file into the device and journals how it went. The arguments, settings,
 * file, unit values and journal are checked before the port is opened; the device's model and a
 * stop asked for meanwhile are checked after it. The document belongs to the session's context, so
 * loading, laying the unit's values over the file and writing all work on the same one. Once
 * open() has succeeded, each way out closes the session. A journal row is added for a write that
 * was run and for a unit without values; the earlier refusals return without one.
 */
#include "cli/AppLoop.h"
#include "cli/BulkCommands.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/DeviceSession.h"
#include "cli/DocumentFiles.h"
#include "cli/ExitCode.h"
#include "cli/JournalRecord.h"
#include "cli/ProvisionRow.h"
#include "cli/RunSettings.h"
#include "device/DeviceIdentifier.h"
#include "document/DeviceCatalogue.h"
#include "session/UnitRound.h"
#include "session/UnitValues.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <optional>

namespace zr::cli {

namespace {

class WriteCommand final : public Command
{
    Q_DECLARE_TR_FUNCTIONS(zr::cli::WriteCommand)
public:
    QString name() const override { return QStringLiteral("write"); }
    QString summary() const override { return tr("Write every parameter of a configuration file into the device."); }

    void configure(QCommandLineParser& parser) override
    {
        parser.addPositionalArgument(QStringLiteral("file"), tr("Configuration file to write."));
        DeviceSession::addOptions(parser);
        parser.addOption({QStringLiteral("force"),
                          tr("Write a file with invalid values or duplicated ids, or one of another model than "
                             "the device's.")});
        parser.addOption(retriesOption());
        parser.addOptions(writeSafetyOptions());
        parser.addOption(JournalRecord::option());
        parser.addOption(unitValuesOption());
        parser.setApplicationDescription(
            tr("The file is checked first: invalid values, values holding \";\", CR or LF, malformed or "
               "duplicated ids are listed and nothing is written (exit code 3) unless --force; ids that are not "
               "four hexadecimal digits are never sent. The device is identified, and a file of another model "
               "is refused (exit code 2) unless --force. Every parameter the device does not confirm, refuses, "
               "or confirms with another value is listed by id and name; the exit code is then 3."));
    }

    int run(const QCommandLineParser& parser, Console& console) override
    {
        const QStringList args = parser.positionalArguments();
        if (args.size() != 1) {
            console.error(tr("write needs --port and exactly one FILE; see \"write --help\"."));
            return ExitUsage;
        }
        // Loosens two separate checks below, the one of the file's contents and the one of the
        // device's model.
        const bool force = parser.isSet(QStringLiteral("force"));
        if (!checkNamed(parser, QStringLiteral("backup-dir"), console))
            return ExitUsage;
        RunSettings settings;
        if (const int code = settings.load(parser, console))
            return code;
        DeviceSession session(console, parser.isSet(QStringLiteral("verbose")));
        if (const int code = applyRetries(parser, session, console))
            return code;
        // A reference, not a copy: runCheckedWrite() is handed only the session, so what is loaded
        // or changed here is what it finds to write.
        ConfigDocument& document = session.context.document();
        if (const int code = DocumentFiles::load(args.first(), document, console))
            return code;
        if (const int code =
                checkFileForWrite(args.first(), document, force ? WriteForce::Given : WriteForce::NotGiven, console))
            return code;
        // The unit's own values are checked whole against the file before the port is opened.
        std::optional<session::UnitValues> unitValues;
        if (parser.isSet(QStringLiteral("unit-values"))) {
            if (!checkNamed(parser, QStringLiteral("unit-values"), console))
                return ExitUsage;
            // From here on a set optional means that the device must have a row of its own;
            // without the option the file is written as it is.
            unitValues.emplace();
            if (const int code =
                    loadUnitValues(parser.value(QStringLiteral("unit-values")), document, *unitValues, console))
                return code;
        }
        // Every write is journaled: a journal that cannot be kept refuses the write before the device.
        if (const int code = JournalRecord::check(JournalRecord::location(parser), console))
            return code;
        // Nothing is closed when this fails; after it succeeds, a new early return has to call
        // session.close() as the others do.
        if (const int code = session.open(parser, settings))
            return code;
        DeviceIdentifier::Identity identity;
        // Also fills identity, whose IMEI selects the unit's row below, so it has to come before
        // the unit values are applied.
        if (const int code = checkDeviceModel(session, document, force, ModelCheck::Write, identity, console)) {
            session.close();
            return code;
        }
        // Ctrl+C during the identification finds no write to stop: it is looked at here.
        if (session.stopRequested()) {
            session.close();
            // Returns without a journal row, since no write was begun.
            console.out(tr("Stopped before the write began: nothing was written.\n"));
            return ExitIncomplete;
        }
        // Started after the identification, so the journaled seconds cover the unit values, the
        // write and the closing of the port, not the opening or the identification.
        QElapsedTimer clock;
        clock.start();
        // The configuration written: the file, with the unit's own row put over it.
        QString configSha = JournalRecord::sha256Of(args.first());
        if (unitValues) {
            if (!unitValues->hasUnit(identity.imei)) {
                session.close();
                console.error(identity.imei.isEmpty()
                                  ? tr("the device did not tell its IMEI, so it has no row in the unit values; "
                                       "nothing was written (no-unit-values).")
                                  : tr("the unit values have no row for IMEI %1; nothing was written "
                                       "(no-unit-values).")
                                        .arg(identity.imei));
                // No write ran, so only the exit code, the identity and the result name are filled
                // in and the rest keeps its defaults. The row still shows which unit was turned
                // away and why.
                CheckedWriteRun refused;
                refused.exitCode = ExitIncomplete;
                refused.imei = identity.imei;
                refused.firmware = identity.firmware;
                refused.resultName = QLatin1String(session::UnitResults::NoUnitValues);
                // The hash is still that of the file, because no unit row was put over it.
                record(parser, args.first(), configSha, session, refused, clock.elapsed() / 1000.0, console);
                return refused.exitCode;
            }
            // Changes the document in memory and leaves the file alone. The file's hash then no
            // longer describes what is written, so it is taken again from the document, after the
            // change and before the write.
            unitValues->applyTo(identity.imei, document);
            configSha = session::UnitRound::sha256Of(document);
        }
        const CheckedWriteRun run = runCheckedWrite(session, parser, identity, console);
        // The port is given back before the journal is written. The record still asks the closed
        // session for its port name and its document, so close() has to leave both in place.
        session.close();
        record(parser, args.first(), configSha, session, run, clock.elapsed() / 1000.0, console);
        return run.exitCode;
    }

private:
    // Every write leaves a row in the journal; a journal failure is reported and changes nothing else.
    static void record(const QCommandLineParser& parser, const QString& file, const QString& configSha,
                       DeviceSession& session, const CheckedWriteRun& run, double seconds, Console& console)
    {
        JournalEntry entry;
        // The time in UTC when the row is made, after the write; the start lies about
        // entry.seconds earlier.
        entry.time = QDateTime::currentDateTimeUtc();
        entry.station = JournalRecord::station();
        entry.port = session.portName();
        entry.imei = run.imei;
        // The model is the one of the document, which under --force may differ from the device's
        // own.
        entry.model = modelNameOf(modelPositionOf(session.context.document()));
        entry.firmware = run.firmware;
        // Only the name without its folder is kept; the hash below tells apart files of the same
        // name.
        entry.configFile = QFileInfo(file).fileName();
        entry.configSha256 = configSha;
        entry.result = run.resultName;
        // Every id that went wrong once: unconfirmed, refused or never sent, confirmed with another
        // value, then found different or unanswered when read back.
        QStringList failed = unwrittenIds(run.result);
        for (const BulkTransfer::Mismatch& m : run.result.write.mismatches)
            failed.append(m.id);
        failed += run.result.verification.failedIds();
        // One id can fail in several ways and is listed once, at its first place: A1 and B2
        // unwritten, C3 mismatched, then B2 and C3 failing the read-back give A1, B2, C3.
        failed.removeDuplicates();
        entry.failedIds = failed;
        entry.backup = run.result.backup.value();
        entry.seconds = seconds;
        entry.sent = run.sent;
        JournalRecord::add(JournalRecord::location(parser), entry, console);
    }
};

} // namespace

// The class is local to this source file, so the rest of the program gets the command only through
// this function.
std::unique_ptr<Command> makeWriteCommand()
{
    return std::make_unique<WriteCommand>();
}

} // namespace zr::cli
