#pragma once

#include <QByteArray>
#include <QString>

namespace zr {

class ConfigDocument;

struct SaveResult
{
    bool ok = false;
    QString errorText; // set when ok is false; fit to be shown to the operator
};

// Writes a ConfigDocument in the fixed layout of configuration files: the declaration as read,
// one element per line indented by TABs, CR LF after every line (the last included), attributes in
// their order each after one blank, and only & < > " ' escaped in attribute values. The text is
// encoded in the code page the declaration names (UTF-8 when none); a character that code page
// cannot hold is written as a numeric character reference, so it reads back unchanged.
class ConfigFileWriter final
{
public:
    // Empty result and `errorText` set when the document cannot be written in its code page.
    static QByteArray toBytes(const ConfigDocument& document, QString* errorText = nullptr);

    // Saves through QSaveFile: on any failure the previous file stays as it was.
    static SaveResult writeFile(const ConfigDocument& document, const QString& path);
};

} // namespace zr
