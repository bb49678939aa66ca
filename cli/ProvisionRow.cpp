/*
 * Carries the outcome of one device's provisioning between a finished round, a line of JSON and a
 * line of CSV. A round's result is copied into a row, which is written as JSON and can be parsed
 * back into an equal row. CSV goes one way and leaves out the message and the configuration hash.
 * Its header and lines need the same withSent value, or their columns do not match.
 */
#include "cli/ProvisionRow.h"

#include "document/ConfigDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zr::cli {

QByteArray ProvisionRow::toJsonLine() const
{
    QJsonObject object{
        {QStringLiteral("port"), port},       {QStringLiteral("imei"), imei},
        {QStringLiteral("model"), model},     {QStringLiteral("firmware"), firmware},
        {QStringLiteral("result"), result},   {QStringLiteral("failed_ids"), QJsonArray::fromStringList(failedIds)},
        {QStringLiteral("backup"), backup},   {QStringLiteral("seconds"), seconds},
        {QStringLiteral("message"), message},
    };
    // A negative count means none is known, so the key is left out; 0 is a real count and is
    // written.
    if (sent >= 0)
        object.insert(QStringLiteral("sent"), sent);
    if (!configSha256.isEmpty())
        object.insert(QStringLiteral("config_sha256"), configSha256);
    // Compact output escapes line breaks inside strings, so the newline added here is the only one
    // and a reader can split on it.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// Takes the bare JSON: a prefix such as "@row " must be removed first, or parsing fails and
// nothing is returned.
std::optional<ProvisionRow> ProvisionRow::fromJsonLine(const QByteArray& line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    ProvisionRow row;
    row.port = o.value(QStringLiteral("port")).toString();
    row.imei = o.value(QStringLiteral("imei")).toString();
    row.model = o.value(QStringLiteral("model")).toString();
    row.firmware = o.value(QStringLiteral("firmware")).toString();
    row.result = o.value(QStringLiteral("result")).toString();
    for (const QJsonValue& id : o.value(QStringLiteral("failed_ids")).toArray())
        row.failedIds.append(id.toString());
    row.backup = o.value(QStringLiteral("backup")).toString();
    row.seconds = o.value(QStringLiteral("seconds")).toDouble();
    row.message = o.value(QStringLiteral("message")).toString();
    // A missing key gives -1, which matches what toJsonLine leaves out.
    row.sent = o.value(QStringLiteral("sent")).toInt(-1);
    row.configSha256 = o.value(QStringLiteral("config_sha256")).toString();
    // Other missing keys fall back to empty values, but a row without a result says nothing about
    // the device and is refused.
    if (row.result.isEmpty())
        return std::nullopt;
    return row;
}

ProvisionRow ProvisionRow::of(const session::UnitResult& result)
{
    ProvisionRow row;
    row.port = result.port;
    row.imei = result.imei;
    row.model = result.model;
    row.firmware = result.firmware;
    row.result = result.result;
    row.failedIds = result.failedIds;
    row.backup = result.backup;
    row.seconds = result.seconds;
    row.message = result.message;
    row.sent = result.sent;
    row.configSha256 = result.configSha256;
    return row;
}

QString ProvisionRow::csvHeader(bool withSent)
{
    return QStringLiteral("port,imei,model,firmware,result,failed_ids,backup,seconds") +
           (withSent ? QStringLiteral(",sent") : QString());
}

QString ProvisionRow::csvLine(bool withSent) const
{
    // The order must match csvHeader. Failed ids share one field, so 101 and 205 become "101 205";
    // 12.34 seconds becomes 12.3.
    QStringList fields{csvField(port),   csvField(imei),
                       csvField(model),  csvField(firmware),
                       csvField(result), csvField(failedIds.join(QLatin1Char(' '))),
                       csvField(backup), QString::number(seconds, 'f', 1)};
    // An unknown count still adds an empty field, keeping nine columns under the header.
    if (withSent)
        fields.append(sent >= 0 ? QString::number(sent) : QString());
    return fields.join(QLatin1Char(','));
}

} // namespace zr::cli
