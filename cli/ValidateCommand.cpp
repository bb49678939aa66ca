/*
 * Checks a configuration file without a device. The file is loaded into a document, the id checks
 * and the value checks each give a list of problems, and the joined list decides both the printed
 * report and the exit code.
 */
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/DocumentFiles.h"
#include "cli/ExitCode.h"
#include "document/ConfigDocument.h"
#include "document/DocumentCheck.h"

#include <QCoreApplication>

namespace zr::cli {

namespace {

class ValidateCommand final : public Command
{
    Q_DECLARE_TR_FUNCTIONS(zr::cli::ValidateCommand)
public:
    QString name() const override { return QStringLiteral("validate"); }
    QString summary() const override
    {
        return tr("Check every value of a configuration file against its type and limits.");
    }

    void configure(QCommandLineParser& parser) override
    {
        parser.addPositionalArgument(QStringLiteral("file"), tr("Configuration file to check."));
        parser.setApplicationDescription(
            tr("Lists each parameter whose value fails its type or limits or holds \";\", CR or LF, each id that "
               "is not four hexadecimal digits and each id held more than once: what write would refuse. Exit "
               "code 3 when there is one."));
    }

    int run(const QCommandLineParser& parser, Console& console) override
    {
        const QStringList args = parser.positionalArguments();
        if (args.size() != 1) {
            console.error(tr("validate needs exactly one file; see \"validate --help\"."));
            return ExitUsage;
        }
        ConfigDocument document;
        // A file that cannot be loaded ends with the loader's own code, so it is not confused with
        // a file that holds problems.
        if (const int code = DocumentFiles::load(args.first(), document, console))
            return code;

        // Collected only for the totals in the two messages; the checks walk the document
        // themselves.
        const QList<const ConfigElement*> params = DocumentFiles::parameters(document.rootElement());
        // The same checks a write makes before it sends anything.
        const QList<DocumentProblem> problems =
            DocumentCheck::idProblems(document.rootElement()) + DocumentCheck::valueProblems(document.rootElement());
        const QString report = DocumentFiles::describeProblems(problems);
        // Counts problems, not parameters: the two lists are joined without merging, so a
        // parameter found by both checks counts twice.
        const qsizetype failures = problems.size();
        if (failures == 0) {
            console.out(tr("%1: all %2 parameters are valid.\n").arg(args.first()).arg(params.size()));
            return ExitOk;
        }
        // The problems are the result asked for, not an error of the command, so they go to
        // stdout.
        console.out(report +
                    tr("%1: %2 problem(s) among %3 parameters.\n").arg(args.first()).arg(failures).arg(params.size()));
        return ExitIncomplete;
    }
};

} // namespace

std::unique_ptr<Command> makeValidateCommand()
{
    return std::make_unique<ValidateCommand>();
}

} // namespace zr::cli
