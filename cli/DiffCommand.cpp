/*
 * Compares two configurations by parameter id and prints what differs. The second side is either
 * another file or a copy filled with the device's answers; both ways end in compare(), which turns
 * each side into a ValueTable and builds one report. With a device, the order is fixed: the file
 * is loaded, the port opened, the model checked, the values read, and the port closed before
 * anything is compared. A read that did not run to its end is never compared.
 */
#include "cli/AppLoop.h"
#include "cli/BulkCommands.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/DeviceSession.h"
#include "cli/DocumentFiles.h"
#include "cli/ExitCode.h"
#include "cli/ProgressMeter.h"
#include "cli/RunSettings.h"
#include "device/CopyReader.h"
#include "document/ConfigDocument.h"
#include "document/ConfigNames.h"

#include <QCoreApplication>
#include <QHash>

namespace zr::cli {

namespace {

// id -> value, first occurrence of an id winning, the ids in document order, and how often
// each id occurs (a file the tool wrote holds each once).
struct ValueTable
{
    QHash<QString, QString> values;
    QHash<QString, int> occurrences;
    QStringList order;

    explicit ValueTable(const ConfigDocument& document)
    {
        for (const ConfigElement* param : DocumentFiles::parameters(document.rootElement())) {
            // The counter starts at 0 when an id is first looked up, and the test sees it before
            // the increment. With 00AF=5 followed by 00AF=7, the first pass stores 5 and the
            // second only raises the count to 2, so `order` lists the id once.
            const QString id = DocumentFiles::idOf(param);
            if (occurrences[id]++ > 0)
                continue;
            values.insert(id, param->attribute(xml::ParamValue));
            order.append(id);
        }
    }
};

class DiffCommand final : public Command
{
    Q_DECLARE_TR_FUNCTIONS(zr::cli::DiffCommand)
public:
    QString name() const override { return QStringLiteral("diff"); }
    QString summary() const override { return tr("List the parameters whose values differ between two files."); }

    void configure(QCommandLineParser& parser) override
    {
        parser.addPositionalArgument(QStringLiteral("a"), tr("First configuration file."));
        parser.addPositionalArgument(QStringLiteral("b"), tr("Second configuration file (not with --port)."));
        DeviceSession::addOptions(parser);
        parser.addOption(retriesOption());
        parser.addOption({QStringLiteral("force"),
                          tr("With --port: compare a file of another model than the device's all the same.")});
        parser.setApplicationDescription(tr("Compares parameters by id: values that differ, ids present in one "
                                            "file only and ids a file holds more than once. Control characters "
                                            "in values are shown escaped (\\r, \\n, \\t, \\xHH). Exit code 0 when "
                                            "they match, 3 when they differ.\n"
                                            "With --port P, compares one file with the device: the device's "
                                            "values for the file's ids are read into a copy, never into the file. "
                                            "The device is identified first, and a file of another model is "
                                            "refused (exit code 2) unless --force."));
    }

    int run(const QCommandLineParser& parser, Console& console) override
    {
        const QStringList args = parser.positionalArguments();
        // --port picks the mode, and with it how many files are needed: one beside a device, two
        // without.
        if (parser.isSet(QStringLiteral("port"))) {
            if (args.size() != 1) {
                console.error(tr("diff --port P needs exactly one FILE; see \"diff --help\"."));
                return ExitUsage;
            }
            return againstDevice(parser, args.first(), console);
        }
        if (args.size() != 2) {
            console.error(tr("diff needs two files; see \"diff --help\"."));
            return ExitUsage;
        }
        ConfigDocument a;
        ConfigDocument b;
        if (const int code = DocumentFiles::load(args[0], a, console))
            return code;
        if (const int code = DocumentFiles::load(args[1], b, console))
            return code;
        // Two files leave no id unanswered, and duplicates are to be reported for both of them.
        return compare(a, b, args[0], args[1], {}, false, console);
    }

private:
    // Returns the exit code of the first step that fails. Settings, retries and file are dealt
    // with before the port is opened, so a mistake in any of them never touches the device.
    static int againstDevice(const QCommandLineParser& parser, const QString& file, Console& console)
    {
        RunSettings settings;
        if (const int code = settings.load(parser, console))
            return code;
        DeviceSession session(console, parser.isSet(QStringLiteral("verbose")));
        if (const int code = applyRetries(parser, session, console))
            return code;
        // The document belongs to the session's context, so the session has to outlive the
        // comparison at the end.
        ConfigDocument& document = session.context.document();
        if (const int code = DocumentFiles::load(file, document, console))
            return code;
        if (const int code = session.open(parser, settings))
            return code;
        DeviceIdentifier::Identity identity;
        if (const int code = checkDeviceModel(session, document, parser.isSet(QStringLiteral("force")),
                                              ModelCheck::Compare, identity, console)) {
            session.close();
            return code;
        }
        // A stop during identification may find no bulk transfer to cancel and then leaves just
        // the flag; without this test the whole read would still begin.
        if (session.stopRequested()) {
            session.close();
            console.error(tr("stopped before the device was read; nothing is compared."));
            return ExitIncomplete;
        }
        // Declared outside the block because the reader and the meter end with it, while the
        // result is needed for the checks and the comparison.
        CopyReader::Result read;
        {
            ProgressMeter meter(console, tr("Reading"),
                                static_cast<int>(DocumentFiles::parameters(document.rootElement()).size()));
            QObject::connect(&session.bulk, &BulkTransfer::progressChanged, &session.link,
                             [&meter](int percent) { meter.update(percent); });
            CopyReader reader(session.bulk, session.context);
            AppLoop::runUntil(&reader, &CopyReader::finished, [&] {
                reader.start(document.rootElement());
                return true;
            });
            read = reader.takeResult();
        }
        const bool lost = session.portLost();
        session.close();
        // These checks go from the gravest outcome to the mildest: a lost port may also leave the
        // read silent or stopped, and the operator should be told the real cause.
        if (!read.started || lost) {
            console.error(tr("the device could not be read (see the message above)."));
            return ExitUnusable;
        }
        // The ids after the first lines were never asked: the copy still holds the file's values for them.
        if (read.deviceSilent)
            return reportSilentDevice(tr("read"), tr("nothing was compared"), console);
        // A stopped read leaves ids that were not asked, and their values in the copy are still
        // the file's: they would pass as equal.
        if (read.stopped) {
            console.error(tr("the read was stopped; nothing is compared."));
            return ExitIncomplete;
        }
        return compare(document, *read.copy, file, session.portName(), read.unansweredIds, true, console);
    }

    // `unanswered`: ids the second side could not give, reported instead of compared.
    static int compare(const ConfigDocument& a, const ConfigDocument& b, const QString& aName, const QString& bName,
                       const QStringList& unanswered, bool fromDevice, Console& console)
    {
        const ValueTable left(a);
        const ValueTable right(b);
        const QStringList args{aName, bName};

        QString report;
        int differences = 0;
        // A duplicate makes "same" meaningless for its id: which of its values would a device get?
        const auto duplicates = [&](const ValueTable& table, const QString& file) {
            for (const QString& id : table.order) {
                if (table.occurrences.value(id) > 1) {
                    report += tr("%1: held %2 times in %3\n")
                                  .arg(DocumentFiles::shown(id))
                                  .arg(table.occurrences.value(id))
                                  .arg(file);
                    ++differences;
                }
            }
        };
        duplicates(left, args[0]);
        // A copy read from the device holds the file's duplicates again: say so once.
        if (!fromDevice)
            duplicates(right, args[1]);
        for (const QString& id : left.order) {
            const auto other = right.values.constFind(id);
            // Tested before the values, so an id without an answer is never called equal,
            // different or missing.
            if (unanswered.contains(id)) {
                report += tr("%1: no answer from %2\n").arg(DocumentFiles::shown(id), args[1]);
                ++differences;
            } else if (other == right.values.cend()) {
                report += tr("%1: only in %2\n").arg(DocumentFiles::shown(id), args[0]);
                ++differences;
            } else if (*other != left.values.value(id)) {
                // All three texts go into a single arg() call, so a value that holds "%2" is not
                // taken for a placeholder.
                report += tr("%1: \"%2\" -> \"%3\"\n")
                              .arg(DocumentFiles::shown(id), DocumentFiles::shown(left.values.value(id), -1),
                                   DocumentFiles::shown(*other, -1));
                ++differences;
            }
        }
        for (const QString& id : right.order) {
            if (!left.values.contains(id)) {
                report += tr("%1: only in %2\n").arg(DocumentFiles::shown(id), args[1]);
                ++differences;
            }
        }
        // With no difference both sides hold the same ids, once each, so the size of the left list
        // speaks for both.
        if (differences == 0) {
            console.out(tr("The files hold the same %1 parameters with the same values.\n").arg(left.order.size()));
            return ExitOk;
        }
        console.out(report);
        return ExitIncomplete;
    }
};

} // namespace

std::unique_ptr<Command> makeDiffCommand()
{
    return std::make_unique<DiffCommand>();
}

} // namespace zr::cli
