/*
 * Saves the built-in template of a model to a file by loading it into a document and handing that
 * document to the saver.
 */
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/DocumentFiles.h"
#include "cli/ExitCode.h"
#include "document/ConfigDocument.h"
#include "session/DocumentStore.h"

#include <QCoreApplication>

namespace zr::cli {

namespace {

class TemplateCommand final : public Command
{
    Q_DECLARE_TR_FUNCTIONS(zr::cli::TemplateCommand)
public:
    QString name() const override { return QStringLiteral("template"); }
    QString summary() const override { return tr("Save the built-in template of a model as a configuration file."); }

    void configure(QCommandLineParser& parser) override
    {
        parser.addPositionalArgument(QStringLiteral("model"), tr("Model: %1.").arg(DocumentStore::modelNames()));
        parser.addOption(
            {{QStringLiteral("o"), QStringLiteral("output")}, tr("File to write."), QStringLiteral("OUT")});
    }

    int run(const QCommandLineParser& parser, Console& console) override
    {
        const QStringList args = parser.positionalArguments();
        // The output option is checked here because a QCommandLineParser option cannot be marked
        // as required.
        if (args.size() != 1 || !parser.isSet(QStringLiteral("output"))) {
            console.error(tr("template needs a model and -o OUT; see \"template --help\"."));
            return ExitUsage;
        }
        ConfigDocument document;
        // The model name is passed on as typed. A non-zero code ends the command before the output
        // file is touched.
        if (const int code = DocumentFiles::loadTemplate(args.first(), document, console))
            return code;
        // The saver's code becomes the exit code, so a failed save is not reported as success.
        return DocumentFiles::save(document, parser.value(QStringLiteral("output")), console);
    }
};

} // namespace

std::unique_ptr<Command> makeTemplateCommand()
{
    return std::make_unique<TemplateCommand>();
}

} // namespace zr::cli
