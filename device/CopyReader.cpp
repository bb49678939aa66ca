/*
 * Lets a bulk read fill a scratch copy of the context's document while the original waits inside
 * the result. start() copies the tree, finds the matching element and swaps the two documents, and
 * readFinished() swaps them back before it reports. The modified flag is saved before the first
 * swap and put back after the second. takeResult() moves the result out, so it belongs after
 * finished().
 */
#include "device/CopyReader.h"

#include "device/BulkTransfer.h"
#include "device/DeviceContext.h"
#include "document/ConfigDocument.h"

#include <utility>
#include <vector>

namespace zr {

void CopyReader::copyDocument(const ConfigDocument& from, ConfigDocument& to)
{
    to.clear();
    if (from.hasDeclaration())
        to.setDeclaration(from.declaration());
    const ConfigElement* source = from.rootElement();
    if (!source)
        return;
    ConfigElement* root = to.createRoot(source->name());
    // Iterative, as the document's own walks are: deep nesting never exhausts the stack.
    std::vector<std::pair<const ConfigElement*, ConfigElement*>> stack{{source, root}};
    while (!stack.empty()) {
        const auto [original, copy] = stack.back();
        stack.pop_back();
        for (const XmlAttribute& attribute : original->attributes())
            copy->setAttribute(attribute.name, attribute.value);
        // Children are attached in source order while their parent is handled; the stack only
        // changes when each one's contents are filled in. Sibling positions therefore match, which
        // counterpart() depends on.
        for (const auto& child : original->children())
            stack.emplace_back(child.get(), copy->appendChild(child->name()));
    }
}

ConfigElement* CopyReader::counterpart(const ConfigElement* element, const ConfigDocument& copy)
{
    // Child positions are gathered from the element upwards and then walked backwards from the
    // copy's root. The third child of the root's first child gives {2, 0}, read as 0, then 2. The
    // root gives an empty path, and so would a null element, which is why start() tests for null
    // itself.
    std::vector<int> path;
    for (const ConfigElement* e = element; e && e->parent(); e = e->parent()) {
        const auto& siblings = e->parent()->children();
        int index = 0;
        while (index < int(siblings.size()) && siblings[size_t(index)].get() != e)
            ++index;
        path.push_back(index);
    }
    ConfigElement* found = copy.rootElement();
    for (auto it = path.rbegin(); found && it != path.rend(); ++it)
        found = *it < found->childCount() ? found->child(*it) : nullptr;
    return found;
}

CopyReader::CopyReader(BulkTransfer& bulk, DeviceContext& context, QObject* parent)
    : QObject(parent), m_bulk(bulk), m_context(context)
{
}

CopyReader::~CopyReader()
{
    // The copy never stays in the context's place.
    if (m_running) {
        disconnect(m_connection);
        m_context.document().swap(*m_result.copy);
        m_context.setDocumentModified(m_modified);
    }
}

void CopyReader::start(ConfigElement* root)
{
    if (m_running)
        return;
    m_result = Result();
    m_result.copy = std::make_unique<ConfigDocument>();
    copyDocument(m_context.document(), *m_result.copy);
    m_result.copyRoot = root ? counterpart(root, *m_result.copy) : nullptr;
    m_running = true;
    if (m_result.copyRoot) {
        // The flag lives in the context, not in the document, so the swap does not carry it along.
        m_modified = m_context.documentModified();
        m_context.document().swap(*m_result.copy);
        // Connected for this one read only: the bulk transfer is shared, and the end of another
        // operation must not swap the documents.
        m_connection = connect(&m_bulk, &BulkTransfer::finished, this, &CopyReader::readFinished);
        if (m_bulk.start(BulkTransfer::Operation::Read, m_result.copyRoot))
            return;
        disconnect(m_connection);
        m_context.document().swap(*m_result.copy);
        m_context.setDocumentModified(m_modified);
    }
    // Nothing was read: the result says it did not start.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Queued, so finished() comes after start() has returned; until then a second start()
            // is ignored.
            m_running = false;
            Q_EMIT finished();
        },
        Qt::QueuedConnection);
}

void CopyReader::cancel()
{
    if (m_running && m_bulk.isRunning())
        m_bulk.cancel();
}

void CopyReader::readFinished(const BulkTransfer::Outcome& outcome)
{
    disconnect(m_connection);
    m_context.document().swap(*m_result.copy);
    m_context.setDocumentModified(m_modified);
    m_result.started = outcome.started;
    m_result.stopped = outcome.stopped;
    m_result.deviceSilent = outcome.deviceSilent;
    m_result.unansweredIds = outcome.failedIds;
    m_result.unknownIds = outcome.unknownIds;
    // Cleared before the signal, so a slot on finished() can start the next read.
    m_running = false;
    Q_EMIT finished();
}

} // namespace zr
