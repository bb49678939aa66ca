#pragma once

#include "base/CsvField.h"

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
    QString result; // ok, mismatch, unconfirmed, wrong-model, port-error
    QStringList failedIds;
    QString backup;
    double seconds = 0;
    QString message; // why, when the result is not ok
    int sent = -1;   // with --skip-equal: the parameters written (the others held the file's values)

    QByteArray toJsonLine() const;
    static std::optional<ProvisionRow> fromJsonLine(const QByteArray& line);

    // withSent adds the column "sent" (of a round with --skip-equal).
    static QString csvHeader(bool withSent = false);
    QString csvLine(bool withSent = false) const;
};

using zr::csvField; // base/CsvField.h

// The catalogue position of the model whose root element the document has; 0 when none.
int modelPositionOf(const ConfigDocument& document);
// The model's short name ("ZR740"), empty for position 0.
QString modelNameOf(int position);

} // namespace zr::cli
