#pragma once

#include "document/LoadErrorReport.h"

#include <QByteArrayView>
#include <QString>

namespace zr {

class ConfigDocument;

struct LoadResult
{
    enum class Status
    {
        Ok,         // the document now holds the file's content
        NoDocument, // well-formed but without a root element (empty file, declaration only)
        Error,      // unreadable, malformed, too deep or in an unknown code page; `error` tells why
    };

    Status status = Status::Error;
    ErrorTrace error;

    bool ok() const { return status == Status::Ok; }
};

// Reads configuration files and templates into a ConfigDocument.
//
// The bytes are decoded from the code page the declaration names (windows-1251 for every file the
// program writes; UTF-8 when none is named; a byte-order mark wins over the declaration). Attribute
// values are taken exactly as written between their quotes, line breaks included; the five
// predefined entities and numeric character references are decoded. Whitespace between elements,
// NUL bytes included, is ignored. Element text is not part of the model.
//
// The file is read into a fresh document that replaces the target's content only when the read
// succeeds (Ok) or finds no root element (NoDocument: the target then holds the declaration only).
// On Error the target is left untouched, so the caller decides whether to empty it.
class ConfigFileReader final
{
public:
    // Deeper nesting than this is refused rather than handed to code that walks the tree.
    static constexpr int kMaxDepth = 256;
    // Reading takes about ten times a file's size in memory; the largest template is some 17 KiB.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

    static LoadResult readFile(const QString& path, ConfigDocument& document);
    static LoadResult readBytes(QByteArrayView bytes, ConfigDocument& document);
};

} // namespace zr
