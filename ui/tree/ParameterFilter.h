#pragma once

#include <QObject>
#include <QString>
#include <vector>

namespace zr {

class ParameterTree;
struct NodeData;

// Narrows the tree to the parameters that match a text (name, id, description or value, letter
// case ignored) and, on request, to those changed from the template's default. Matching
// parameters stay visible with the groups that lead to them, expanded; every other row is hidden.
// The tree's nodes and selection are untouched, so its drawing, the unsaved-edit prompt and the
// editor work as without a filter; ending the filter restores the expansion it found.
class ParameterFilter final : public QObject
{
    Q_OBJECT
public:
    explicit ParameterFilter(ParameterTree& tree, QObject* parent = nullptr);

    void setText(const QString& text);
    void setOnlyChanged(bool only);
    // Only the parameters a read left holding a substitute.
    void setOnlyUnread(bool only);
    const QString& text() const { return m_text; }
    bool onlyChanged() const { return m_onlyChanged; }
    bool onlyUnread() const { return m_onlyUnread; }
    bool isActive() const { return !m_text.isEmpty() || m_onlyChanged || m_onlyUnread; }
    // Parameters shown by the current filter; 0 while it is inactive.
    int matchCount() const { return m_matches; }

    // Selects the first parameter in view and gives the tree the focus; false when none is.
    bool goToFirstMatch();

    // Applies the filter again to the document's current values (after a read or an edit).
    void refresh();

Q_SIGNALS:
    void matchCountChanged(int count, bool active);

private:
    void update(bool wasActive);
    void apply();
    void restore();
    void saveExpansion();
    bool matches(const NodeData& node) const;

    ParameterTree& m_tree;
    QString m_text;
    bool m_onlyChanged = false;
    bool m_onlyUnread = false;
    int m_matches = 0;
    // Nodes expanded when the filter began, to be expanded again when it ends.
    std::vector<const NodeData*> m_savedExpansion;
    std::vector<const NodeData*> m_hidden;
};

} // namespace zr
