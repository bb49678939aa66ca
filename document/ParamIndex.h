#pragma once

#include <QHash>
#include <QString>

namespace zr {

class ConfigElement;

// Parameter elements of one element tree by their upper-cased id, so a lookup costs the same
// on a document of ten parameters as on one of a hundred thousand. The tree marks the index
// stale whenever an id may have changed (an element gained, lost or changed its id); the next
// lookup rebuilds it in one walk. A duplicated id keeps the first element in document order.
class ParamIndex final
{
public:
    explicit ParamIndex(ConfigElement* root) : m_root(root) {}

    ConfigElement* root() const { return m_root; }
    void invalidate() { m_stale = true; }
    // `id` is compared as given: only an upper-case id can match.
    ConfigElement* find(const QString& id);
    // The id as the index keys it: ASCII letters upper-cased, nothing else touched.
    static QString normalisedId(const QString& id);

private:
    void rebuild();

    ConfigElement* m_root;
    // Ids of four UTF-16 units (every id the devices use: four hexadecimal digits) are keyed by
    // their units packed into one integer, so a lookup reads no key string of a large index;
    // any other id is keyed by its text.
    QHash<quint64, ConfigElement*> m_byCode;
    QHash<QString, ConfigElement*> m_byId;
    bool m_stale = true;
};

} // namespace zr
