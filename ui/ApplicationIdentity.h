#pragma once

#include <QCoreApplication>
#include <QString>

namespace zr {

// The product's name as the operator reads it in message box captions.
inline QString productName()
{
    return QStringLiteral("ZRxxx Configurator");
}

// Names the application for its settings and the desktop. No display name is set: Qt appends
// it to the title of every window on the desktop ("… — ZRxxx Configurator"), and each window's
// title is to read exactly as the window sets it.
inline void setApplicationIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("zrconfig"));
}

} // namespace zr
