/*
 * Takes a whole configuration document to or from the device and turns what happened into printed
 * lines and an exit code. The checks of the file, of the unit values and of plain option values
 * need no device session, while the model check and the transfers do. Both ways of transferring,
 * the plain one and the one with backup, comparison and read-back, work on the document held by
 * the session's context and share one summary of the transfer. The model check also fills the
 * device identity that the checked write then needs for its backup and its report. Each step
 * returns an exit code, and ExitOk means that the command may go on.
 */
#include "cli/BulkCommands.h"

#include "cli/AppLoop.h"
#include "cli/Console.h"
#include "cli/DeviceSession.h"
#include "cli/DocumentFiles.h"
#include "cli/ExitCode.h"
#include "cli/ProgressMeter.h"
#include "document/ConfigDocument.h"
#include "document/DeviceCatalogue.h"
#include "document/DocumentCheck.h"
#include "session/UnitValues.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

namespace zr::cli {

namespace {

// Free functions have no tr() of their own, so this one looks texts up under a fixed context.
// Translation entries must carry the same context name, or the source text is shown untranslated.
QString tr(const char* text)
{
    return QCoreApplication::translate("zr::cli::BulkCommands", text);
}

// Handed to the identifier in checkDeviceModel. The event loop there has no limit of its own, so
// the wait ends when the identifier signals that it has finished.
constexpr int kIdentifyWaitMs = 3000;

} // namespace

// Runs one transfer to its end and returns the exit code summarizeBulk chooses. Every operation
// other than Read is treated as a write. `result` may be null; otherwise it receives the outcome
// even when the transfer did not start.
int runBulk(DeviceSession& session, BulkTransfer::Operation operation, Console& console, BulkTransfer::Outcome* result)
{
    const bool reading = operation == BulkTransfer::Operation::Read;
    ConfigElement* root = session.context.document().rootElement();
    const int total = static_cast<int>(DocumentFiles::parameters(root).size());
    BulkTransfer::Outcome outcome;
    {
        // The inner block ends the meter's life before the summary is printed. The progress lambda
        // holds the meter by reference, so its connection has to be cut before the block closes.
        ProgressMeter meter(console, reading ? tr("Reading") : tr("Writing"), total);
        QObject::connect(&session.bulk, &BulkTransfer::progressChanged, &session.link,
                         [&meter](int percent) { meter.update(percent); });
        // The outcome reaches this function only through this signal, so the connection must stand
        // before start() is called: a transfer that finishes within its start would otherwise
        // leave `outcome` as constructed.
        const QMetaObject::Connection done =
            QObject::connect(&session.bulk, &BulkTransfer::finished, &session.link,
                             [&outcome](const BulkTransfer::Outcome& finished) { outcome = finished; });
        AppLoop::runUntil(&session.bulk, &BulkTransfer::finished, [&] {
            return session.bulk.start(reading ? BulkTransfer::Operation::Read : BulkTransfer::Operation::Write, root);
        });
        // Sender and context belong to the session and outlive this call, while the lambdas refer
        // to locals. Left connected, the next transfer would write into dead objects. The second
        // call drops every progressChanged connection from bulk to link, not just the one made
        // here.
        QObject::disconnect(done);
        QObject::disconnect(&session.bulk, &BulkTransfer::progressChanged, &session.link, nullptr);
    }
    if (result)
        *result = outcome;
    return summarizeBulk(session, operation, outcome, console);
}

// Prints the lists first and decides afterwards, the gravest case first: not started, silent
// device or lost port give ExitUnusable; a stop, an unanswered id or a mismatch gives
// ExitIncomplete; otherwise ExitOk. For example, a write of 720 parameters with 3 failed ids on a
// working port lists those 3 and returns ExitIncomplete.
int summarizeBulk(DeviceSession& session, BulkTransfer::Operation operation, const BulkTransfer::Outcome& outcome,
                  Console& console)
{
    const bool reading = operation == BulkTransfer::Operation::Read;
    const int total = outcome.total;
    if (!outcome.started) {
        console.error(reading ? tr("the read did not start (see the message above).")
                              : tr("the write did not start (see the message above)."));
        return ExitUnusable;
    }
    ConfigElement* root = session.context.document().rootElement();
    // An id that is not in the document gives an empty description, so its line shows the id
    // alone.
    auto described = [root](const QString& id) {
        const ConfigElement* element = ConfigDocument::findParamElement(root, id);
        return element ? DocumentFiles::describe(element) : QString();
    };

    // A read from a silent device has nothing to report; a write names every parameter it left.
    if (outcome.deviceSilent && reading)
        return reportSilentDevice(tr("read"), tr("nothing was saved"), console);
    if (!outcome.failedIds.isEmpty()) {
        QString summary =
            reading ? tr("%1 of %2 parameters were not answered:\n").arg(outcome.failedIds.size()).arg(total)
                    : tr("%1 of %2 parameters were not confirmed:\n").arg(outcome.failedIds.size()).arg(total);
        for (const QString& id : outcome.failedIds)
            summary += QStringLiteral("  %1 %2\n").arg(id, described(id));
        console.out(summary);
    }
    // Only a write names these ids one by one, because the operator must know which values the
    // device did not get. For a read, the count in the closing line is enough.
    if (!reading && !outcome.neverSentIds.isEmpty()) {
        QString summary =
            tr("%1 of %2 parameters were never sent, so not written:\n").arg(outcome.neverSentIds.size()).arg(total);
        for (const QString& id : outcome.neverSentIds)
            summary += QStringLiteral("  %1 %2\n").arg(id, described(id));
        console.out(summary);
    }
    if (!outcome.mismatches.isEmpty()) {
        QString summary =
            tr("%1 parameters were confirmed with another value than the one sent:\n").arg(outcome.mismatches.size());
        // The arg() with several strings fills all markers in one pass. A value from the device
        // that itself contains "%1" therefore stays as it is, where chained calls would replace
        // it.
        for (const BulkTransfer::Mismatch& m : std::as_const(outcome.mismatches))
            summary += tr("  %1 %2: sent \"%3\", confirmed \"%4\"\n")
                           .arg(m.id, described(m.id), DocumentFiles::shown(m.sent), DocumentFiles::shown(m.confirmed));
        console.out(summary);
    }
    if (outcome.stopped) {
        console.out(reading ? tr("The read was stopped before its end.\n")
                            : tr("The write was stopped before its end: parameters never asked were not written.\n"));
    }
    // The parentheses around the choice matter: without them the arg() calls would belong to the
    // write text alone, and a read would print its bare markers.
    console.out((reading ? tr("%1 of %2 parameters answered, %3 asked without an answer, %4 never asked.\n")
                         : tr("%1 of %2 parameters confirmed, %3 asked without an answer, %4 never asked.\n"))
                    .arg(outcome.answered())
                    .arg(outcome.total)
                    .arg(outcome.failedIds.size())
                    .arg(outcome.neverAsked));
    // Only a write gets here with a silent device, as a read has returned above. It comes after
    // the lists because its message refers to them.
    if (outcome.deviceSilent)
        return reportSilentDevice(tr("write"),
                                  tr("the parameters on those lines were sent without a confirmation (the device may "
                                     "hold their new values) and the rest were never sent (all listed above)"),
                                  console);
    // Tested before the incomplete cases: a lost port usually leaves unanswered ids too, and the
    // port is the graver news.
    if (session.portLost())
        return ExitUnusable;
    if (outcome.stopped || !outcome.failedIds.isEmpty() || !outcome.mismatches.isEmpty())
        return ExitIncomplete;
    return ExitOk;
}

// `operation` and `outcome` are phrases already translated, put into the middle of the sentence.
// The number fills %1 first, then the two phrases fill %2 and %3 together. The result is the same
// ExitUnusable each time, so callers can return it directly.
int reportSilentDevice(const QString& operation, const QString& outcome, Console& console)
{
    console.error(tr("the device does not answer the password or the requests: none of the first %1 request "
                     "lines got an answer, so the %2 stopped there; %3. Check the password "
                     "(--password-file, ZRCONFIG_PASSWORD or the settings), the port speed (--baud), the cable "
                     "and that --port names the port the device is on.")
                      .arg(BulkTransfer::kSilentLineLimit)
                      .arg(operation, outcome));
    return ExitUnusable;
}

// ExitOk means the file may be written, either because nothing was found or because force was
// given. Malformed ids are decided before `force` is looked at, so no option gets past them.
int checkFileForWrite(const QString& path, const ConfigDocument& document, WriteForce force, Console& console)
{
    QList<DocumentProblem> problems = DocumentCheck::idProblems(document.rootElement());
    // Only this kind of id problem is beyond force; id problems of another kind and all value
    // problems can be overridden.
    const bool malformed = std::any_of(problems.cbegin(), problems.cend(), [](const DocumentProblem& p) {
        return p.kind == DocumentProblem::Kind::MalformedId;
    });
    problems += DocumentCheck::valueProblems(document.rootElement());
    if (problems.isEmpty())
        return ExitOk;
    // Everything found is printed before the verdict, since each message below points to the list
    // above it.
    console.out(DocumentFiles::describeProblems(problems));
    if (malformed) {
        // "setparam 02 46 1" would set another parameter than the one meant, whatever the operator wants.
        console.error(tr("%1 holds ids that are not four hexadecimal digits (listed above); such a file is "
                         "never written. Correct the ids first.")
                          .arg(path));
        return ExitIncomplete;
    }
    switch (force) {
    case WriteForce::Given:
        console.warning(tr("%1 does not pass its checks (listed above); written as --force asks.").arg(path));
        return ExitOk;
    case WriteForce::NotGiven:
        console.error(tr("%1 does not pass its checks (listed above), so nothing was written; --force writes it "
                         "all the same.")
                          .arg(path));
        return ExitIncomplete;
    // The calling command has no --force, so the message after the switch does not mention one.
    case WriteForce::NotOffered:
        break;
    }
    console.error(tr("%1 does not pass its checks (listed above), so nothing was written. Correct the file "
                     "first.")
                      .arg(path));
    return ExitIncomplete;
}

// The default "0" is what the parser returns when the option is absent, so readRetries needs no
// case of its own for that.
QCommandLineOption retriesOption()
{
    return {QStringLiteral("retries"),
            tr("Ask parameters left unanswered again, one line each, up to N more times (default 0)."),
            QStringLiteral("N"), QStringLiteral("0")};
}

// `retries` is overwritten even on failure: "abc" leaves 0 and "101" leaves 101. Use it only when
// the result is true. Both ends, 0 and 100, are accepted, and a number too large for an int fails
// the conversion.
bool readRetries(const QCommandLineParser& parser, Console& console, int& retries)
{
    bool ok = false;
    retries = parser.value(QStringLiteral("retries")).toInt(&ok);
    if (ok && retries >= 0 && retries <= 100)
        return true;
    console.error(
        tr("--retries takes a whole number from 0 to 100, not \"%1\".").arg(parser.value(QStringLiteral("retries"))));
    return false;
}

// The engine is touched only once the number has passed, so a usage error leaves the earlier
// setting in place.
int applyRetries(const QCommandLineParser& parser, DeviceSession& session, Console& console)
{
    int retries = 0;
    if (!readRetries(parser, console, retries))
        return ExitUsage;
    session.engine.retry().setRetries(retries);
    return ExitOk;
}

// An option left out passes; one given with nothing or only blanks does not. For --backup-dir this
// matters: runCheckedWrite takes an empty folder to mean that no backup is wanted, so an empty
// value would lead to a write without one.
bool checkNamed(const QCommandLineParser& parser, const QString& option, Console& console)
{
    if (!parser.isSet(option) || !parser.value(option).trimmed().isEmpty())
        return true;
    console.error(tr("--%1 is given empty; name a folder or file, or leave the option out.").arg(option));
    return false;
}

QCommandLineOption skipEqualOption()
{
    return {QStringLiteral("skip-equal"),
            tr("Send only the parameters whose value in the device differs from the file's: the device's values "
               "come from the backup (--backup-dir), else from a read made first. Every parameter of the file is "
               "then read back and compared, as --verify does.")};
}

QCommandLineOption unitValuesOption()
{
    return {QStringLiteral("unit-values"),
            tr("Each unit's own values: a CSV file (UTF-8) whose header is imei and parameter ids, one row per "
               "unit; a unit gets the file with its row's values put over it (an empty cell keeps the file's "
               "value). The whole file is checked before any port is opened (exit code 3). A unit whose IMEI "
               "has no row is not written: no-unit-values, exit code 3."),
            QStringLiteral("UNITS.csv")};
}

// `values` is assigned only on success and stays as it was on failure. A file that cannot be
// opened gives ExitUnusable, while one whose content does not fit the document gives
// ExitIncomplete.
int loadUnitValues(const QString& path, const ConfigDocument& document, session::UnitValues& values, Console& console)
{
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) {
        // The reason is picked in order: missing, then folder, then the rest, such as a file
        // without read permission or a named pipe.
        console.error(tr("the unit values %1 cannot be read: %2; nothing was sent.")
                          .arg(path, !file.exists() ? tr("no such file")
                                     : file.isDir() ? tr("it is a folder")
                                                    : tr("not a readable file")));
        return ExitUnusable;
    }
    Result<session::UnitValues> loaded = session::UnitValues::load(path, document);
    if (!loaded) {
        // One problem a line, each naming the file, the line and the id.
        QStringList problems = loaded.error().split(QLatin1Char('\n'));
        for (QString& problem : problems)
            problem = QLatin1String("  ") + DocumentFiles::shown(problem, -1);
        console.error(tr("the unit values do not fit the configuration file; nothing was sent:\n%1")
                          .arg(problems.join(QLatin1Char('\n'))));
        return ExitIncomplete;
    }
    // `loaded` is given up here and must not be used afterwards.
    values = std::move(loaded).value();
    return ExitOk;
}

// Makes the same checks with the same messages but drops the values, for a caller that wants only
// the verdict.
int checkUnitValues(const QString& path, const ConfigDocument& document, Console& console)
{
    session::UnitValues values;
    return loadUnitValues(path, document, values, console);
}

// runCheckedWrite looks these options up by the same literal names, so a rename has to be made in
// both places, and a parser passed to it needs all three added.
QList<QCommandLineOption> writeSafetyOptions()
{
    return {
        skipEqualOption(),
        {QStringLiteral("verify"),
         tr("Read every written parameter back and compare; differences are listed and give exit code 3.")},
        {QStringLiteral("backup-dir"),
         tr("Before writing, save the device's current values to DIR/<IMEI>/<yyyyMMdd-HHmmss>.<extension>; "
            "when that fails nothing is written."),
         QStringLiteral("DIR")},
    };
}

// Asks the device who it is, stores the answer in `identity`, and compares its model with the one
// the file's root element names. Apart from a lost port, only two known and different models
// without `force` stop the command; an unknown model on either side is told and let through.
int checkDeviceModel(DeviceSession& session, const ConfigDocument& document, bool force, ModelCheck purpose,
                     DeviceIdentifier::Identity& identity, Console& console)
{
    const ConfigElement* root = document.rootElement();
    int fileModel = DeviceCatalogue::kUnknown;
    // Position 0 is passed over. Without a root or a matching name, fileModel stays kUnknown; if
    // two entries shared a root name, the later one would win.
    for (int position = 1; position < DeviceCatalogue::count(); ++position)
        if (root && DeviceCatalogue::model(position)->rootName == root->name())
            fileModel = position;

    DeviceIdentifier identifier(session.engine);
    // The identifier is both sender and context, so this connection ends with it and needs no
    // disconnect, unlike those made on the session's objects.
    QObject::connect(&identifier, &DeviceIdentifier::finished, &identifier,
                     [&identity](const DeviceIdentifier::Identity& told) { identity = told; });
    AppLoop::runUntil(&identifier, &DeviceIdentifier::finished, [&] {
        identifier.start(kIdentifyWaitMs);
        return true;
    });
    // Must come before the models are compared: an identity cut short has no model, and an unknown
    // model lets a write go ahead.
    if (identity.portLost || session.portLost())
        return ExitUnusable;
    // Serves only to choose the message: a device that answered without naming a model is told
    // apart from one that said nothing.
    const bool heard = !identity.firmware.isEmpty() || !identity.imei.isEmpty();

    const bool writing = purpose == ModelCheck::Write;
    const int deviceModel = identity.deviceType;
    // A comparison changes nothing on the device, so one message covers both unknown cases. The
    // two unknown branches below are therefore reached by writes alone.
    if (!writing && (deviceModel == DeviceCatalogue::kUnknown || fileModel == DeviceCatalogue::kUnknown)) {
        console.out(tr("The device's model or the file's is not known: they cannot be compared; comparing the "
                       "values.\n"));
        return ExitOk;
    }
    if (deviceModel == DeviceCatalogue::kUnknown) {
        console.out(heard ? tr("The device's version reply names no model (as a ZR330's does): the file's model "
                               "cannot be compared; writing.\n")
                          : tr("The device did not tell its model: the file's model cannot be compared; "
                               "writing.\n"));
        return ExitOk;
    }
    if (fileModel == DeviceCatalogue::kUnknown) {
        console.out(tr("The file names no model of the list (its root element is \"%1\"); writing.\n")
                        .arg(root ? root->name() : QString()));
        return ExitOk;
    }
    if (fileModel == deviceModel)
        return ExitOk;
    const QString fileName = DeviceCatalogue::model(fileModel)->modelName;
    const QString deviceName = DeviceCatalogue::model(deviceModel)->modelName;
    // Both models are known and differ here. A Lumo file for a ZR720, say, gives a warning and
    // ExitOk with force, and an error and ExitUnusable without it.
    if (force) {
        console.warning((writing ? tr("the file is a %1 configuration and the device a %2; written as --force asks.")
                                 : tr("the file is a %1 configuration and the device a %2; compared as --force asks."))
                            .arg(fileName, deviceName));
        return ExitOk;
    }
    console.error((writing ? tr("the file is a %1 configuration but the device is a %2; nothing was written. --force "
                                "writes it all the same.")
                           : tr("the file is a %1 configuration but the device is a %2; nothing was compared. --force "
                                "compares them all the same."))
                      .arg(fileName, deviceName));
    return ExitUnusable;
}

// Ids sent without confirmation come first, then those never sent. The lists are simply joined,
// with no check for an id in both.
QStringList unwrittenIds(const CheckedWrite::Result& result)
{
    return result.unconfirmedIds + result.write.neverSentIds;
}

// CheckedWrite does the work, from backup to read-back; this function sets its options and turns
// its result into messages, an exit code and a result name. `identity` should come from
// checkDeviceModel, run before on the same device. A run that ends before the write returns early
// with its own message.
CheckedWriteRun runCheckedWrite(DeviceSession& session, const QCommandLineParser& parser,
                                const DeviceIdentifier::Identity& identity, Console& console)
{
    CheckedWriteRun run;
    run.imei = identity.imei;
    run.firmware = identity.firmware;
    CheckedWrite::Options options;
    options.verify = parser.isSet(QStringLiteral("verify"));
    options.skipEqual = parser.isSet(QStringLiteral("skip-equal"));
    options.backupFolder = parser.value(QStringLiteral("backup-dir"));
    options.imei = identity.imei;
    options.quietReadBack = true; // named below, in plain words
    if (!options.backupFolder.isEmpty() && identity.imei.isEmpty())
        console.warning(tr("the device did not tell its IMEI; the backup goes to the folder unknown-imei."));
    ConfigElement* root = session.context.document().rootElement();
    const int total = static_cast<int>(DocumentFiles::parameters(root).size());
    {
        ProgressMeter meter(console, tr("Writing"), total);
        QObject::connect(&session.bulk, &BulkTransfer::progressChanged, &session.link,
                         [&meter](int percent) { meter.update(percent); });
        CheckedWrite write(session.engine);
        AppLoop::runUntil(&write, &CheckedWrite::finished, [&] {
            write.start(root, options);
            return true;
        });
        // Taken over while `write` still exists, as it goes out of scope with the block;
        // everything below reads the copy in `run`.
        run.result = write.result();
        QObject::disconnect(&session.bulk, &BulkTransfer::progressChanged, &session.link, nullptr);
    }
    const CheckedWrite::Result& result = run.result;
    // The starting name covers the branches that set only ExitUnusable; the others replace it.
    run.resultName = QStringLiteral("port-error");
    if (!options.backupFolder.isEmpty() && !result.backup) {
        // A tracker lost is a port error in every step; the loss itself has been said.
        if (session.portLost()) {
            console.error(tr("no backup, so nothing was written: the port went away during the backup."));
            run.exitCode = ExitUnusable;
        } else if (result.stopped) {
            console.out(tr("Stopped during the backup: nothing was written.\n"));
            run.exitCode = ExitIncomplete;
            run.resultName = QStringLiteral("unconfirmed");
        } else {
            console.error(tr("no backup, so nothing was written: %1").arg(result.backup.error()));
            run.exitCode = ExitUnusable;
        }
        return run;
    }
    // The stop came in the read that --skip-equal makes before sending, so there is no transfer to
    // summarize.
    if (options.skipEqual && !result.started && result.stopped) {
        console.out(tr("Stopped while reading the device's values: nothing was written.\n"));
        run.exitCode = ExitIncomplete;
        run.resultName = QStringLiteral("unconfirmed");
        return run;
    }
    if (result.backup)
        console.out(tr("Backup of the device's previous values: %1\n").arg(result.backup.value()));
    // With 12 of 720 values differing, this prints "Sent 12 of 720" and the usual summary follows.
    // With none differing, sent is 0, the summary is skipped and the exit code depends on the port
    // alone.
    if (options.skipEqual && result.started) {
        run.sent = result.sent;
        console.out(tr("Sent %1 of %2 parameters; the device already held the others' values.\n")
                        .arg(result.sent)
                        .arg(result.parameters));
    }
    // A write that found nothing to send has no summary of its own: the read-back speaks.
    if (options.skipEqual && result.started && result.sent == 0)
        run.exitCode = session.portLost() ? ExitUnusable : ExitOk;
    else
        run.exitCode = summarizeBulk(session, BulkTransfer::Operation::Write, result.write, console);

    const WriteVerifier::Result& verification = result.verification;
    const auto name = [root](const QString& id) {
        const ConfigElement* element = ConfigDocument::findParamElement(root, id);
        return element ? DocumentFiles::describe(element) : QString();
    };
    if (result.verified && !verification.mismatches.isEmpty()) {
        QString summary = tr("%1 parameters differ when read back:\n").arg(verification.mismatches.size());
        for (const WriteVerifier::Mismatch& m : verification.mismatches)
            summary += tr("  %1 %2: written \"%3\", device holds \"%4\"\n")
                           .arg(m.id, name(m.id), DocumentFiles::shown(m.sent), DocumentFiles::shown(m.read));
        console.out(summary);
    }
    // Neither is a value set anywhere: the device still holds what it holds.
    QStringList silent;
    // Ids the device refused are told apart from those it left unanswered. With 0246 and 0247
    // unread and 0247 unknown, only 0246 is listed as silent.
    for (const QString& id : verification.unreadIds)
        if (!verification.unknownIds.contains(id))
            silent.append(id);
    if (result.verified && !silent.isEmpty()) {
        QString summary = tr("%1 parameters not read back: no answer from the device:\n").arg(silent.size());
        for (const QString& id : std::as_const(silent))
            summary += QStringLiteral("  %1 %2\n").arg(id, name(id));
        console.out(summary);
    }
    if (result.verified && !verification.unknownIds.isEmpty()) {
        QString summary = tr("%1 parameters not read back: the device does not know them (\"Invalid param ID\"):\n")
                              .arg(verification.unknownIds.size());
        for (const QString& id : verification.unknownIds)
            summary += QStringLiteral("  %1 %2\n").arg(id, name(id));
        console.out(summary);
    }
    // With --skip-equal the read-back covers every parameter of the file, not just those sent,
    // hence the two wordings.
    if (result.verified && verification.ok())
        console.out(options.skipEqual
                        ? tr("Verified: the device holds all %1 values of the file.\n").arg(verification.checked)
                        : tr("Verified: the device holds all %1 written values.\n").arg(verification.checked));

    const BulkTransfer::Outcome& written = result.write;
    // The final verdict goes from gravest to mildest and may override the summary's exit code.
    // With both failed ids and mismatches, the name is "unconfirmed", because that branch is
    // tested first.
    if (run.exitCode == ExitUnusable || !written.started || written.deviceSilent || session.portLost()) {
        run.exitCode = ExitUnusable;
    } else if (written.stopped || !written.failedIds.isEmpty() || result.stopped) {
        run.exitCode = ExitIncomplete;
        run.resultName = QStringLiteral("unconfirmed");
    } else if (!written.mismatches.isEmpty() || (result.verified && !verification.ok())) {
        // A read-back that is not clean lands here even when every line of the write was
        // confirmed, turning the summary's ExitOk into ExitIncomplete.
        run.exitCode = ExitIncomplete;
        run.resultName = QStringLiteral("mismatch");
    } else {
        // The exit code needs no change: whatever would have made the summary return anything but
        // ExitOk has been caught by the branches above.
        run.resultName = QStringLiteral("ok");
    }
    return run;
}

} // namespace zr::cli
