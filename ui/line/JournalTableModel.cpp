/*
 * Holds a copied list of journal entries and serves it two ways: cell by cell to a Qt view, and as
 * one CSV text. Both ways go through cells(), which turns an entry into strings in a fixed order,
 * so a column has the same position in the table, in its titles and in the CSV. The list is
 * replaced as a whole inside a model reset, never row by row.
 */
#include "ui/line/JournalTableModel.h"

#include "base/CsvField.h"
#include "ui/line/ResultColours.h"

#include <QBrush>

namespace zr {

namespace {

// The listing's own column names, for the CSV.
const char* const kCsvHeader[] = {"time_utc",    "station",       "port",   "imei",       "model",  "firmware",
                                  "config_file", "config_sha256", "result", "failed_ids", "backup", "seconds"};
// Counted from the CSV names, 12 here. A thirteenth title would not compile, but one too few would
// leave a null pointer as the last title.
constexpr int kColumns = int(sizeof kCsvHeader / sizeof *kCsvHeader);

// Marked for translation here and translated in headerData() at each call, so the titles follow
// the language in use.
const char* const kTitles[kColumns] = {
    QT_TRANSLATE_NOOP("zr::JournalTableModel", "Время (UTC)"),
    QT_TRANSLATE_NOOP("zr::JournalTableModel", "Станция"),
    QT_TRANSLATE_NOOP("zr::JournalTableModel", "Порт"),
    QT_TRANSLATE_NOOP("zr::JournalTableModel", "IMEI"),
    QT_TRANSLATE_NOOP("zr::JournalTableModel", "Модель"),
    QT_TRANSLATE_NOOP("zr::JournalTableModel", "Прошивка"),
    QT_TRANSLATE_NOOP("zr::JournalTableModel", "Файл конфигурации"),
    QT_TRANSLATE_NOOP("zr::JournalTableModel", "SHA-256 конфигурации"),
    QT_TRANSLATE_NOOP("zr::JournalTableModel", "Результат"),
    QT_TRANSLATE_NOOP("zr::JournalTableModel", "Не подтверждены"),
    QT_TRANSLATE_NOOP("zr::JournalTableModel", "Резервная копия"),
    QT_TRANSLATE_NOOP("zr::JournalTableModel", "Секунд"),
};

} // namespace

void JournalTableModel::setEntries(const QList<JournalEntry>& entries)
{
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

// The order must match kCsvHeader and kTitles. Failed ids share one cell, parted by spaces;
// seconds keep one decimal with a point in any locale, so 12.34 becomes "12.3".
QStringList JournalTableModel::cells(const JournalEntry& e)
{
    return {Journal::timeText(e.time),
            e.station,
            e.port,
            e.imei,
            e.model,
            e.firmware,
            e.configFile,
            e.configSha256,
            e.result,
            e.failedIds.join(QLatin1Char(' ')),
            e.backup,
            QString::number(e.seconds, 'f', 1)};
}

// An empty model still gives the header line. The column names are fixed plain words, so they skip
// csvField().
QString JournalTableModel::csv() const
{
    QStringList header;
    for (const char* name : kCsvHeader)
        header.append(QLatin1String(name));
    QString text = header.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (const JournalEntry& e : m_entries) {
        QStringList fields;
        for (const QString& cell : cells(e))
            fields.append(csvField(cell));
        text += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text;
}

int JournalTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int JournalTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant JournalTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const JournalEntry& e = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // value() gives an empty string for a column past the list, where at() would assert.
        return cells(e).value(index.column());
    case Qt::BackgroundRole:
        return QBrush(severityColour(severityOfResult(e.result)));
    case Qt::ForegroundRole:
        return QBrush(Qt::black);
    default:
        return {};
    }
}

QVariant JournalTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumns)
        return tr(kTitles[section]);
    // Vertical headers and other roles keep Qt's defaults, such as row numbers from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace zr
