#pragma once

#include "base/CsvField.h"
#include "session/UnitRound.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace zr {
class ConfigDocument;
}

namespace zr::cli {

// One port's outcome in a provisioning: a row of the report, of the table and of the journal.
// The worker of each port sends its rows to the coordinating process as JSON lines.
struct ProvisionRow
{
    QString port;
    QString imei;
    QString model;
    QString firmware;
    QString result; // ok, mismatch, unconfirmed, wrong-model, no-unit-values, port-error
    QStringList failedIds;
    QString backup;
    double seconds = 0;
    QString message;      // why, when the result is not ok
    int sent = -1;        // with --skip-equal: the parameters written (the others held the file's values)
    QString configSha256; // of the unit's own configuration; empty: the file's

    static ProvisionRow of(const session::UnitResult& result);

    QByteArray toJsonLine() const;
    static std::optional<ProvisionRow> fromJsonLine(const QByteArray& line);

    // withSent adds the column "sent" (of a round with --skip-equal).
    static QString csvHeader(bool withSent = false);
    QString csvLine(bool withSent = false) const;
};

using zr::csvField; // base/CsvField.h

using session::modelNameOf;
using session::modelPositionOf;

} // namespace zr::cli
