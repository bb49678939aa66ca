/*
 * Asks one device for its model, firmware and IMEI and prints them as three plain lines. The
 * command line and the settings are checked before the port is opened; after that, signal handlers
 * put the answers into local variables while a wait of limited length runs. The lines are printed
 * before the exit code is chosen, so a partial answer still reaches the user. The model is read
 * from the session's context, the other two from the dispatcher's signals.
 */
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/DeviceSession.h"
#include "cli/DocumentFiles.h"
#include "cli/ExitCode.h"
#include "cli/RunSettings.h"
#include "document/DeviceCatalogue.h"

#include <QCoreApplication>

namespace zr::cli {

namespace {

class IdentifyCommand final : public Command
{
    Q_DECLARE_TR_FUNCTIONS(zr::cli::IdentifyCommand)
public:
    QString name() const override { return QStringLiteral("identify"); }
    QString summary() const override { return tr("Ask the device for its model, firmware and IMEI."); }

    void configure(QCommandLineParser& parser) override
    {
        DeviceSession::addOptions(parser);
        parser.addOption({QStringLiteral("wait"), tr("Milliseconds to wait for the answers (default 2000)."),
                          QStringLiteral("MS"), QStringLiteral("2000")});
        parser.setApplicationDescription(
            tr("Prints three lines: Model, Firmware and IMEI. Exit code 3 when the model or the IMEI did not come."));
    }

    int run(const QCommandLineParser& parser, Console& console) override
    {
        if (!parser.positionalArguments().isEmpty()) {
            console.error(tr("identify takes no arguments; see \"identify --help\"."));
            return ExitUsage;
        }
        int wait = 0;
        if (!readMilliseconds(parser, QStringLiteral("wait"), console, wait))
            return ExitUsage;
        RunSettings settings;
        if (const int code = settings.load(parser, console))
            return code;
        DeviceSession session(console, parser.isSet(QStringLiteral("verbose")));
        if (const int code = session.open(parser, settings))
            return code;

        // Filled by reference from the handlers below while the wait runs; an answer that does not
        // come leaves its string empty.
        QString firmware;
        QString imei;
        bool versionSeen = false;
        QObject::connect(&session.dispatcher, &ResponseDispatcher::firmwareReceived, &session.link,
                         [&](const QString& text) {
                             firmware = text;
                             versionSeen = true;
                         });
        QObject::connect(&session.dispatcher, &ResponseDispatcher::imeiReceived, &session.link,
                         [&](const QString& text) { imei = text; });
        // A change of model counts as the version answer too, so either signal satisfies that half
        // of the wait.
        QObject::connect(&session.context, &DeviceContext::deviceTypeChanged, &session.link,
                         [&] { versionSeen = true; });
        // Start from unknown, so the model printed later is one recognised after this point.
        session.context.setDeviceType(DeviceCatalogue::kUnknown);
        session.actions.identifyDevice();
        session.waitUntil([&] { return versionSeen && !imei.isEmpty(); }, wait);
        // Asked before close(), so that closing the port here cannot be taken for losing it.
        const bool lost = session.portLost();
        session.close();

        const int type = session.context.deviceType();
        // Types not above kUnknown are not looked up; model stays null and the text of the type is
        // printed in its place.
        const DeviceModel* model = type > DeviceCatalogue::kUnknown ? DeviceCatalogue::model(type) : nullptr;
        console.out(tr("Model: %1\nFirmware: %2\nIMEI: %3\n")
                        .arg(model ? model->modelName : ResponseDispatcher::deviceTypeText(type),
                             DocumentFiles::shown(firmware, -1), DocumentFiles::shown(imei, -1)));
        // A lost port outranks missing answers and gives exit code 2.
        if (lost)
            return ExitUnusable;
        // An empty firmware alone is no failure. With model and IMEI both missing, one message
        // names the two.
        if (!model || imei.isEmpty()) {
            QStringList missing;
            if (!model)
                missing.append(tr("model (some models cannot be recognised by their version reply)"));
            if (imei.isEmpty())
                missing.append(tr("IMEI"));
            console.error(tr("the device did not tell its %1 within %2 ms.").arg(missing.join(tr(" and "))).arg(wait));
            return ExitIncomplete;
        }
        return ExitOk;
    }
};

} // namespace

std::unique_ptr<Command> makeIdentifyCommand()
{
    return std::make_unique<IdentifyCommand>();
}

} // namespace zr::cli
