/*
 * Finds a parameter element by id through two hashes that are filled lazily: a lookup on a stale
 * index first walks the whole tree. Four-unit ids go into the hash keyed by a packed integer,
 * others into the one keyed by text, and lookup and rebuild must choose between them by the same
 * length test.
 */
#include "document/ParamIndex.h"

#include "document/ConfigDocument.h"
#include "document/ConfigNames.h"

#include <algorithm>
#include <vector>

namespace zr {

namespace {

constexpr qsizetype kPackedLength = 4;

// Each UTF-16 unit takes 16 bits, so four fill the integer exactly and different ids get different
// codes; a fifth would push the first out. "0001" becomes 0x0030003000300031.
quint64 packed(QStringView id)
{
    quint64 code = 0;
    for (const QChar c : id)
        code = (code << 16) | c.unicode();
    return code;
}

} // namespace

QString ParamIndex::normalisedId(const QString& id)
{
    // Ids are nearly always upper case already; the text is then shared rather than copied.
    if (std::none_of(id.cbegin(), id.cend(), [](QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); }))
        return id;
    QString out = id;
    for (QChar& c : out) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return out;
}

ConfigElement* ParamIndex::find(const QString& id)
{
    if (id.isEmpty())
        return nullptr;
    if (m_stale)
        rebuild();
    if (id.size() == kPackedLength)
        return m_byCode.value(packed(id), nullptr);
    return m_byId.value(id, nullptr);
}

void ParamIndex::rebuild()
{
    m_byCode.clear();
    m_byId.clear();
    // Cleared before the root test, so an index without a root doesn't rebuild on every lookup.
    m_stale = false;
    if (!m_root)
        return;
    visitInDocumentOrder(m_root, [this](ConfigElement* e) {
        if (const XmlAttribute* num = e->findAttribute(xml::ParamNum)) {
            const QString id = normalisedId(num->value);
            if (id.size() == kPackedLength) {
                const quint64 code = packed(id);
                // Inserting would replace an earlier entry, so the test is what keeps the first
                // holder of a duplicated id.
                if (!m_byCode.contains(code))
                    m_byCode.insert(code, e);
            } else if (!m_byId.contains(id)) {
                m_byId.insert(id, e);
            }
        }
    });
}

} // namespace zr
