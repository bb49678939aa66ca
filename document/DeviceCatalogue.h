#pragma once

#include "document/ConfigFileReader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zr {

class ConfigDocument;

// One row of the device-type list.
struct DeviceModel
{
    int position;                // index in CBTrassType; given by the catalogue
    QString listText;            // text shown in CBTrassType
    QString modelName;           // short name used on the command line ("ZR740", "Lumo", "ZR330")
    QString templateName;        // built-in template resource name; empty for "UNKNOWN"
    QString defaultDocumentName; // DocumentName right after the template is chosen
    QString rootName;            // root element of the template; empty for "UNKNOWN"
    QString fileType;            // the model's files in the file dialogs ("ZR740 Config File"); empty for "UNKNOWN"
    QString fileExtension;       // of its configuration files, without the dot ("cf740"); empty for "UNKNOWN"

    // The model's entry of the file dialogs: "ZR740 Config File (*.cf740)".
    QString fileFilter() const
    {
        return fileExtension.isEmpty() ? QString()
                                       : fileType + QLatin1String(" (*.") + fileExtension + QLatin1Char(')');
    }
};

// A part of a version reply's match.
enum class ReplyPart
{
    None,
    Group1,
    WholeTrimmed,    // the whole match without its leading and trailing blanks and line ends
    WholeAsReceived, // the whole match, its CR LF included
    BetweenBrackets, // the text between the match's first "<" and its last ">"
};

// One form of the version reply and the model it selects.
struct VersionReply
{
    int position;       // the model selected
    QString pattern;    // as the receiver matches it; line ends written as the escapes \r\n
    QString literal;    // text every match contains: a cheap test before the expression runs
    bool anchored;      // the literal then starts the line
    ReplyPart shown;    // what follows "<model> - " in the replies log
    ReplyPart firmware; // what the firmware field shows; None leaves it as it is
};

// What a virtual tracker answers when it plays a device.
struct TrackerIdentity
{
    QString name;         // the name the tracker is chosen by ("ZR950")
    QStringList aliases;  // other names accepted for it
    int position;         // the model whose parameter set it serves
    QString versionReply; // its answer to "getver", without line end; %1 stands for the firmware
    QString firmware;     // the firmware text it reports unless told otherwise
};

// Everything that differs between the tracker models: the device-type list, the built-in
// templates, the file types, the version replies that identify a model and the virtual
// trackers that play them. Models beyond the built-in ones may be added at run time.
class DeviceCatalogue final
{
public:
    // Positions of the built-in models.
    static constexpr int kUnknown = 0;
    static constexpr int kZR740 = 1;
    static constexpr int kZR720 = 2;
    static constexpr int kLumo = 3;
    static constexpr int kZR330 = 4;

    // Rows of the device-type list, "UNKNOWN" included.
    static int count();
    // nullptr for a position outside the list.
    static const DeviceModel* model(int position);
    // Position of a model by its short name or list text, ignoring letter case; -1 when unknown.
    static int positionOf(const QString& name);

    // The texts of CBTrassType, in position order.
    static QStringList listTexts();
    // The file dialogs' type entries: one per model, then "All Config Files (*.cf*)" and
    // "All Files (*.*)".
    static QStringList fileDialogFilters();
    // The entry (1-based) the file dialogs preselect for a device type: its own, or "All Config Files".
    static int fileTypeIndex(int position);
    static int allConfigFilesIndex();

    // ":/templates/RC_ZR740.xml" and so on; empty for "UNKNOWN" or an invalid position.
    static QString templateResourcePath(int position);
    // Reads the model's built-in template into `document` (see ConfigFileReader for when the
    // document is replaced). Position 0 or an invalid one gives an Error.
    static LoadResult loadTemplate(int position, ConfigDocument& document);

    // Every form of the version reply, in the order the receiver tries them.
    static QList<VersionReply> versionReplies();
    // Changes whenever a model is added, so compiled forms of the catalogue know to renew.
    static int revision();

    static QList<TrackerIdentity> trackerIdentities();
    // By name or alias, ignoring letter case and surrounding blanks.
    static std::optional<TrackerIdentity> trackerIdentity(const QString& name);

    // Appends a model to the list; its version replies are tried after all others, and its
    // trackers serve its template. The positions given in `versions` and `trackers` are
    // replaced by the new model's. Returns the new position. Meant for tests and start-up:
    // call it on the main thread before any engine runs elsewhere.
    static int addModel(DeviceModel model, QList<VersionReply> versions, QList<TrackerIdentity> trackers);
};

} // namespace zr
