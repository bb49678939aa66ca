#include "session/RecentFiles.h"

#include <QDir>

namespace zr {

namespace {

// One file under two spellings of its path ("a/../b", "\\" on Windows) is still one file.
QString normalised(const QString& path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

} // namespace

RecentFiles::RecentFiles(int limit, QStringList files) : m_limit(limit)
{
    for (auto it = files.crbegin(); it != files.crend(); ++it)
        add(*it);
}

void RecentFiles::add(const QString& path)
{
    if (path.isEmpty())
        return;
    remove(path);
    m_files.prepend(path);
    while (m_files.size() > m_limit)
        m_files.removeLast();
}

void RecentFiles::remove(const QString& path)
{
    const QString wanted = normalised(path);
    m_files.removeIf([&wanted](const QString& file) { return normalised(file) == wanted; });
}

} // namespace zr
