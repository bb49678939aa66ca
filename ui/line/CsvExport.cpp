/*
 * Asks for a path and writes the CSV text through QSaveFile, which replaces the target only on
 * commit, so a failed save leaves an existing file as it was.
 */
#include "ui/line/CsvExport.h"

#include "ui/OperatorPrompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

namespace zr {

bool exportCsv(OperatorPrompts& prompts, QWidget* parent, const QString& title, const QString& suggestedName,
               const QString& csv)
{
    OperatorPrompts::FileRequest request;
    request.title = title;
    request.directory = QDir::homePath();
    request.fileName = suggestedName;
    request.filters = {QCoreApplication::translate("zr::CsvExport", "Таблица CSV (*.csv)")};
    request.defaultSuffix = QStringLiteral("csv");
    const QString path = prompts.saveFileName(parent, request);
    // An empty path ends the export with false and without a warning.
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    const QByteArray bytes = csv.toUtf8();
    // The count is compared with the encoded bytes, since a Cyrillic letter takes two. The
    // two-argument arg() below fills both places at once, so a "%2" inside the path stays intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        prompts.warning(parent, QCoreApplication::translate("zr::CsvExport", "Не удалось сохранить %1: %2")
                                    .arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    return true;
}

} // namespace zr
