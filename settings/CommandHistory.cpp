/*
 * Holds one list of command texts, newest first, which add(), pick() and setItems() change and
 * then announce whole through itemsChanged().
 */
#include "settings/CommandHistory.h"

#include <algorithm>

namespace zr {

namespace {

QChar upperAscii(QChar c)
{
    // Only a to z shift, by 32: "q" (113) becomes "Q" (81), while Cyrillic letters must match
    // exactly.
    return c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - ('a' - 'A')) : c;
}

} // namespace

bool CommandHistory::sameCommand(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (upperAscii(a.at(i)) != upperAscii(b.at(i)))
            return false;
    }
    return true;
}

void CommandHistory::setItems(const QStringList& items)
{
    m_items = items;
    Q_EMIT itemsChanged(m_items);
}

void CommandHistory::add(const QString& text)
{
    // The device password travels inside its command: it is never kept, shown or stored.
    if (text.contains(QLatin1String("TPASS:"), Qt::CaseInsensitive))
        return;
    const bool known =
        std::any_of(m_items.cbegin(), m_items.cend(), [&](const QString& item) { return sameCommand(item, text); });
    if (!known)
        m_items.prepend(text);
    // A loop, since setItems() does not limit the length: 13 restored items shrink to ten here,
    // even when the text was known.
    while (m_items.size() > kMaxItems)
        m_items.removeLast();
    Q_EMIT itemsChanged(m_items);
}

QString CommandHistory::pick(int index)
{
    if (index < 0 || index >= m_items.size())
        return {};
    // Copied before the move, after which index names another item.
    const QString text = m_items.at(index);
    if (m_items.size() > 1) {
        m_items.move(index, 0);
        Q_EMIT itemsChanged(m_items);
    }
    return text;
}

} // namespace zr
