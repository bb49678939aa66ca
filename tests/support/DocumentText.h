#pragma once

#include "document/ConfigDocument.h"

#include <QString>
#include <utility>
#include <vector>

namespace zr::test {

// The whole document as text, one element per line with its attributes in order: two documents
// are equal when these texts are, and a failed comparison shows where they part.
inline QString documentText(const ConfigDocument& document)
{
    auto attributes = [](const std::vector<XmlAttribute>& list) {
        QString out;
        for (const XmlAttribute& a : list)
            out += QLatin1Char(' ') + a.name + QLatin1String("=[") + a.value + QLatin1Char(']');
        return out;
    };
    QString out = QLatin1String("declaration ") + QString::number(document.hasDeclaration()) +
                  attributes(document.declaration()) + QLatin1Char('\n');
    std::vector<std::pair<const ConfigElement*, int>> stack;
    if (document.rootElement())
        stack.push_back({document.rootElement(), 0});
    while (!stack.empty()) {
        const auto [element, depth] = stack.back();
        stack.pop_back();
        out +=
            QString(depth, QLatin1Char('\t')) + element->name() + attributes(element->attributes()) + QLatin1Char('\n');
        for (auto it = element->children().rbegin(); it != element->children().rend(); ++it)
            stack.push_back({it->get(), depth + 1});
    }
    return out;
}

} // namespace zr::test
