#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringView>

// The code page names a file's declaration may give that are read and written by the program's
// own tables rather than by Qt's lookup. The reader and the writer must agree on them, or a file
// would be read in one code page and saved in another.
namespace zr::CodePageNames {

inline bool isCp1251(QStringView name)
{
    const QString n = name.toString().toLower();
    return n == QLatin1String("windows-1251") || n == QLatin1String("cp1251") || n == QLatin1String("cp-1251");
}

// No name at all means UTF-8, the XML default.
inline bool isUtf8(QStringView name)
{
    const QString n = name.toString().toLower();
    return n.isEmpty() || n == QLatin1String("utf-8") || n == QLatin1String("utf8");
}

} // namespace zr::CodePageNames
