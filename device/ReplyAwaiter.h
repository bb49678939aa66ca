#pragma once

#include <QString>

namespace zr {

// What the receiver tells the operation that waits for parameter replies. The running
// operation registers one with the receiver (ResponseDispatcher::setAwaiter) for as long as it
// runs; with none registered, a value reply is one nobody asked for.
class ReplyAwaiter
{
public:
    virtual ~ReplyAwaiter() = default;
    // Whether a value reply is stored in the document (a read runs) or only reported.
    virtual bool storesValues() const = 0;
    // A value or a write confirmation for this id arrived.
    virtual void answered(const QString& id) = 0;
    // The device does not know this id: the line that asked for it is answered, the id is not.
    virtual void unknownId(const QString& id) = 0;
};

} // namespace zr
