#include "cli/BulkCommands.h"

#include "cli/Console.h"
#include "cli/DeviceSession.h"
#include "cli/DocumentFiles.h"
#include "cli/ExitCode.h"
#include "cli/ProgressMeter.h"
#include "document/ConfigDocument.h"

#include <QCoreApplication>

namespace zr::cli {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("zr::cli::BulkCommands", text);
}

} // namespace

int runBulk(DeviceSession& session, BulkTransfer::Operation operation, Console& console, BulkTransfer::Outcome* result)
{
    const bool reading = operation == BulkTransfer::Operation::Read;
    ConfigElement* root = session.context.document().RootElement();
    const int total = static_cast<int>(DocumentFiles::parameters(root).size());
    BulkTransfer::Outcome outcome;
    {
        ProgressMeter meter(console, reading ? tr("Reading") : tr("Writing"), total);
        QObject::connect(&session.bulk, &BulkTransfer::progressChanged, &session.link,
                         [&meter](int percent) { meter.update(percent); });
        outcome = reading ? session.bulk.BulkRead(root) : session.bulk.BulkWrite(root);
        QObject::disconnect(&session.bulk, &BulkTransfer::progressChanged, &session.link, nullptr);
    }
    if (result)
        *result = outcome;
    if (!outcome.started) {
        console.error(reading ? tr("the read did not start (see the message above).")
                              : tr("the write did not start (see the message above)."));
        return ExitUnusable;
    }
    root = session.context.document().RootElement();
    auto described = [root](const QString& id) {
        const ConfigElement* element = ConfigDocument::FindParamElement(root, id);
        return element ? DocumentFiles::describe(element) : QString();
    };

    if (outcome.deviceSilent) {
        console.error(tr("the device does not answer the password or the requests: none of the first %1 request "
                         "lines got an answer, so the %2 stopped there and nothing was %3. Check the password "
                         "(--password-file, ZRCONFIG_PASSWORD or the settings), the port speed (--baud), the cable "
                         "and that --port names the port the device is on.")
                          .arg(BulkTransfer::kSilentLineLimit)
                          .arg(reading ? tr("read") : tr("write"), reading ? tr("saved") : tr("written")));
        return ExitUnusable;
    }
    if (!outcome.failedIds.isEmpty()) {
        QString summary =
            reading ? tr("%1 of %2 parameters were not answered:\n").arg(outcome.failedIds.size()).arg(total)
                    : tr("%1 of %2 parameters were not confirmed:\n").arg(outcome.failedIds.size()).arg(total);
        for (const QString& id : outcome.failedIds)
            summary += QStringLiteral("  %1 %2\n").arg(id, described(id));
        console.out(summary);
    }
    if (!outcome.mismatches.isEmpty()) {
        QString summary =
            tr("%1 parameters were confirmed with another value than the one sent:\n").arg(outcome.mismatches.size());
        for (const BulkTransfer::Mismatch& m : std::as_const(outcome.mismatches))
            summary += tr("  %1 %2: sent \"%3\", confirmed \"%4\"\n")
                           .arg(m.id, described(m.id), DocumentFiles::shown(m.sent), DocumentFiles::shown(m.confirmed));
        console.out(summary);
    }
    if (outcome.stopped) {
        console.out(reading ? tr("The read was stopped before its end.\n")
                            : tr("The write was stopped before its end: parameters never asked were not written.\n"));
    }
    console.out((reading ? tr("%1 of %2 parameters answered, %3 asked without an answer, %4 never asked.\n")
                         : tr("%1 of %2 parameters confirmed, %3 asked without an answer, %4 never asked.\n"))
                    .arg(outcome.answered())
                    .arg(outcome.total)
                    .arg(outcome.failedIds.size())
                    .arg(outcome.neverAsked));
    if (session.portLost())
        return ExitUnusable;
    if (outcome.stopped || !outcome.failedIds.isEmpty() || !outcome.mismatches.isEmpty())
        return ExitIncomplete;
    return ExitOk;
}

} // namespace zr::cli
