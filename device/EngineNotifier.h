#pragma once

#include <QString>

namespace zr {

// What the engine needs from whoever drives it besides the log: the window brings its
// device-replies page to the front, the command line has nothing to do. Kept free of widget
// types so the engine links no GUI module.
class EngineNotifier
{
public:
    virtual ~EngineNotifier() = default;
    // The operator should look at the device replies (the window shows "Ответы устройства").
    virtual void showRepliesPage() = 0;
    // A message the operator must acknowledge (the window shows a box, the command line prints it).
    virtual void message(const QString& text) = 0;
};

} // namespace zr
