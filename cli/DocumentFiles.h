#pragma once

#include <QList>
#include <QString>

namespace zr {
class ConfigDocument;
class ConfigElement;
struct DocumentProblem;
} // namespace zr

namespace zr::cli {

class Console;

// How the commands that work on files open, save and name documents on a terminal; the
// opening, saving and template choice themselves are DocumentStore's, shared with the window.
namespace DocumentFiles {

// Reads a configuration file or template file; prints what is wrong and returns ExitUnusable
// when it cannot be used (unreadable, malformed, without parameters), else ExitOk.
int load(const QString& path, ConfigDocument& document, Console& console);
// Loads a built-in template by model name; ExitUsage for an unknown model.
int loadTemplate(const QString& model, ConfigDocument& document, Console& console);
// Saves with the file writer; "-" is standard output, and a FIFO or device is written into,
// never replaced. ExitUnusable (after saying why) when it fails.
int save(const ConfigDocument& document, const QString& path, Console& console);
// Whether `path` is "-" or another name of the file standard output is open on (/dev/stdout,
// /dev/fd/1 when it is a pipe or a terminal).
bool isStandardOutput(const QString& path);
// Whether `path` can take a save, tried before any work is done; ExitUnusable after saying why.
int checkWritable(const QString& path, Console& console);
// The file a path names, whichever way it is named (links, "..", a relative path), also when it
// does not exist yet: two paths of one file give the same text.
QString fileIdentity(const QString& path);

// One line per problem that stops a document from being sent; empty when there is none.
QString describeProblems(const QList<DocumentProblem>& problems);
// A value or id for one line of output: control characters escaped (\r, \n, \t, \xHH),
// and a text longer than `longest` (unless negative) cut with its length said.
QString shown(const QString& text, qsizetype longest = 64);
// Text of several lines, from a device among others, for a terminal: every control character
// but the line feed and the tab escaped as \xHH, so none can steer the terminal.
QString printable(const QString& text);

// Every parameter (an element carrying param_num), in document order.
QList<const ConfigElement*> parameters(const ConfigElement* root);
// The id in upper case.
QString idOf(const ConfigElement* element);
// "name - description", with the IO block's name first for parameters inside a block.
QString describe(const ConfigElement* element);

} // namespace DocumentFiles
} // namespace zr::cli
