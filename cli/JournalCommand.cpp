/*
 * Prints the journal's rows, filtered by IMEI and start time, as an aligned table or as CSV. The
 * options become a filter, the journal is opened for reading and its entries are turned into rows
 * of text cells under a header row; both output forms are then made from those same cells. The
 * text is gathered whole and written once at the end, so a journal that cannot be read prints
 * nothing on standard output.
 */
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/DocumentFiles.h"
#include "cli/ExitCode.h"
#include "cli/JournalRecord.h"
#include "cli/ProvisionRow.h"
#include "settings/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace zr::cli {

namespace {

class JournalCommand final : public Command
{
    Q_DECLARE_TR_FUNCTIONS(zr::cli::JournalCommand)
public:
    QString name() const override { return QStringLiteral("journal"); }
    QString summary() const override { return tr("List the journal of provisionings and writes."); }

    void configure(QCommandLineParser& parser) override
    {
        parser.addOption(JournalRecord::option());
        parser.addOption({QStringLiteral("imei"), tr("Only this device."), QStringLiteral("X")});
        parser.addOption({QStringLiteral("since"),
                          tr("Only rows from this UTC date or time on (2026-12-16 or "
                             "2026-12-16T08:00)."),
                          QStringLiteral("DATE")});
        parser.addOption({QStringLiteral("csv"), tr("Print CSV instead of a table.")});
    }

    int run(const QCommandLineParser& parser, Console& console) override
    {
        if (!parser.positionalArguments().isEmpty()) {
            console.error(tr("journal takes no arguments; see \"journal --help\"."));
            return ExitUsage;
        }
        Journal::Filter filter;
        filter.imei = parser.value(QStringLiteral("imei"));
        if (parser.isSet(QStringLiteral("since"))) {
            const QString text = parser.value(QStringLiteral("since"));
            // A date alone is exactly yyyy-MM-dd; anything longer must parse whole as a date and time,
            // so that a mistyped time is refused instead of being cut back to its date.
            static const QRegularExpression dateOnly(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
            filter.sinceUtc = dateOnly.match(text).hasMatch()
                                  ? QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0))
                                  : QDateTime::fromString(text, Qt::ISODateWithMs);
            // Either branch gives an invalid time for text that names no real moment, such as
            // 2026-02-30, so one test covers both.
            if (!filter.sinceUtc.isValid()) {
                console.error(
                    tr("--since takes a date or time such as 2026-12-16 or 2026-12-16T08:00, not \"%1\".").arg(text));
                return ExitUsage;
            }
            // Text without an offset is parsed as local time. setTimeSpec keeps the clock reading
            // and relabels it, so 2026-12-16T08:00 means 08:00 UTC whatever zone the machine is
            // in. A time given with an offset such as +02:00 already names its moment and is left
            // alone.
            if (filter.sinceUtc.timeSpec() != Qt::OffsetFromUTC)
                filter.sinceUtc.setTimeSpec(Qt::UTC);
        }
        const QString location = JournalRecord::location(parser);
        if (const int code = JournalRecord::checkLocation(location, console))
            return code;
        // The default file is made by the first row written: without it, nothing was journaled
        // on this machine yet. A location that is named must hold a journal.
        const bool noneYet = location.isEmpty() && !QFileInfo::exists(AppPaths::journalFilePath());
        // Stays empty when the default file does not exist: the output is then the header, with a
        // count of 0 rows in the table form, and the exit code is 0.
        QList<JournalEntry> rows;
        // Names the default file for the closing line; a journal that was opened puts its own
        // description here.
        QString where = QDir::toNativeSeparators(AppPaths::journalFilePath());
        if (!noneYet) {
            Journal journal;
            if (const Outcome opened = journal.open(location, Journal::Access::Read); !opened) {
                console.error(opened.error());
                return ExitUnusable;
            }
            const Result<QList<JournalEntry>> read = journal.entries(filter);
            if (!read) {
                console.error(read.error());
                return ExitUnusable;
            }
            rows = read.value();
            where = journal.description();
        }
        const bool csv = parser.isSet(QStringLiteral("csv"));
        // The order must match the cells appended for each entry below, as only the position ties
        // a value to its column name.
        const QStringList header{
            QStringLiteral("time_utc"),    QStringLiteral("station"),       QStringLiteral("port"),
            QStringLiteral("imei"),        QStringLiteral("model"),         QStringLiteral("firmware"),
            QStringLiteral("config_file"), QStringLiteral("config_sha256"), QStringLiteral("result"),
            QStringLiteral("failed_ids"),  QStringLiteral("backup"),        QStringLiteral("seconds")};
        // Rows of writes that sent only the differing parameters say how many: a column of its own.
        const bool withSent =
            std::any_of(rows.cbegin(), rows.cend(), [](const JournalEntry& e) { return e.sent >= 0; });
        // The header is the table's first row, so quoting, escaping and column widths treat it
        // like the data.
        QList<QStringList> table{header};
        if (withSent)
            table.first().append(QStringLiteral("sent"));
        for (const JournalEntry& e : rows) {
            table.append({Journal::timeText(e.time), e.station, e.port, e.imei, e.model, e.firmware, e.configFile,
                          e.configSha256, e.result, e.failedIds.join(QLatin1Char(' ')), e.backup,
                          QString::number(e.seconds, 'f', 1)});
            // Needs the same condition as the header's extra column, so that each row has as many
            // cells as the header. An entry without a count (below 0) gets an empty cell, not
            // "-1".
            if (withSent)
                table.last().append(e.sent >= 0 ? QString::number(e.sent) : QString());
        }
        QString text;
        // The CSV form carries the cells as they are, apart from csvField's quoting, and has no
        // closing count line, so a program reading it meets nothing but rows.
        if (csv) {
            for (const QStringList& cells : table) {
                QStringList quoted;
                for (const QString& cell : cells)
                    quoted.append(csvField(cell));
                text += quoted.join(QLatin1Char(',')) + QLatin1Char('\n');
            }
        } else {
            // The rows hold what devices sent (IMEI, firmware): shown, never passed to the terminal.
            for (QStringList& cells : table)
                for (QString& cell : cells)
                    cell = DocumentFiles::shown(cell, -1);
            // Measured after the escaping above, since an escaped character takes more places than
            // the one it replaces. The list is sized from the header row, so no row may have more
            // cells than that.
            QList<int> widths(table.first().size(), 0);
            for (const QStringList& cells : table)
                for (int i = 0; i < cells.size(); ++i)
                    widths[i] = std::max<int>(widths[i], int(cells[i].size()));
            for (const QStringList& cells : table) {
                QString line;
                // A cell "ok" in a column 8 wide gets six spaces of padding and two of gap; the
                // trimming below removes what is left at the line's end.
                for (int i = 0; i < cells.size(); ++i)
                    line += cells[i].leftJustified(widths[i]) + QStringLiteral("  ");
                text += line.trimmed() + QLatin1Char('\n');
            }
            // Counts the entries, not the table's lines, so the header is not included.
            text += tr("%1 rows in %2\n").arg(rows.size()).arg(where);
        }
        console.out(text);
        return ExitOk;
    }
};

} // namespace

std::unique_ptr<Command> makeJournalCommand()
{
    return std::make_unique<JournalCommand>();
}

} // namespace zr::cli
