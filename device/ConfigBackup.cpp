#include "device/ConfigBackup.h"

#include "device/CopyReader.h"
#include "device/DeviceContext.h"
#include "device/LogSink.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileWriter.h"
#include "document/DeviceCatalogue.h"

#include <QDir>
#include <QFileInfo>

namespace zr {

namespace {

// The IMEI becomes a folder name: anything but letters, digits and "-" could walk elsewhere.
QString folderName(const QString& imei)
{
    QString name;
    for (const QChar c : imei)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('-'))
            name += c;
    return name.isEmpty() ? QStringLiteral("unknown-imei") : name;
}

} // namespace

ConfigBackup::ConfigBackup(BulkTransfer& bulk, DeviceContext& context, LogSink& log, QObject* parent)
    : QObject(parent), m_bulk(bulk), m_context(context), m_log(log)
{
}

QString ConfigBackup::fileExtension(const ConfigDocument& document)
{
    const ConfigElement* root = document.RootElement();
    if (!root)
        return QStringLiteral("xml");
    for (int position = 1; position < DeviceCatalogue::count(); ++position) {
        const DeviceModel* model = DeviceCatalogue::model(position);
        if (!model || model->rootName.compare(root->name(), Qt::CaseInsensitive) != 0)
            continue;
        // "ZR740 Config File (*.cf740)": the model's own entry names its extension.
        const QString& filter = model->fileFilter;
        const qsizetype open = filter.indexOf(QLatin1String("(*."));
        if (open >= 0 && filter.endsWith(QLatin1Char(')')))
            return filter.mid(open + 3, filter.size() - open - 4);
    }
    return QStringLiteral("xml");
}

QString ConfigBackup::backupPath(const QString& folder, const QString& imei, const QString& extension,
                                 const QDateTime& when)
{
    const QDir dir(QDir(folder).filePath(folderName(imei)));
    const QString stamp = when.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = dir.filePath(stamp + QLatin1Char('.') + extension);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1-%2.%3").arg(stamp).arg(n).arg(extension));
    return path;
}

Result<QString> ConfigBackup::save(ConfigElement* root, const QString& folder, const QString& imei,
                                   const QDateTime& when)
{
    const QString path = backupPath(folder, imei, fileExtension(m_context.document()), when);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return Failure{tr("не удалось создать папку %1").arg(QFileInfo(path).absolutePath())};
    m_log.LogWrite(LogChannel::Replies, tr("Резервная копия: чтение текущих значений устройства"), true,
                   LogColours::clBlue);
    const CopyReader::Result read = CopyReader::read(m_bulk, m_context, root);
    if (!read.started)
        return Failure{tr("чтение не началось")};
    if (read.stopped)
        return Failure{tr("чтение остановлено")};
    if (!read.unansweredIds.isEmpty())
        return Failure{tr("устройство не ответило на параметры %1").arg(read.unansweredIds.join(QLatin1Char(' ')))};
    if (const SaveResult saved = ConfigFileWriter::writeFile(*read.copy, path); !saved)
        return Failure{saved.error()};
    m_log.LogWrite(LogChannel::Replies, tr("Резервная копия сохранена: <color clBlack>%1").arg(path), true,
                   LogColours::clBlue);
    return path;
}

} // namespace zr
