#include "device/ConfigBackup.h"

#include "device/CopyReader.h"
#include "device/DeviceContext.h"
#include "device/LogSink.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileWriter.h"
#include "document/DeviceCatalogue.h"

#include <QDir>
#include <QFile>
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

// <folder>/<IMEI>/<yyyyMMdd-HHmmss>.<extension>, and from the second on "-2", "-3", ... after the time.
class BackupName
{
public:
    BackupName(const QString& folder, const QString& imei, const QString& extension, const QDateTime& when)
        : m_folder(QDir(folder).filePath(folderName(imei))),
          m_stamp(when.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"))), m_extension(extension)
    {
    }

    const QString& folder() const { return m_folder; }

    QString path(int n) const
    {
        return QDir(m_folder).filePath(n < 2 ? m_stamp + QLatin1Char('.') + m_extension
                                             : QStringLiteral("%1-%2.%3").arg(m_stamp).arg(n).arg(m_extension));
    }

private:
    QString m_folder;
    QString m_stamp;
    QString m_extension;
};

// A name is taken by a file, a folder or a link, a dangling one too.
bool taken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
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
    const BackupName name(folder, imei, extension, when);
    QString path = name.path(1);
    for (int n = 2; taken(path); ++n)
        path = name.path(n);
    return path;
}

Result<QString> ConfigBackup::claimBackupFile(const QString& folder, const QString& imei, const QString& extension,
                                              const QDateTime& when)
{
    const BackupName name(folder, imei, extension, when);
    for (int n = 1;; ++n) {
        const QString path = name.path(n);
        QFile file(path);
        if (file.open(QIODevice::NewOnly))
            return path;
        if (!taken(path))
            return Failure{tr("не удалось создать файл %1: %2").arg(path, file.errorString())};
    }
}

Result<QString> ConfigBackup::save(ConfigElement* root, const QString& folder, const QString& imei,
                                   const QDateTime& when)
{
    m_stopped = false;
    const QString extension = fileExtension(m_context.document());
    const BackupName name(folder, imei, extension, when);
    if (!QDir().mkpath(name.folder()))
        return Failure{tr("не удалось создать папку %1").arg(QFileInfo(name.folder()).absoluteFilePath())};
    m_log.LogWrite(LogChannel::Replies, tr("Резервная копия: чтение текущих значений устройства"), true,
                   LogColours::clBlue);
    const CopyReader::Result read = CopyReader::read(m_bulk, m_context, root);
    if (!read.started)
        return Failure{tr("чтение не началось")};
    m_stopped = read.stopped;
    if (read.stopped)
        return Failure{tr("чтение остановлено")};
    if (!read.unansweredIds.isEmpty())
        return Failure{tr("устройство не ответило на параметры %1").arg(read.unansweredIds.join(QLatin1Char(' ')))};
    const Result<QByteArray> bytes = ConfigFileWriter::toBytes(*read.copy);
    if (!bytes)
        return Failure{bytes.error()};
    // The name is claimed only now, when the file can be written at once: another backup made
    // meanwhile under the same name (another worker, a device with the same or no IMEI) keeps it.
    const Result<QString> claimed = claimBackupFile(folder, imei, extension, when);
    if (!claimed)
        return Failure{claimed.error()};
    const QString& path = claimed.value();
    if (const SaveResult saved = ConfigFileWriter::writeBytes(bytes.value(), path); !saved) {
        QFile::remove(path);
        return Failure{saved.error()};
    }
    m_log.LogWrite(LogChannel::Replies, tr("Резервная копия сохранена: <color clBlack>%1").arg(path), true,
                   LogColours::clBlue);
    return path;
}

} // namespace zr
