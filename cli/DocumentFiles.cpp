#include "cli/DocumentFiles.h"

#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileReader.h"
#include "document/ConfigFileWriter.h"
#include "document/DeviceCatalogue.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <vector>

namespace zr::cli::DocumentFiles {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("zr::cli::DocumentFiles", text);
}

const QLatin1String ParamNum("param_num");

} // namespace

int load(const QString& path, ConfigDocument& document, Console& console)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        console.error(tr("the file %1 does not exist.").arg(path));
        return ExitUnusable;
    }
    if (!info.isFile() || !info.isReadable()) {
        console.error(tr("the file %1 cannot be read. Check that it is a file and that you may read it.").arg(path));
        return ExitUnusable;
    }
    const LoadResult result = ConfigFileReader::readFile(path, document);
    if (result.status == LoadResult::Status::Error) {
        console.error(tr("the file %1 cannot be used: %2").arg(path, result.error.message));
        return ExitUnusable;
    }
    if (!result.ok() || parameters(document.RootElement()).isEmpty()) {
        console.error(tr("the file %1 holds no parameters.").arg(path));
        return ExitUnusable;
    }
    return ExitOk;
}

int loadTemplate(const QString& model, ConfigDocument& document, Console& console)
{
    const int position = DeviceCatalogue::positionOf(model);
    if (position <= DeviceCatalogue::kUnknown) {
        console.error(tr("unknown model \"%1\"; use one of %2.").arg(model, modelNames()));
        return ExitUsage;
    }
    const LoadResult result = DeviceCatalogue::loadTemplate(position, document);
    if (!result.ok()) {
        console.error(tr("the built-in template of %1 cannot be read: %2").arg(model, result.error.message));
        return ExitUnusable;
    }
    return ExitOk;
}

int save(const ConfigDocument& document, const QString& path, Console& console)
{
    const SaveResult result = ConfigFileWriter::writeFile(document, path);
    if (!result.ok) {
        console.error(tr("cannot save %1: %2").arg(path, result.errorText));
        return ExitUnusable;
    }
    return ExitOk;
}

QList<const ConfigElement*> parameters(const ConfigElement* root)
{
    QList<const ConfigElement*> found;
    if (!root)
        return found;
    std::vector<const ConfigElement*> stack{root};
    while (!stack.empty()) {
        const ConfigElement* e = stack.back();
        stack.pop_back();
        if (e->hasAttribute(ParamNum))
            found.append(e);
        for (int i = e->childCount() - 1; i >= 0; --i)
            stack.push_back(e->child(i));
    }
    return found;
}

QString idOf(const ConfigElement* element)
{
    QString id = element->attribute(ParamNum);
    for (QChar& c : id)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return id;
}

QString describe(const ConfigElement* element)
{
    QString prefix;
    bool ok = false;
    if (element->parent() && element->attribute(QStringLiteral("io_off")).toInt(&ok) > 0 && ok)
        prefix = element->parent()->attribute(QStringLiteral("param_name")) + QLatin1Char(' ');
    return prefix + element->attribute(QStringLiteral("param_name")) + QLatin1String(" - ") +
           element->attribute(QStringLiteral("param_desc"));
}

QString modelNames()
{
    QStringList names;
    for (int position = 1; position < DeviceCatalogue::kCount; ++position)
        names.append(DeviceCatalogue::model(position)->modelName);
    return names.join(QLatin1String(", "));
}

} // namespace zr::cli::DocumentFiles
