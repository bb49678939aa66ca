#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/DocumentFiles.h"
#include "cli/ExitCode.h"
#include "document/ConfigDocument.h"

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
        for (const ConfigElement* param : DocumentFiles::parameters(document.RootElement())) {
            const QString id = DocumentFiles::idOf(param);
            if (occurrences[id]++ > 0)
                continue;
            values.insert(id, param->attribute(QStringLiteral("param_value")));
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
        parser.addPositionalArgument(QStringLiteral("b"), tr("Second configuration file."));
        parser.setApplicationDescription(tr("Compares parameters by id: values that differ, ids present in one "
                                            "file only and ids a file holds more than once. Control characters "
                                            "in values are shown escaped (\\r, \\n, \\t, \\xHH). Exit code 0 when "
                                            "they match, 3 when they differ."));
    }

    int run(const QCommandLineParser& parser, Console& console) override
    {
        const QStringList args = parser.positionalArguments();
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
        const ValueTable left(a);
        const ValueTable right(b);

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
        duplicates(right, args[1]);
        for (const QString& id : left.order) {
            const auto other = right.values.constFind(id);
            if (other == right.values.cend()) {
                report += tr("%1: only in %2\n").arg(DocumentFiles::shown(id), args[0]);
                ++differences;
            } else if (*other != left.values.value(id)) {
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
