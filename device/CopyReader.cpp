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
    const ConfigElement* source = from.RootElement();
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
        for (const auto& child : original->children())
            stack.emplace_back(child.get(), copy->appendChild(child->name()));
    }
}

ConfigElement* CopyReader::counterpart(const ConfigElement* element, const ConfigDocument& copy)
{
    std::vector<int> path;
    for (const ConfigElement* e = element; e && e->parent(); e = e->parent()) {
        const auto& siblings = e->parent()->children();
        int index = 0;
        while (index < int(siblings.size()) && siblings[size_t(index)].get() != e)
            ++index;
        path.push_back(index);
    }
    ConfigElement* found = copy.RootElement();
    for (auto it = path.rbegin(); found && it != path.rend(); ++it)
        found = *it < found->childCount() ? found->child(*it) : nullptr;
    return found;
}

CopyReader::Result CopyReader::read(BulkTransfer& bulk, DeviceContext& context, ConfigElement* root)
{
    Result result;
    result.copy = std::make_unique<ConfigDocument>();
    copyDocument(context.document(), *result.copy);
    result.copyRoot = root ? counterpart(root, *result.copy) : nullptr;
    if (!result.copyRoot)
        return result;

    const bool modified = context.DocumentModified();
    context.document().swap(*result.copy);
    const BulkTransfer::Outcome outcome = bulk.BulkRead(result.copyRoot);
    context.document().swap(*result.copy);
    context.setDocumentModified(modified);

    result.started = outcome.started;
    result.stopped = outcome.stopped;
    result.deviceSilent = outcome.deviceSilent;
    result.unansweredIds = outcome.failedIds;
    return result;
}

} // namespace zr
