#include "document/DeviceCatalogue.h"

#include "document/ConfigDocument.h"

#include <QCoreApplication>
#include <QFile>
#include <array>

// The templates are compiled into this static library; a static library's resources are registered
// only when something references them, and the registration call must sit outside any namespace.
static void initTemplateResources()
{
    Q_INIT_RESOURCE(templates);
}

namespace zr {

namespace {

const std::array<DeviceModel, DeviceCatalogue::kCount>& table()
{
    static const std::array<DeviceModel, DeviceCatalogue::kCount> rows = {{
        {0, QStringLiteral("UNKNOWN"), QStringLiteral("UNKNOWN"), QString(), QStringLiteral("NONE"), QString(), 5},
        {1, QStringLiteral("ZR740"), QStringLiteral("ZR740"), QStringLiteral("RC_ZR740"),
         QStringLiteral("Default_ZR740"), QStringLiteral("zr740"), 1},
        {2, QStringLiteral("ZR720"), QStringLiteral("ZR720"), QStringLiteral("RC_ZR720"),
         QStringLiteral("Default_ZR720"), QStringLiteral("zr720"), 2},
        {3, QStringLiteral("Lumo"), QStringLiteral("Lumo"), QStringLiteral("RC_LUMO"), QStringLiteral("Default_LUMO"),
         QStringLiteral("Lumo"), 3},
        {4, QStringLiteral("Wren (ZR330)"), QStringLiteral("ZR330"), QStringLiteral("RC_ZR330"),
         QStringLiteral("Default_ZR330"), QStringLiteral("zr330"), 4},
    }};
    return rows;
}

} // namespace

const DeviceModel* DeviceCatalogue::model(int position)
{
    if (position < 0 || position >= kCount)
        return nullptr;
    return &table()[static_cast<size_t>(position)];
}

int DeviceCatalogue::positionOf(const QString& name)
{
    for (const DeviceModel& m : table()) {
        if (name.compare(m.modelName, Qt::CaseInsensitive) == 0 || name.compare(m.listText, Qt::CaseInsensitive) == 0)
            return m.position;
    }
    return -1;
}

QStringList DeviceCatalogue::listTexts()
{
    QStringList texts;
    for (const DeviceModel& m : table())
        texts.append(m.listText);
    return texts;
}

QStringList DeviceCatalogue::fileDialogFilters()
{
    return {
        QStringLiteral("ZR740 Config File (*.cf740)"),  QStringLiteral("ZR720 Config File (*.cf720)"),
        QStringLiteral("Lumo Config Files (*.cflumo)"), QStringLiteral("Wren (ZR330) Config Files (*.cf330)"),
        QStringLiteral("All Config Files (*.cf*)"),     QStringLiteral("All Files (*.*)"),
    };
}

int DeviceCatalogue::fileTypeIndex(int position)
{
    const DeviceModel* m = model(position);
    return m ? m->fileTypeIndex : kAllConfigFilesIndex;
}

QString DeviceCatalogue::templateResourcePath(int position)
{
    const DeviceModel* m = model(position);
    if (!m || m->templateName.isEmpty())
        return QString();
    return QStringLiteral(":/templates/") + m->templateName + QStringLiteral(".xml");
}

LoadResult DeviceCatalogue::loadTemplate(int position, ConfigDocument& document)
{
    static const bool registered = (initTemplateResources(), true);
    Q_UNUSED(registered);
    const QString path = templateResourcePath(position);
    if (path.isEmpty()) {
        LoadResult result;
        result.error = ErrorTrace::capture(
            QStringLiteral("zr::TemplateError"),
            QCoreApplication::translate("DeviceCatalogue", "Для типа устройства %1 нет шаблона").arg(position));
        return result;
    }
    return ConfigFileReader::readFile(path, document);
}

} // namespace zr
