#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

namespace zr {

// The product's name as the operator reads it in message box captions.
inline QString productName()
{
    return QStringLiteral("ZRxxx Configurator");
}

// Names the application for its settings and the desktop.
inline void setApplicationIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("zrconfig"));
    QGuiApplication::setApplicationDisplayName(productName());
}

} // namespace zr
