/*
 * Turns a CSV table of per-device parameter values into rows by IMEI, and lays one row over a
 * configuration document. The bytes are decoded, split into records and checked against the
 * document in read(), which collects problems instead of stopping at the first bad row. check()
 * keeps only those problems, while parse() and load() give a table only when there are none.
 * applyTo() and restore() work as a pair: what the first returns has to go to the second before
 * another row is applied to the same document.
 */
#include "session/UnitValues.h"

#include "document/ConfigDocument.h"
#include "document/ConfigNames.h"
#include "document/DocumentCheck.h"
#include "document/ValueValidation.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace zr::session {

namespace {

// Fixes the translation context, which has to match the one the translation files use for these
// texts.
QString tr(const char* text)
{
    return QCoreApplication::translate("zr::session::UnitValues", text);
}

// One record of the file: its fields and the line it starts on.
struct Record
{
    int line = 0;
    QStringList fields;
};

// Splits CSV text into records: fields separated by commas, records by CR LF, LF or CR; a field
// in double quotes may hold commas, line ends and doubled quotes. QtCore has no reader for this,
// and the format is small enough that a state machine of a few lines reads it exactly; a quote
// left open is reported at the line where its field starts. Blank lines are no records.
QList<Record> splitRecords(const QString& text, QList<UnitValues::Problem>& problems)
{
    QList<Record> records;
    Record record;
    QString field;
    bool quoted = false;    // inside a quoted field
    bool wasQuoted = false; // the field began with a quote
    bool anything = false;  // the record has any character
    int line = 1;
    int fieldLine = 1;
    record.line = 1;
    const auto endField = [&] {
        record.fields.append(field);
        field.clear();
        wasQuoted = false;
    };
    // The last field has no comma after it, so it is closed here: "a," gives two fields, the
    // second empty. Each record kept thus has at least one field, which read() relies on when it
    // takes the first.
    const auto endRecord = [&] {
        if (anything) {
            endField();
            records.append(record);
        }
        record = Record{};
        field.clear();
        wasQuoted = false;
        anything = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote is one literal quote: "a""b" gives a"b. A single
                // one closes the field.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // CR LF inside a quoted field counts as one line, at its LF; a CR alone counts by
                // itself. Without this, problems further down would name the wrong line.
                if (c == QLatin1Char('\n') ||
                    (c == QLatin1Char('\r') && (i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('\n'))))
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRecord();
            ++line;
            record.line = line;
            continue;
        }
        if (!anything)
            record.line = line;
        anything = true;
        if (c == QLatin1Char(',')) {
            endField();
        } else if (c == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
            // A quote opens a field only as its first character; further on, as in ab"c, it is
            // kept as text.
            quoted = true;
            wasQuoted = true;
            fieldLine = line;
        } else {
            field += c;
        }
    }
    // The unfinished record is not added, since its last field may have swallowed the rest of the
    // file.
    if (quoted)
        problems.append({fieldLine, QString(), tr("кавычки поля не закрыты до конца файла")});
    else
        endRecord();
    return records;
}

// Checks length and digits only, not the check digit. The comparison is with ASCII digits because
// QChar::isDigit() also accepts those of other scripts.
bool isImei(const QString& text)
{
    if (text.size() != 15)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Reads the text into ids and rows, listing every problem.
void read(const QByteArray& bytes, const ConfigDocument& document, QList<UnitValues::Problem>& problems,
          QStringList& ids, QHash<QString, QHash<QString, QString>>& rows)
{
    // Stateless makes a sequence cut off at the end of the data an error instead of something kept
    // for a next call. The decoding happens on conversion to QString, so hasError() can only be
    // asked after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        problems.append({0, QString(), tr("текст не в кодировке UTF-8")});
        return;
    }
    // A byte order mark left in the text would become part of the first header field, which would
    // then not equal imei.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QList<Record> records = splitRecords(text, problems);
    if (records.isEmpty()) {
        // With an open quote in the header there are no records either, but that problem is listed
        // already and a missing header would mislead.
        if (problems.isEmpty())
            problems.append({1, QString(), tr("нет заголовка: первая строка — imei и номера параметров")});
        return;
    }
    const Record& header = records.first();
    if (header.fields.first().trimmed().compare(QLatin1String("imei"), Qt::CaseInsensitive) != 0)
        problems.append({header.line, QString(), tr("первый столбец заголовка должен называться imei")});
    // Runs parallel to ids, one entry per parameter column, so the field at i belongs to ids[i -
    // 1] and elements[i - 1]. A column with a bad id keeps a null entry, which holds the positions
    // and skips the check against a parameter.
    QList<const ConfigElement*> elements;
    for (qsizetype i = 1; i < header.fields.size(); ++i) {
        const QString id = header.fields[i].trimmed().toUpper();
        elements.append(nullptr);
        if (!DocumentCheck::isWellFormedId(id)) {
            problems.append({header.line, header.fields[i],
                             tr("номер параметра должен состоять из четырёх шестнадцатеричных цифр")});
        } else if (ids.contains(id)) {
            problems.append({header.line, id, tr("номер параметра повторяется в заголовке")});
        } else if (const ConfigElement* element = document.findParam(id)) {
            elements.last() = element;
        } else {
            problems.append({header.line, id, tr("такого параметра нет в файле конфигурации")});
        }
        ids.append(id);
    }
    if (ids.isEmpty())
        problems.append({header.line, QString(), tr("в заголовке нет ни одного номера параметра")});

    QHash<QString, int> lineOf; // by IMEI, the line of its row
    for (qsizetype r = 1; r < records.size(); ++r) {
        const Record& record = records[r];
        // The counts must agree before the fields are used as indexes into ids and elements below.
        if (record.fields.size() != header.fields.size()) {
            problems.append(
                {record.line, QString(),
                 tr("в строке %1 полей, в заголовке %2").arg(record.fields.size()).arg(header.fields.size())});
            continue;
        }
        const QString imei = record.fields.first().trimmed();
        if (!isImei(imei)) {
            problems.append(
                {record.line, QStringLiteral("imei"), tr("IMEI «%1» — не 15 десятичных цифр").arg(imei.left(40))});
        } else if (const auto first = lineOf.constFind(imei); first != lineOf.cend()) {
            problems.append(
                {record.line, QStringLiteral("imei"), tr("IMEI %1 уже был в строке %2").arg(imei).arg(first.value())});
        } else {
            lineOf.insert(imei, record.line);
        }
        // Values are checked even when the IMEI is bad or repeated, so that one pass lists all the
        // problems of the row.
        QHash<QString, QString> values;
        for (qsizetype i = 1; i < record.fields.size(); ++i) {
            const QString& value = record.fields[i];
            // An empty field means no value of its own: the unit keeps the one in the
            // configuration file. A parameter therefore cannot be set to empty from here.
            if (value.isEmpty())
                continue;
            const QString& id = ids[i - 1];
            // Quoted fields may contain line ends, so the CSV splitting does not rule these
            // characters out.
            if (DocumentCheck::breaksCommand(value)) {
                problems.append({record.line, id, tr("значение содержит «;», CR или LF")});
                continue;
            }
            if (const ConfigElement* element = elements[i - 1]) {
                if (const Outcome valid = validateParamValue(element, value); !valid) {
                    // All four texts go into one arg() call, so a value that itself contains %2 is
                    // not taken for a placeholder.
                    problems.append(
                        {record.line, id,
                         valid.error().isEmpty()
                             ? tr("значение «%1» не подходит параметру (тип %2, от %3 до %4)")
                                   .arg(value.left(60), element->attribute(xml::ParamType),
                                        element->attribute(xml::ParamMin), element->attribute(xml::ParamMax))
                             : valid.error()});
                    continue;
                }
            }
            values.insert(id, value);
        }
        // Of rows with the same IMEI the first is kept; the repetition is already among the
        // problems.
        if (isImei(imei) && !rows.contains(imei))
            rows.insert(imei, values);
    }
}

} // namespace

QList<UnitValues::Problem> UnitValues::check(const QByteArray& bytes, const ConfigDocument& document)
{
    QList<Problem> problems;
    QStringList ids;
    QHash<QString, QHash<QString, QString>> rows;
    read(bytes, document, problems, ids, rows);
    return problems;
}

Result<UnitValues> UnitValues::parse(const QByteArray& bytes, const QString& name, const ConfigDocument& document)
{
    UnitValues values;
    QList<Problem> problems;
    read(bytes, document, problems, values.m_ids, values.m_rows);
    if (problems.isEmpty())
        return values;
    QStringList lines;
    for (const Problem& problem : problems) {
        QString place = name;
        if (problem.line > 0)
            place += QLatin1Char(':') + QString::number(problem.line);
        if (!problem.column.isEmpty())
            place += QLatin1String(": ") + problem.column;
        lines.append(place + QLatin1String(": ") + problem.text);
    }
    return Failure{lines.join(QLatin1Char('\n'))};
}

Result<UnitValues> UnitValues::load(const QString& path, const ConfigDocument& document)
{
    QFile file(path);
    if (QFileInfo(path).isDir())
        return Failure{tr("%1: это папка, а не файл значений").arg(path)};
    if (!file.open(QIODevice::ReadOnly))
        return Failure{tr("%1: файл не открывается: %2").arg(path, file.errorString())};
    // A unit values file is a few thousand rows at most; a larger one is no such file.
    constexpr qint64 limit = 64 * 1024 * 1024;
    // Reads at most one byte beyond the limit, enough to tell a file that is too large without
    // loading it whole.
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return Failure{tr("%1: файл больше 64 МБ").arg(path)};
    return parse(bytes, path, document);
}

// Overwrites values in the document and returns the ones they replaced: with 5 in the document and
// 7 in the row, the document then holds 7 and the returned hash 5. An IMEI without a row changes
// nothing and gives an empty hash.
UnitValues::Previous UnitValues::applyTo(const QString& imei, ConfigDocument& document) const
{
    Previous previous;
    const auto row = m_rows.constFind(imei);
    if (row == m_rows.cend())
        return previous;
    for (auto value = row->cbegin(); value != row->cend(); ++value) {
        ConfigElement* element = document.findParam(value.key());
        // A parameter this document lacks is not recorded either, so restore() has nothing to undo
        // for it.
        if (!element)
            continue;
        previous.insert(value.key(), element->attribute(xml::ParamValue));
        element->setAttribute(xml::ParamValue, value.value());
    }
    return previous;
}

// Touches only the parameters named in previous, so an empty hash is harmless and other edits to
// the document stay.
void UnitValues::restore(const Previous& previous, ConfigDocument& document)
{
    for (auto value = previous.cbegin(); value != previous.cend(); ++value)
        if (ConfigElement* element = document.findParam(value.key()))
            element->setAttribute(xml::ParamValue, value.value());
}

} // namespace zr::session
