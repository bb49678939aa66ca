#pragma once

#include "base/Outcome.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace zr {
class ConfigDocument;
}

namespace zr::session {

// Each unit's own values for a production line: a CSV file (UTF-8, comma-separated, fields in
// double quotes when they hold a comma, a quote or a line end) whose header is `imei` followed by
// parameter ids (four hexadecimal digits), one row per unit. A unit gets the configuration file
// with its row's values put over it; an empty cell keeps the file's value.
//
// The whole file is checked against the configuration document before any device is touched:
// every problem is named by file, line and id, and a file with any problem is not used.
class UnitValues final
{
public:
    struct Problem
    {
        int line = 0;   // 1-based line of the file where the record starts
        QString column; // the id, or "imei"; empty for a problem of the whole line
        QString text;   // what is wrong
    };

    // Reads and checks `path` against `document` (the configuration file every unit gets).
    // Fails with every problem listed, one per line, each starting "<file>:<line>: ".
    static Result<UnitValues> load(const QString& path, const ConfigDocument& document);
    // The same for text already read; `name` stands for the file in the problems.
    static Result<UnitValues> parse(const QByteArray& bytes, const QString& name, const ConfigDocument& document);
    // Every problem of the text, none for a file that may be used.
    static QList<Problem> check(const QByteArray& bytes, const ConfigDocument& document);

    bool isEmpty() const { return m_rows.isEmpty(); }
    int unitCount() const { return int(m_rows.size()); }
    QStringList ids() const { return m_ids; }
    bool hasUnit(const QString& imei) const { return m_rows.contains(imei); }
    // The unit's own values, by id; the empty cells left out. Empty for an IMEI without a row.
    QHash<QString, QString> valuesOf(const QString& imei) const { return m_rows.value(imei); }

    // The values a document held before applyTo() changed them, by id.
    using Previous = QHash<QString, QString>;
    // Puts the unit's row over the document (the configuration file); what it replaced comes
    // back, for restore(). Nothing happens for an IMEI without a row.
    Previous applyTo(const QString& imei, ConfigDocument& document) const;
    static void restore(const Previous& previous, ConfigDocument& document);

private:
    QStringList m_ids;                              // the header's ids, in order
    QHash<QString, QHash<QString, QString>> m_rows; // by IMEI: id -> value, non-empty cells only
};

} // namespace zr::session
