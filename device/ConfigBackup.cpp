/*
 * Reads the device's values into a copy of the element and saves that copy under a name no other
 * file holds. start() settles the folder, extension and time and launches the reader;
 * readFinished() does the rest in one go: it checks the read, fills m_values, turns the copy into
 * bytes, claims a name and writes. Each failure along the way ends in finished() with its reason.
 */
#include "device/ConfigBackup.h"

#include "base/LogSink.h"
#include "device/CopyReader.h"
#include "device/DeviceContext.h"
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
    // Unwanted characters are dropped, not replaced: "12/..34" becomes "1234", and ".." leaves
    // nothing and falls back to the fixed name.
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
    // The stamp is in UTC, so names do not shift with the computer's time zone or with summer
    // time.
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
    // exists() follows a link to its target and is false for a dangling one, hence the second
    // test.
    return info.exists() || info.isSymLink();
}

} // namespace

ConfigBackup::ConfigBackup(BulkTransfer& bulk, DeviceContext& context, LogSink& log, QObject* parent)
    : QObject(parent), m_context(context), m_log(log), m_reader(bulk, context)
{
    connect(&m_reader, &CopyReader::finished, this, &ConfigBackup::readFinished);
}

// Finds the catalogue model whose root name matches the document's, ignoring case. A match with no
// extension does not end the search; a later model of the same root name may still supply one.
// With no document root or no match the answer is "xml".
QString ConfigBackup::fileExtension(const ConfigDocument& document)
{
    const ConfigElement* root = document.rootElement();
    if (!root)
        return QStringLiteral("xml");
    for (int position = 1; position < DeviceCatalogue::count(); ++position) {
        const DeviceModel* model = DeviceCatalogue::model(position);
        if (!model || model->rootName.compare(root->name(), Qt::CaseInsensitive) != 0)
            continue;
        if (!model->fileExtension.isEmpty())
            return model->fileExtension;
    }
    return QStringLiteral("xml");
}

// Only looks for a free name and creates nothing, so the name may be gone by the time it is used;
// claimBackupFile() is the one that holds it.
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
        // NewOnly creates the file or fails if the name exists, in a single step, so two backups
        // cannot both get one name. The empty file left behind is the claim, and writeBytes()
        // fills it later.
        if (file.open(QIODevice::NewOnly))
            return path;
        // A taken name leads to the next number: with the plain name and "-2" present, the third
        // pass creates "-3". If the name is free and the open still failed, as in a folder without
        // write permission, no other number would help, and going on would loop forever.
        if (!taken(path))
            return Failure{tr("не удалось создать файл %1: %2").arg(path, file.errorString())};
    }
}

void ConfigBackup::start(ConfigElement* root, const QString& folder, const QString& imei, const QDateTime& when)
{
    m_stopped = false;
    // Cleared first, so values from an earlier backup cannot pass for this device's.
    m_values.clear();
    m_folder = folder;
    m_imei = imei;
    m_when = when;
    m_extension = fileExtension(m_context.document());
    const BackupName name(folder, imei, m_extension, when);
    // The folder is made before the read, so a bad path is reported without asking the device
    // anything.
    if (!QDir().mkpath(name.folder())) {
        finishLater(Failure{tr("не удалось создать папку %1").arg(QFileInfo(name.folder()).absoluteFilePath())});
        return;
    }
    m_log.write(LogChannel::Replies, LogKind::Operation, tr("Резервная копия: чтение текущих значений устройства"),
                true);
    m_reader.start(root);
}

void ConfigBackup::finishLater(const Result<QString>& file)
{
    // Queued so that start() returns before finished() is told; the result is captured by value
    // because the caller's temporary is gone by then.
    QMetaObject::invokeMethod(
        this, [this, file] { Q_EMIT finished(file); }, Qt::QueuedConnection);
}

void ConfigBackup::readFinished()
{
    const CopyReader::Result read = m_reader.takeResult();
    if (!read.started) {
        Q_EMIT finished(Failure{tr("чтение не началось")});
        return;
    }
    m_stopped = read.stopped;
    if (read.stopped) {
        Q_EMIT finished(Failure{tr("чтение остановлено")});
        return;
    }
    // One unanswered id fails the whole backup, since the file would otherwise hold a value for it
    // that did not come from the device.
    if (!read.unansweredIds.isEmpty()) {
        Q_EMIT finished(
            Failure{tr("устройство не ответило на параметры %1").arg(read.unansweredIds.join(QLatin1Char(' ')))});
        return;
    }
    QStringList held;
    ConfigDocument::collectParams(read.copyRoot, held);
    for (const QString& item : std::as_const(held)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // The first entry of a repeated id is kept, the same rule by which CheckedWrite picks the
        // value to write.
        if (!m_values.contains(item.left(eq)))
            m_values.insert(item.left(eq), item.mid(eq + 1));
    }
    // Made before a name is claimed, so a copy that cannot be turned into bytes leaves no empty
    // file.
    const Result<QByteArray> bytes = ConfigFileWriter::toBytes(*read.copy);
    if (!bytes) {
        Q_EMIT finished(Failure{bytes.error()});
        return;
    }
    // The name is claimed only now, when the file can be written at once: another backup made
    // meanwhile under the same name (another worker, a device with the same or no IMEI) keeps it.
    const Result<QString> claimed = claimBackupFile(m_folder, m_imei, m_extension, m_when);
    if (!claimed) {
        Q_EMIT finished(Failure{claimed.error()});
        return;
    }
    const QString& path = claimed.value();
    if (const SaveResult saved = ConfigFileWriter::writeBytes(bytes.value(), path); !saved) {
        // The claimed file is removed, so that an empty or partly written one is not mistaken for
        // a backup.
        QFile::remove(path);
        Q_EMIT finished(Failure{saved.error()});
        return;
    }
    m_log.write(LogChannel::Replies, LogKind::Operation, tr("Резервная копия сохранена: <detail>%1").arg(path), true);
    Q_EMIT finished(path);
}

} // namespace zr
