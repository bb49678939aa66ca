#include "cli/ProvisionRow.h"

#include "document/ConfigDocument.h"
#include "document/DeviceCatalogue.h"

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
    if (sent >= 0)
        object.insert(QStringLiteral("sent"), sent);
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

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
    row.sent = o.value(QStringLiteral("sent")).toInt(-1);
    if (row.result.isEmpty())
        return std::nullopt;
    return row;
}

QString ProvisionRow::csvHeader(bool withSent)
{
    return QStringLiteral("port,imei,model,firmware,result,failed_ids,backup,seconds") +
           (withSent ? QStringLiteral(",sent") : QString());
}

QString ProvisionRow::csvLine(bool withSent) const
{
    QStringList fields{csvField(port),   csvField(imei),
                       csvField(model),  csvField(firmware),
                       csvField(result), csvField(failedIds.join(QLatin1Char(' '))),
                       csvField(backup), QString::number(seconds, 'f', 1)};
    if (withSent)
        fields.append(sent >= 0 ? QString::number(sent) : QString());
    return fields.join(QLatin1Char(','));
}

int modelPositionOf(const ConfigDocument& document)
{
    const ConfigElement* root = document.rootElement();
    if (!root)
        return DeviceCatalogue::kUnknown;
    for (int position = 1; position < DeviceCatalogue::count(); ++position) {
        const DeviceModel* model = DeviceCatalogue::model(position);
        if (model && model->rootName.compare(root->name(), Qt::CaseInsensitive) == 0)
            return position;
    }
    return DeviceCatalogue::kUnknown;
}

QString modelNameOf(int position)
{
    const DeviceModel* model = position > DeviceCatalogue::kUnknown ? DeviceCatalogue::model(position) : nullptr;
    return model ? model->modelName : QString();
}

} // namespace zr::cli
