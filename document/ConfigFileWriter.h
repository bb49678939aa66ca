#pragma once

#include "base/Outcome.h"

#include <QByteArray>
#include <QString>

namespace zr {

class ConfigDocument;

// A failed save also tells whether the file system holding the target is full.
struct [[nodiscard]] SaveResult : Outcome
{
    using Outcome::Outcome;
    bool noSpace = false;
};

// Writes a ConfigDocument in the fixed layout of configuration files: the declaration as read,
// one element per line indented by TABs, CR LF after every line (the last included), attributes in
// their order each after one blank, and only & < > " ' escaped in attribute values. The text is
// encoded in the code page the declaration names (UTF-8 when none); a character that code page
// cannot hold is written as a numeric character reference, so it reads back unchanged.
class ConfigFileWriter final
{
public:
    // Fails (with empty bytes) when the document cannot be written in its code page.
    static Result<QByteArray> toBytes(const ConfigDocument& document);

    // Saves a regular file through QSaveFile: on any failure the previous file stays as it was.
    // A target that exists and is not a regular file (a FIFO, a terminal, a device node,
    // /dev/stdout) is written into directly: renaming over it would replace the node itself.
    static SaveResult writeFile(const ConfigDocument& document, const QString& path);
    static SaveResult writeBytes(const QByteArray& bytes, const QString& path);
    // True when `path` names something other than a regular file or a folder that exists.
    static bool isSpecialTarget(const QString& path);
    // Whether a document whose declaration names this code page can be saved (empty: UTF-8).
    static bool canWriteIn(const QString& encoding);
};

} // namespace zr
