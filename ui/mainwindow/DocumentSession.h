#pragma once

#include <QObject>
#include <QString>

namespace zr {

struct NodeData;

// The window's document state that the tree, the editor and the file actions share.
// DocumentModified stays in DeviceContext because the receiver changes it too.
class DocumentSession final : public QObject
{
    Q_OBJECT
public:
    explicit DocumentSession(QObject* parent = nullptr) : QObject(parent) {}

    bool documentLoaded() const { return m_documentLoaded; }
    void setDocumentLoaded(bool loaded)
    {
        if (m_documentLoaded == loaded)
            return;
        m_documentLoaded = loaded;
        Q_EMIT documentLoadedChanged(loaded);
    }

    // "NONE", "Default_<model>" after a template, or the path last loaded or saved.
    const QString& documentName() const { return m_documentName; }
    void setDocumentName(const QString& name)
    {
        if (m_documentName == name)
            return;
        m_documentName = name;
        Q_EMIT documentNameChanged(name);
    }

    bool editPending() const { return m_editPending; }
    void setEditPending(bool pending)
    {
        if (m_editPending == pending)
            return;
        m_editPending = pending;
        Q_EMIT editPendingChanged(pending);
    }

    // The node the editor shows; owned by the tree and forgotten whenever the tree is emptied.
    const NodeData* editedNode() const { return m_editedNode; }
    void setEditedNode(const NodeData* node)
    {
        if (m_editedNode == node)
            return;
        m_editedNode = node;
        Q_EMIT editedNodeChanged(node);
    }

    // The window recomposes its title on this (UpdateTitle); emitted also when nothing changed,
    // as the editor and the file actions refresh the title after every operation.
    void requestTitleUpdate() { Q_EMIT titleUpdateRequested(); }

Q_SIGNALS:
    void documentLoadedChanged(bool loaded);
    void documentNameChanged(const QString& name);
    void editPendingChanged(bool pending);
    void editedNodeChanged(const zr::NodeData* node);
    void titleUpdateRequested();

private:
    bool m_documentLoaded = false;
    QString m_documentName = QStringLiteral("NONE");
    bool m_editPending = false;
    const NodeData* m_editedNode = nullptr;
};

} // namespace zr
