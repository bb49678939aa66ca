#pragma once

#include <QStringList>

namespace zr {

// The files last opened or saved, newest first, each once, at most `limit` of them.
class RecentFiles final
{
public:
    explicit RecentFiles(int limit, QStringList files = {});

    const QStringList& files() const { return m_files; }
    // Puts the file first; an older mention of it goes, and so does the oldest beyond the limit.
    void add(const QString& path);
    void remove(const QString& path);

private:
    int m_limit;
    QStringList m_files;
};

} // namespace zr
