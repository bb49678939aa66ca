/*
 * Loads, checks and saves configuration files for the commands, and turns their contents into text
 * fit for a terminal. The file functions leave the work to DocumentStore and ConfigFileWriter,
 * print the reason for a failure themselves and return an exit code, so a caller just passes a
 * non-zero code on. The text functions print nothing: they return strings in which control
 * characters from a file or a device are escaped. Parameters are handed out as pointers into the
 * document's own tree.
 */
#include "cli/DocumentFiles.h"

#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileWriter.h"
#include "document/DocumentCheck.h"
#include "document/Parameter.h"
#include "session/DocumentStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryFile>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zr::cli::DocumentFiles {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("zr::cli::DocumentFiles", text);
}

} // namespace

int load(const QString& path, ConfigDocument& document, Console& console)
{
    const OpenedFile opened = DocumentStore::open(path, document);
    switch (opened.status) {
    case OpenedFile::Status::Opened:
        return ExitOk;
    case OpenedFile::Status::Missing:
        console.error(tr("the file %1 does not exist.").arg(path));
        break;
    case OpenedFile::Status::NotReadable:
        console.error(tr("the file %1 cannot be read. Check that it is a file and that you may read it.").arg(path));
        break;
    case OpenedFile::Status::Malformed:
        console.error(tr("%1 is not a configuration file (%2).").arg(path, opened.load.error.message));
        break;
    case OpenedFile::Status::NoElement:
        console.error(tr("%1 is not a configuration file (%2).")
                          .arg(path, opened.emptyFile ? tr("the file is empty") : tr("no XML element in it")));
        break;
    case OpenedFile::Status::NoParameters:
        console.error(tr("the file %1 holds no parameters.").arg(path));
        break;
    }
    // Shared by every failure above; a new status without a case would end here too, as a failure
    // without a message.
    return ExitUnusable;
}

int loadTemplate(const QString& model, ConfigDocument& document, Console& console)
{
    const ChosenTemplate chosen = DocumentStore::loadTemplate(model, document);
    switch (chosen.status) {
    case ChosenTemplate::Status::Loaded:
        return ExitOk;
    case ChosenTemplate::Status::UnknownModel:
        console.error(tr("unknown model \"%1\"; use one of %2.").arg(model, DocumentStore::modelNames()));
        // A wrong model name is a mistake on the command line, unlike a template that cannot be
        // read, hence the different exit code.
        return ExitUsage;
    case ChosenTemplate::Status::Unreadable:
        break;
    }
    console.error(tr("the built-in template of %1 cannot be read: %2").arg(model, chosen.load.error.message));
    return ExitUnusable;
}

int save(const ConfigDocument& document, const QString& path, Console& console)
{
    // "-" is turned into bytes in full before the first one is sent, so a document that cannot be
    // written leaves standard output empty.
    if (path == QLatin1String("-")) {
        const Result<QByteArray> bytes = ConfigFileWriter::toBytes(document);
        if (!bytes) {
            console.error(tr("cannot write the configuration: %1").arg(bytes.error()));
            return ExitUnusable;
        }
        // Reported here because Console does not record failures of outBytes() in stdoutFailure().
        if (!console.outBytes(bytes.value())) {
            console.error(tr("cannot write the configuration to standard output."));
            return ExitUnusable;
        }
        return ExitOk;
    }
    // A FIFO is waited on: the command line is often one end of a pipeline started with it.
    const SaveResult result = DocumentStore::save(document, path, DocumentStore::ReaderWait::UntilReader);
    if (!result.ok()) {
        console.error(result.noSpace ? tr("cannot save %1: no space left on the device.").arg(path)
                                     : tr("cannot save %1: %2").arg(path, result.error()));
        return ExitUnusable;
    }
    return ExitOk;
}

// Also finds standard output under another name, such as /dev/stdout or the file the shell
// redirected it to: two paths are one file when device and inode numbers agree. A path that does
// not exist yet gives false.
bool isStandardOutput(const QString& path)
{
    if (path == QLatin1String("-"))
        return true;
    struct stat out = {};
    struct stat target = {};
    return ::fstat(STDOUT_FILENO, &out) == 0 && ::stat(QFile::encodeName(path).constData(), &target) == 0 &&
           out.st_dev == target.st_dev && out.st_ino == target.st_ino;
}

// Lets a command find out that its result cannot be saved before it starts the work. The target
// itself is not opened or changed.
int checkWritable(const QString& path, Console& console)
{
    // Neither standard output nor a special target is replaced through its folder, so the tests
    // below do not apply to them.
    if (path == QLatin1String("-") || ConfigFileWriter::isSpecialTarget(path))
        return ExitOk;
    const QFileInfo info(path);
    if (info.isDir()) {
        console.error(tr("cannot save to %1: it is a folder; give a file name.").arg(path));
        return ExitUnusable;
    }
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir()) {
        console.error(folder.exists()
                          ? tr("cannot save to %1: %2 is not a folder.").arg(path, folder.filePath())
                          : tr("cannot save to %1: the folder %2 does not exist.").arg(path, folder.filePath()));
        return ExitUnusable;
    }
    // Trying is the one dependable test: permissions, read-only mounts and quotas all answer it.
    QTemporaryFile probe(folder.absoluteFilePath() + QLatin1String("/.zrconfig-XXXXXX"));
    // An existing file must be writable itself as well: a folder that takes new files says nothing
    // about the permissions of one already in it.
    if (!probe.open() || (info.exists() && !info.isWritable())) {
        console.error(tr("cannot save to %1: %2")
                          .arg(path, info.exists() && !info.isWritable() ? tr("the file may not be written")
                                                                         : probe.errorString()));
        return ExitUnusable;
    }
    return ExitOk;
}

// Gives one spelling for each file, so that paths can be compared as strings. A file that does not
// exist has no canonical path, so its folder is resolved and the name put back: with /a a link to
// /b, a missing /a/x gives /b/x. If the folder is missing too, the plain absolute path has to do.
QString fileIdentity(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

namespace {

// C0, DEL and C1: a terminal acts on each of them (C1 U+009B opens a sequence as ESC [ does).
bool isControl(char16_t u)
{
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

QString escaped(char16_t u)
{
    // Two digits are enough, since the characters sent here end at 0x9F; the zero fill makes 0x07
    // come out as \x07.
    return QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
}

} // namespace

// Puts a text on a single line. `longest` counts characters of the text before escaping, and a
// negative value means no limit. The six characters "ab", CR, LF, "cd" with a limit of 3 give
// ab\r... (6 characters).
QString shown(const QString& text, qsizetype longest)
{
    QString out;
    const QStringView part = longest < 0 ? QStringView(text) : QStringView(text).left(longest);
    for (const QChar c : part) {
        const char16_t u = c.unicode();
        if (u == '\r')
            out += QLatin1String("\\r");
        else if (u == '\n')
            out += QLatin1String("\\n");
        else if (u == '\t')
            out += QLatin1String("\\t");
        else if (isControl(u))
            out += escaped(u);
        else
            out += c;
    }
    if (longest >= 0 && text.size() > longest)
        out += tr("... (%1 characters)").arg(text.size());
    return out;
}

// For text of several lines: unlike shown(), it keeps line feeds and tabs and never shortens. CR
// is escaped, since it would let a later part overwrite the start of the line.
QString printable(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (isControl(u) && u != '\n' && u != '\t')
            out += escaped(u);
        else
            out += c;
    }
    return out;
}

// Gives one line for each problem, in the order of the list, and an empty string for an empty
// list.
QString describeProblems(const QList<DocumentProblem>& problems)
{
    QString report;
    for (const DocumentProblem& p : problems) {
        const ConfigElement* e = p.element;
        const QString id = shown(p.id);
        switch (p.kind) {
        case DocumentProblem::Kind::MalformedId:
            report += tr("\"%1\" (%2): not an id; an id is four hexadecimal digits\n").arg(id, describe(e));
            break;
        case DocumentProblem::Kind::DuplicateId:
            report += tr("%1 (%2): the id is held by %3 parameters\n").arg(id, describe(e)).arg(p.occurrences);
            break;
        case DocumentProblem::Kind::UnsafeValue:
            report += tr("%1 (%2): \"%3\" holds \";\", CR or LF, which would end its command on the wire\n")
                          .arg(id, describe(e), shown(e->attribute(xml::ParamValue)));
            break;
        case DocumentProblem::Kind::InvalidValue:
            report += tr("%1 (%2): \"%3\" is not valid for type %4, limits %5..%6")
                          .arg(id, describe(e), shown(e->attribute(xml::ParamValue)), e->attribute(xml::ParamType),
                               e->attribute(xml::ParamMin), e->attribute(xml::ParamMax));
            // The line is left open above so that the detail, if there is one, still fits before
            // its end.
            if (!p.detail.isEmpty())
                report += QLatin1String(" (") + p.detail + QLatin1Char(')');
            report += QLatin1Char('\n');
            break;
        }
    }
    return report;
}

// The list owns nothing: its pointers are good only while the document lives and its tree is
// unchanged.
QList<const ConfigElement*> parameters(const ConfigElement* root)
{
    QList<const ConfigElement*> found;
    forEachParameter(root, [&found](const ConstParameter& parameter) { found.append(parameter.element()); });
    return found;
}

QString idOf(const ConfigElement* element)
{
    QString id = element->attribute(xml::ParamNum);
    // Only a to z are changed, so "00af" becomes "00AF" while a malformed id keeps its other
    // characters and its length, which a full Unicode upper-casing might not.
    for (QChar& c : id)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return id;
}

QString describe(const ConfigElement* element)
{
    QString prefix;
    bool ok = false;
    // toInt() gives 0 for an empty or non-numeric attribute, so only a positive number brings the
    // parent's name in front: parent "A", own name "B" and description "C" give "A B - C",
    // otherwise "B - C".
    if (element->parent() && element->attribute(xml::IoOff).toInt(&ok) > 0 && ok)
        prefix = element->parent()->attribute(xml::ParamName) + QLatin1Char(' ');
    return prefix + element->attribute(xml::ParamName) + QLatin1String(" - ") + element->attribute(xml::ParamDesc);
}

} // namespace zr::cli::DocumentFiles
