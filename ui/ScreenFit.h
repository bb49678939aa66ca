#pragma once

#include <QObject>

namespace zr {

// Keeps every dialog of the application within the screen it opens on: a dialog larger than the
// screen's free area (a designed size on a small or scaled screen) is made smaller, frame
// included, and moved so that all of it shows. Installed once on the application.
class ScreenFit final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Installs one on the application; later calls do nothing.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace zr
