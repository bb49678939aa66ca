#pragma once

#include <QList>
#include <QString>

namespace zr {
class ConfigDocument;
class ConfigElement;
} // namespace zr

namespace zr::cli {

class Console;

// Reading and naming documents for the commands that work on files.
namespace DocumentFiles {

// Reads a configuration file or template file; prints what is wrong and returns ExitUnusable
// when it cannot be used (unreadable, malformed, without parameters), else ExitOk.
int load(const QString& path, ConfigDocument& document, Console& console);
// Loads a built-in template by model name; ExitUsage for an unknown model.
int loadTemplate(const QString& model, ConfigDocument& document, Console& console);
// Saves with the file writer; ExitUnusable (after saying why) when it fails.
int save(const ConfigDocument& document, const QString& path, Console& console);

// Every parameter (an element carrying param_num), in document order.
QList<const ConfigElement*> parameters(const ConfigElement* root);
// The id in upper case.
QString idOf(const ConfigElement* element);
// "name - description", with the IO block's name first for parameters inside a block.
QString describe(const ConfigElement* element);
// "ZR740, ZR720, Lumo, ZR330"
QString modelNames();

} // namespace DocumentFiles
} // namespace zr::cli
