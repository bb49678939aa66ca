#pragma once

#include "document/ConfigFileReader.h"

#include <QString>
#include <QStringList>

namespace zr {

class ConfigDocument;

// One row of the device-type list.
struct DeviceModel
{
    int position;                // index in CBTrassType
    QString listText;            // text shown in CBTrassType
    QString modelName;           // short name used on the command line ("ZR740", "Lumo", "ZR330")
    QString templateName;        // built-in template resource name; empty for "UNKNOWN"
    QString defaultDocumentName; // DocumentName right after the template is chosen
    QString rootName;            // root element of the template; empty for "UNKNOWN"
    int fileTypeIndex;           // 1-based entry of the file dialogs' type list
};

// The fixed table of the supported tracker models and their built-in templates.
class DeviceCatalogue final
{
public:
    static constexpr int kUnknown = 0;
    static constexpr int kZR740 = 1;
    static constexpr int kZR720 = 2;
    static constexpr int kLumo = 3;
    static constexpr int kZR330 = 4;
    static constexpr int kCount = 5;
    // The entry "All Config Files (*.cf*)", preselected when no model is chosen.
    static constexpr int kAllConfigFilesIndex = 5;

    // nullptr for a position outside 0..4.
    static const DeviceModel* model(int position);
    // Position of a model by its short name or list text, ignoring letter case; -1 when unknown.
    static int positionOf(const QString& name);

    // The five texts of CBTrassType, in position order.
    static QStringList listTexts();
    // The six file-dialog type entries ("ZR740 Config File (*.cf740)" ... "All Files (*.*)").
    static QStringList fileDialogFilters();
    // The entry (1-based) the file dialogs preselect for a device type: its own, or 5.
    static int fileTypeIndex(int position);

    // ":/templates/RC_ZR740.xml" and so on; empty for "UNKNOWN" or an invalid position.
    static QString templateResourcePath(int position);
    // Reads the model's built-in template into `document` (see ConfigFileReader for when the
    // document is replaced). Position 0 or an invalid one gives an Error.
    static LoadResult loadTemplate(int position, ConfigDocument& document);
};

} // namespace zr
