#include "document/DeviceCatalogue.h"

#include "document/ConfigDocument.h"

#include <QCoreApplication>
#include <QFile>
#include <deque>

// The templates are compiled into this static library; a static library's resources are registered
// only when something references them, and the registration call must sit outside any namespace.
static void initTemplateResources()
{
    Q_INIT_RESOURCE(templates);
}

namespace zr {

namespace {

// The one table of the models. Adding a model takes these steps and no others:
//  1. a row in `models` below, at the next position: list text, short name, template name,
//     default document name, root element, file type and extension;
//  2. its version replies in `versions` (none when it is chosen by hand only), placed where a
//     line matching several forms picks the right one;
//  3. a row in `trackers`, so the virtual tracker can play it (tests, demo mode, `simulate`);
//  4. its template as resources/templates/<template name>.xml and a line
//     `<file><template name>.xml</file>` in resources/templates/templates.qrc.
// The window's list and file dialogs, identification, the command line's --model and the
// catalogue test follow from these; tests/support/FixtureModel.h adds a model the same way.
struct Catalogue
{
    // A deque, so the rows keep their addresses when a model is added.
    std::deque<DeviceModel> models = {
        {0, QStringLiteral("UNKNOWN"), QStringLiteral("UNKNOWN"), QString(), QStringLiteral("NONE"), QString(),
         QString(), QString()},
        {1, QStringLiteral("ZR740"), QStringLiteral("ZR740"), QStringLiteral("RC_ZR740"),
         QStringLiteral("Default_ZR740"), QStringLiteral("zr740"), QStringLiteral("ZR740 Config File"),
         QStringLiteral("cf740")},
        {2, QStringLiteral("ZR720"), QStringLiteral("ZR720"), QStringLiteral("RC_ZR720"),
         QStringLiteral("Default_ZR720"), QStringLiteral("zr720"), QStringLiteral("ZR720 Config File"),
         QStringLiteral("cf720")},
        {3, QStringLiteral("Lumo"), QStringLiteral("Lumo"), QStringLiteral("RC_LUMO"), QStringLiteral("Default_LUMO"),
         QStringLiteral("Lumo"), QStringLiteral("Lumo Config Files"), QStringLiteral("cflumo")},
        {4, QStringLiteral("Wren (ZR330)"), QStringLiteral("ZR330"), QStringLiteral("RC_ZR330"),
         QStringLiteral("Default_ZR330"), QStringLiteral("zr330"), QStringLiteral("Wren (ZR330) Config Files"),
         QStringLiteral("cf330")},
    };

    // In the order the receiver tries them; the order decides when one line matches several.
    // The ZR950 firmware answers in a form of its own and is taken for a ZR720. No form
    // selects the ZR330: it is chosen by hand only.
    QList<VersionReply> versions = {
        {2, QStringLiteral(R"(^<ZR720 VER .+>\r\n)"), QStringLiteral("<ZR720 VER "), true, ReplyPart::WholeAsReceived,
         ReplyPart::BetweenBrackets},
        {3, QStringLiteral(R"(<Firmware VER (LuMO .+)>\r\n)"), QStringLiteral("<Firmware VER LuMO "), false,
         ReplyPart::WholeTrimmed, ReplyPart::Group1},
        {2, QStringLiteral(R"(^<(ZR950 VER .+)>\r\n)"), QStringLiteral("<ZR950 VER "), true, ReplyPart::Group1,
         ReplyPart::Group1},
        {1, QStringLiteral(R"(^VER .+\r\n)"), QStringLiteral("VER "), true, ReplyPart::WholeTrimmed, ReplyPart::None},
    };

    QList<TrackerIdentity> trackers = {
        {QStringLiteral("ZR740"), {}, 1, QStringLiteral("VER %1"), QStringLiteral("7.40.12")},
        {QStringLiteral("ZR720"), {}, 2, QStringLiteral("<ZR720 VER %1>"), QStringLiteral("2.15.3")},
        {QStringLiteral("Lumo"), {}, 3, QStringLiteral("<Firmware VER LuMO %1>"), QStringLiteral("1.8.2")},
        {QStringLiteral("ZR330"),
         {QStringLiteral("Wren"), QStringLiteral("Wren (ZR330)")},
         4,
         QStringLiteral("<Wren FW %1>"),
         QStringLiteral("1.0.4")},
        {QStringLiteral("ZR950"), {}, 2, QStringLiteral("<ZR950 VER %1>"), QStringLiteral("3.0.1")},
    };

    int revision = 0;
};

Catalogue& catalogue()
{
    static Catalogue data;
    return data;
}

const QString kAllConfigFiles = QStringLiteral("All Config Files (*.cf*)");
const QString kAllFiles = QStringLiteral("All Files (*.*)");

} // namespace

int DeviceCatalogue::count()
{
    return static_cast<int>(catalogue().models.size());
}

const DeviceModel* DeviceCatalogue::model(int position)
{
    if (position < 0 || position >= count())
        return nullptr;
    return &catalogue().models[static_cast<size_t>(position)];
}

int DeviceCatalogue::positionOf(const QString& name)
{
    for (const DeviceModel& m : catalogue().models) {
        if (name.compare(m.modelName, Qt::CaseInsensitive) == 0 || name.compare(m.listText, Qt::CaseInsensitive) == 0)
            return m.position;
    }
    return -1;
}

QStringList DeviceCatalogue::listTexts()
{
    QStringList texts;
    for (const DeviceModel& m : catalogue().models)
        texts.append(m.listText);
    return texts;
}

QStringList DeviceCatalogue::fileDialogFilters()
{
    QStringList filters;
    for (const DeviceModel& m : catalogue().models) {
        if (m.position != kUnknown)
            filters.append(m.fileFilter());
    }
    filters << kAllConfigFiles << kAllFiles;
    return filters;
}

int DeviceCatalogue::allConfigFilesIndex()
{
    // Every model but "UNKNOWN" has its entry before it.
    return count();
}

int DeviceCatalogue::fileTypeIndex(int position)
{
    if (position <= kUnknown || position >= count())
        return allConfigFilesIndex();
    return position;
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

QList<VersionReply> DeviceCatalogue::versionReplies()
{
    return catalogue().versions;
}

int DeviceCatalogue::revision()
{
    return catalogue().revision;
}

QList<TrackerIdentity> DeviceCatalogue::trackerIdentities()
{
    return catalogue().trackers;
}

std::optional<TrackerIdentity> DeviceCatalogue::trackerIdentity(const QString& name)
{
    const QString key = name.trimmed();
    for (const TrackerIdentity& t : catalogue().trackers) {
        if (key.compare(t.name, Qt::CaseInsensitive) == 0)
            return t;
        for (const QString& alias : t.aliases) {
            if (key.compare(alias, Qt::CaseInsensitive) == 0)
                return t;
        }
    }
    return std::nullopt;
}

int DeviceCatalogue::addModel(DeviceModel model, QList<VersionReply> versions, QList<TrackerIdentity> trackers)
{
    Catalogue& data = catalogue();
    const int position = count();
    model.position = position;
    data.models.push_back(std::move(model));
    for (VersionReply& v : versions) {
        v.position = position;
        data.versions.append(std::move(v));
    }
    for (TrackerIdentity& t : trackers) {
        t.position = position;
        data.trackers.append(std::move(t));
    }
    ++data.revision;
    return position;
}

} // namespace zr
