/*
 * Finds the journal, tests that it can be used and adds rows to it for the commands. Each function
 * that needs the journal opens it anew from its location, so no connection is shared between
 * calls. Failures come back as an exit code or a text after being told on the console.
 */
#include "cli/JournalRecord.h"

#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "settings/AppSettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QSysInfo>

namespace zr::cli::JournalRecord {

namespace {

// A namespace cannot use Q_DECLARE_TR_FUNCTIONS, so the translation context is named by hand.
QString tr(const char* text)
{
    return QCoreApplication::translate("zr::cli::JournalRecord", text);
}

} // namespace

QCommandLineOption option()
{
    return {QStringLiteral("journal"),
            tr("Journal database: a SQLite file, or postgresql://user@host[:port]/database (the password from "
               "PGPASSWORD or ~/.pgpass). Default: the setting JournalDatabase, else zrconfig-journal.sqlite in "
               "the data folder."),
            QStringLiteral("DB")};
}

QString location(const QCommandLineParser& parser)
{
    // Tests whether the option was given, not whether it has text: an empty --journal= still
    // overrides the setting.
    if (parser.isSet(QStringLiteral("journal")))
        return parser.value(QStringLiteral("journal"));
    AppSettings settings;
    return settings.value(Setting::JournalDatabase);
}

QString sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    // The 32 bytes of the digest become 64 lower-case hex digits.
    return QString::fromLatin1(hash.result().toHex());
}

QString station()
{
    return QSysInfo::machineHostName();
}

int checkLocation(const QString& location, Console& console)
{
    const QString problem = Journal::locationProblem(location);
    if (problem.isEmpty())
        return ExitOk;
    console.error(tr("journal %1: %2").arg(Journal::shownLocation(location), problem));
    return ExitUsage;
}

int check(const QString& location, Console& console)
{
    if (const int code = checkLocation(location, console))
        return code;
    Journal journal;
    // Opened only as a trial: the object ends with this function, and add() opens its own.
    if (const Outcome opened = journal.open(location); !opened) {
        console.error(
            tr("%1; refused before any device was touched, as no journal row could be kept.").arg(opened.error()));
        return ExitUnusable;
    }
    return ExitOk;
}

QString add(const QString& location, const JournalEntry& entry, Console& console)
{
    Journal journal;
    // One Outcome carries whichever step failed, and a row is appended only to a journal that
    // opened.
    Outcome written = journal.open(location);
    if (written)
        written = journal.append(entry);
    if (written)
        return {};
    console.warning(tr("the journal row for %1 was not written: %2").arg(entry.port, written.error()));
    return written.error();
}

} // namespace zr::cli::JournalRecord
