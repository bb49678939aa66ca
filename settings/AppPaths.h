#pragma once

#include <QString>
#include <QStringList>

namespace zr {

// Where the settings file, the log file and the protected password live. Resolved here and
// nowhere else, so the window, the command line and the tests agree on the same files.
//
// Order: the folder named by ZRCONFIG_HOME; else the program's own folder when it is writable
// (portable use); else the per-user configuration folder (settings, password) and the per-user
// data folder (log). The window and the command line share one base name, so both read the
// same settings whichever of them was started.
class AppPaths final
{
public:
    static constexpr const char* HomeVariable = "ZRCONFIG_HOME";
    static constexpr const char* BaseName = "zrconfig";
    static constexpr const char* ExtraPortsVariable = "ZRCONFIG_EXTRA_PORTS";

    static QString settingsFilePath();
    static QString logFilePath();
    // The fallback store of the device password: never beside the program, so a copied
    // portable folder does not carry the secret along.
    static QString passwordFilePath();

    // Ports the system does not list (a virtual tracker's pseudo-terminal in demo mode): the
    // colon-separated paths of ZRCONFIG_EXTRA_PORTS, empty entries skipped, in their order.
    static QStringList extraPorts();

private:
    static QString homeOverride();
    static QString writableProgramFolder();
    static QString perUserFolder(bool data);
};

} // namespace zr
