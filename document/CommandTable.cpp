/*
 * Holds the quick commands in one list that lives as long as the program and is shared by every
 * function here. Lookups go through it in order and return the first match as a copy, either by
 * action or by the first word of the command text. Rows added at run time go to the end, so the
 * built-in ones win when both match. Hints are stored as source text and translated only when
 * asked for.
 */
#include "document/CommandTable.h"

#include <QCoreApplication>

namespace zr {

namespace {

// Must stay equal to the context written in the QT_TRANSLATE_NOOP marks below, or the hints are
// looked up in the wrong place and come back untranslated.
constexpr char kContext[] = "zr::CommandTable";

QList<QuickCommand>& table()
{
    // Built on the first call, so it can be used from other static initialisers whatever their
    // order.
    static QList<QuickCommand> rows = {
        {QStringLiteral("AGetStatus"), QStringLiteral("Get Status"),
         QT_TRANSLATE_NOOP("zr::CommandTable", "Информация о состоянии модуля"), QStringLiteral("getstatus;"), true,
         QStringLiteral("<Data Link: 1 GPRS: 1 OP: 25001 GSM: 23 Roaming: 0>")},
        {QStringLiteral("AGetGPS"), QStringLiteral("Get GPS"),
         QT_TRANSLATE_NOOP("zr::CommandTable", "Текущее GPS координаты и время"), QStringLiteral("getgps;"), true,
         QStringLiteral("<GPS: 1 Sat: 9 Lat: 55.7558 Long: 37.6173 Alt: 156 Speed: 0 Dir: 0 Date: 16.12.26 "
                        "Time: 10:20:00>")},
        {QStringLiteral("AGetIO"), QStringLiteral("Get IO"),
         QT_TRANSLATE_NOOP("zr::CommandTable", "Считать цифровые и аналоговые входы и выходы"),
         QStringLiteral("getio;"), true,
         QStringLiteral("<DL1: 0 DL2: 1 DL3: 0 DL4: 0 DH1: 0 DH2: 0 DO1: 0 D02: 0 AIN1: 0mV AIN2: 120mV "
                        "PSV: 12400mV VBAT: 4100mV >")},
        {QStringLiteral("ASend10s"), QStringLiteral("Send 10s"),
         QT_TRANSLATE_NOOP("zr::CommandTable", "Период съёма по времени при выключенном зажигании 10 сек"),
         QStringLiteral("setparam 0011 10;"), true, QString()},
        {QStringLiteral("ASend600s"), QStringLiteral("Send 600s"),
         QT_TRANSLATE_NOOP("zr::CommandTable", "Период съёма по времени при выключенном зажигании 600 сек"),
         QStringLiteral("setparam 0011 600;"), true, QString()},
        {QStringLiteral("ADeleterecords"), QStringLiteral("Delete records"),
         QT_TRANSLATE_NOOP("zr::CommandTable", "Удалить все записи сохраненные в FLASH"),
         QStringLiteral("deleterecords;"), false, QStringLiteral("Records deleted"), true},
        {QStringLiteral("ACPUReset1"), QStringLiteral("CPU Reset"),
         QT_TRANSLATE_NOOP("zr::CommandTable", "Перезагрузить процессор"), QStringLiteral("cpureset;"), false,
         QStringLiteral("CPU reset"), true},
        {QStringLiteral("AGetFuel"), QStringLiteral("GetFuel"),
         QT_TRANSLATE_NOOP(
             "zr::CommandTable",
             "Инициирует создание и отправку пакета с текущими координатами\r\n(только для оборудования Калдер)"),
         QStringLiteral("GETFUEL;"), false, QStringLiteral("Packet queued")},
        {QStringLiteral("ASetDebug"), QStringLiteral("SetDebug"),
         QT_TRANSLATE_NOOP("zr::CommandTable",
                           "Включить-выключить вывод отладочной информации\r\n(только для оборудования Калдер)"),
         QStringLiteral("setdebug;"), false, QStringLiteral("Debug output toggled")},
    };
    return rows;
}

// "setparam 0011 10;" gives "setparam", and "getstatus;" gives "getstatus". Leading spaces are
// skipped, and a single closing semicolon is cut.
QString keywordOf(const QString& command)
{
    QString word = command.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (word.endsWith(QLatin1Char(';')))
        word.chop(1);
    return word;
}

} // namespace

QList<QuickCommand> CommandTable::rows()
{
    // The caller gets its own list: changing it leaves the table alone, and rows added later do
    // not appear in it.
    return table();
}

std::optional<QuickCommand> CommandTable::find(const QString& action)
{
    for (const QuickCommand& row : table()) {
        if (row.action == action)
            return row;
    }
    return std::nullopt;
}

std::optional<QuickCommand> CommandTable::findByKeyword(const QString& keyword)
{
    for (const QuickCommand& row : table()) {
        // Rows without a reply text are passed over, so "setparam" finds neither of its two
        // built-in rows. Case does not matter: "getfuel" finds "GETFUEL;". The keyword itself is
        // not trimmed, so it has to come without a semicolon.
        if (!row.trackerReply.isEmpty() && keywordOf(row.command).compare(keyword, Qt::CaseInsensitive) == 0)
            return row;
    }
    return std::nullopt;
}

QString CommandTable::hint(const QuickCommand& row)
{
    // Translated on each call, so the text follows the translators installed at that moment; with
    // no match Qt returns the source text.
    return QCoreApplication::translate(kContext, row.hint);
}

void CommandTable::add(QuickCommand row)
{
    // Duplicates are not refused: a second row with the same action shows in rows(), but find()
    // keeps returning the earlier one.
    table().append(std::move(row));
}

} // namespace zr
