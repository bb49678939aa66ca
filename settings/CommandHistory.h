#pragma once

#include <QObject>
#include <QStringList>

namespace zr {

// The custom command box's history: the most recently sent or picked text first, at most
// ten items. Texts equal apart from the letter case of A to Z count as one.
class CommandHistory final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxItems = 10;

    explicit CommandHistory(QObject* parent = nullptr) : QObject(parent) {}

    const QStringList& items() const { return m_items; }
    // Restores stored items as they are, in order.
    void setItems(const QStringList& items);
    // A sent text: first when new, an equal item keeps its place; the oldest beyond ten drop off.
    void add(const QString& text);
    // The operator picked an item: with more than one it moves to the top. Returns its text.
    QString pick(int index);

    static bool sameCommand(const QString& a, const QString& b);

Q_SIGNALS:
    void itemsChanged(const QStringList& items);

private:
    QStringList m_items;
};

} // namespace zr
