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

int runBulk(DeviceSession& session, BulkTransfer::Operation operation, Console& console)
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
    if (!outcome.started) {
        console.error(reading ? tr("the read did not start (see the message above).")
                              : tr("the write did not start (see the message above)."));
        return ExitUnusable;
    }

    if (!outcome.failedIds.isEmpty()) {
        QString summary =
            reading ? tr("%1 of %2 parameters were not answered:\n").arg(outcome.failedIds.size()).arg(total)
                    : tr("%1 of %2 parameters were not confirmed:\n").arg(outcome.failedIds.size()).arg(total);
        for (const QString& id : outcome.failedIds) {
            const ConfigElement* element = ConfigDocument::FindParamElement(root, id);
            summary += QStringLiteral("  %1 %2\n").arg(id, element ? DocumentFiles::describe(element) : QString());
        }
        console.out(summary);
    }
    if (outcome.stopped) {
        // Parameters never requested are not in the engine's report: say so plainly.
        console.out(reading ? tr("The read was stopped before its end: parameters not yet requested keep the "
                                 "values they had.\n")
                            : tr("The write was stopped before its end: parameters not yet sent were not written.\n"));
    }
    if (session.portLost())
        return ExitUnusable;
    if (outcome.stopped || !outcome.failedIds.isEmpty())
        return ExitIncomplete;
    return ExitOk;
}

} // namespace zr::cli
