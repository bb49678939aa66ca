#pragma once

// Documents of a chosen size for the scaling benchmarks: the Lumo template with its top-level
// groups repeated, so the shape (groups, profiles, IO blocks, attribute texts) stays that of a
// real configuration. Ids repeat across the copies, as they do across a template's profiles.

#include "document/ConfigDocument.h"
#include "document/ConfigFileWriter.h"
#include "document/DeviceCatalogue.h"

#include <QByteArray>
#include <QStringList>
#include <utility>
#include <vector>

namespace zr::bench {

inline void copyChildren(const ConfigElement* from, ConfigElement* to)
{
    std::vector<std::pair<const ConfigElement*, ConfigElement*>> stack{{from, to}};
    while (!stack.empty()) {
        auto [source, target] = stack.back();
        stack.pop_back();
        for (const auto& child : source->children()) {
            ConfigElement* copy = target->appendChild(child->name());
            for (const XmlAttribute& a : child->attributes())
                copy->setAttribute(a.name, a.value);
            stack.emplace_back(child.get(), copy);
        }
    }
}

// The Lumo template's groups `copies` times over, as the bytes of a configuration file.
inline QByteArray lumoRepeated(int copies)
{
    ConfigDocument lumo;
    if (!DeviceCatalogue::loadTemplate(DeviceCatalogue::kLumo, lumo).ok())
        return {};
    ConfigDocument out;
    out.setDeclaration(lumo.declaration());
    ConfigElement* root = out.createRoot(lumo.rootElement()->name());
    for (const XmlAttribute& a : lumo.rootElement()->attributes())
        root->setAttribute(a.name, a.value);
    for (int c = 0; c < copies; ++c)
        copyChildren(lumo.rootElement(), root);
    return ConfigFileWriter::toBytes(out).value();
}

inline int parameterCount(const ConfigDocument& document)
{
    QStringList entries;
    ConfigDocument::collectParams(document.rootElement(), entries);
    return static_cast<int>(entries.size());
}

} // namespace zr::bench
