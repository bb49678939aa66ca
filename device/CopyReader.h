#pragma once

#include <QStringList>
#include <memory>

namespace zr {

class BulkTransfer;
class ConfigDocument;
class ConfigElement;
class DeviceContext;

// Reads the device's values for the parameters under an element into a copy of the context's
// document; the document itself, its values and its modified flag stay as they were. The copy
// stands in the context's place only while the read waits, so the receiver stores into it as in
// any read; its valueStored signals during that time speak of the copy.
class CopyReader final
{
public:
    struct Result
    {
        bool started = false;
        bool stopped = false;
        bool deviceSilent = false;            // answered none of the first lines: nothing was read
        QStringList unansweredIds;            // given a substitute in the copy
        std::unique_ptr<ConfigDocument> copy; // the document with the device's values
        ConfigElement* copyRoot = nullptr;    // in the copy, the element matching the one read
    };

    static Result read(BulkTransfer& bulk, DeviceContext& context, ConfigElement* root);

    // A deep copy of the declaration and every element with its attributes in order.
    static void copyDocument(const ConfigDocument& from, ConfigDocument& to);
    // The element of `copy` at the position `element` has in its own document; null when the
    // copy has no such position.
    static ConfigElement* counterpart(const ConfigElement* element, const ConfigDocument& copy);
};

} // namespace zr
