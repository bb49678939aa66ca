#pragma once

#include <QSettings>

namespace zr {

// The settings file's own INI dialect, registered with QSettings.
//
// QSettings' built-in IniFormat reads hand-edited values differently from what an operator
// typed: an unquoted comma turns the value into a list, ";" starts a comment anywhere in the
// line, backslashes are escape characters (a port name such as \\.\COM10 loses letters) and
// an unterminated quote swallows the rest of the file. This dialect reads the text after "="
// as it stands, trimmed, and drops one matching pair of enclosing single or double quotes.
// The writer adds such quotes only where reading would otherwise change the value, so every
// value written reads back unchanged. A save keeps the file as the operator laid it out: notes,
// blank lines, order and spelling stay, and only the lines of changed values are rewritten.
// Files are UTF-8; a file that is not valid UTF-8 (written by an older installation in the ANSI
// code page) is read as windows-1251.
class IniFormat final
{
public:
    static QSettings::Format format();

    // Section and key names are the same without regard to the case of A to Z, as INI files are
    // read on the system the format comes from.
    static bool sameName(QStringView a, QStringView b);

    // Reading rules of one value text, exposed for the fuzz and unit tests.
    static QString readValue(QStringView raw);
    static QString writeValue(const QString& value);
};

} // namespace zr
