#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/DocumentFiles.h"
#include "cli/ExitCode.h"
#include "document/ConfigDocument.h"
#include "document/ValueValidation.h"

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
            tr("Lists each parameter whose value fails its check. Exit code 3 when there is one."));
    }

    int run(const QCommandLineParser& parser, Console& console) override
    {
        const QStringList args = parser.positionalArguments();
        if (args.size() != 1) {
            console.error(tr("validate needs exactly one file; see \"validate --help\"."));
            return ExitUsage;
        }
        ConfigDocument document;
        if (const int code = DocumentFiles::load(args.first(), document, console))
            return code;

        const QList<const ConfigElement*> params = DocumentFiles::parameters(document.RootElement());
        QString report;
        int failures = 0;
        for (const ConfigElement* param : params) {
            const QString value = param->attribute(QStringLiteral("param_value"));
            QString documentError;
            if (ValidateParamValue(param, value, &documentError))
                continue;
            ++failures;
            report +=
                tr("%1 (%2): \"%3\" is not valid for type %4, limits %5..%6")
                    .arg(DocumentFiles::idOf(param), DocumentFiles::describe(param), value,
                         param->attribute(QStringLiteral("param_type")), param->attribute(QStringLiteral("param_min")),
                         param->attribute(QStringLiteral("param_max")));
            if (!documentError.isEmpty())
                report += QLatin1String(" (") + documentError + QLatin1Char(')');
            report += QLatin1Char('\n');
        }
        if (failures == 0) {
            console.out(tr("%1: all %2 parameters are valid.\n").arg(args.first()).arg(params.size()));
            return ExitOk;
        }
        console.out(report +
                    tr("%1: %2 of %3 parameters are not valid.\n").arg(args.first()).arg(failures).arg(params.size()));
        return ExitIncomplete;
    }
};

} // namespace

std::unique_ptr<Command> makeValidateCommand()
{
    return std::make_unique<ValidateCommand>();
}

} // namespace zr::cli
