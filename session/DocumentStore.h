#pragma once

#include "document/ConfigFileReader.h"
#include "document/ConfigFileWriter.h"

#include <QString>

namespace zr {

class ConfigDocument;
struct DeviceModel;

// What opening a configuration file came to. Each front end words it in its own way.
struct OpenedFile
{
    enum class Status
    {
        Opened,       // the document holds the file's content and at least one parameter
        NoParameters, // the document holds the file's content, but no element carries an id
        Missing,      // no such file; the document is untouched
        NotReadable,  // a folder, a FIFO, a device, or a file we may not read; the document is untouched
        Malformed,    // read, but not a configuration (bad XML, unknown code page, too large, too deep)
        NoElement,    // well-formed without a root element; the document holds the declaration only
    };

    Status status = Status::Missing;
    LoadResult load;        // the reader's own answer, with its error trace
    bool emptyFile = false; // for NoElement: the file has no bytes at all

    bool read() const { return load.status != LoadResult::Status::Error; }
};

// A model's built-in template, chosen by position or by model name.
struct ChosenTemplate
{
    enum class Status
    {
        Loaded,       // the document holds the template
        UnknownModel, // no model by that name or position, or "UNKNOWN", which has no template
        Unreadable,   // the template resource could not be read; `load` tells why
    };

    Status status = Status::UnknownModel;
    const DeviceModel* model = nullptr; // the model chosen, also when its template failed
    LoadResult load;

    bool ok() const { return status == Status::Loaded; }
};

// Opening, saving and template choice for the window and the command line alike.
class DocumentStore final
{
public:
    // What a document is named before anything is loaded or after it is emptied.
    static QString noDocumentName() { return QStringLiteral("NONE"); }

    static OpenedFile open(const QString& path, ConfigDocument& document);

    enum class ReaderWait
    {
        // A FIFO is written once something reads it, however long that takes.
        UntilReader,
        // A FIFO nobody reads fails at once, so an interactive program never hangs on it.
        FailWithoutReader,
    };
    // Saves through ConfigFileWriter: a regular file is replaced atomically, a FIFO, terminal or
    // device is written into.
    static SaveResult save(const ConfigDocument& document, const QString& path, ReaderWait wait);

    static ChosenTemplate loadTemplate(int position, ConfigDocument& document);
    static ChosenTemplate loadTemplate(const QString& modelName, ConfigDocument& document);
    // The models that have a template, as named on the command line: "ZR740, ZR720, Lumo, ZR330".
    static QString modelNames();
};

} // namespace zr
