#pragma once

#include <QString>
#include <QStringList>

namespace zr {

// Where the settings file, the log file and the protected password live. Resolved here and
// nowhere else, so the window, the command line and the tests agree on the same files.
//
// Order: the folder named by ZRCONFIG_HOME; else the program's own folder when it was made
// portable on purpose (below); else the per-user configuration folder (settings, password) and
// the per-user data folder (log).
//
// A program folder is portable when it is writable and either holds the marker file
// zrconfig.portable or lies outside the system prefixes. An installed program run by the
// superuser finds /usr/bin writable, and must not put its settings and log there.
//
// The window and the command line share one base name, so both read the same settings
// whichever of them was started.
class AppPaths final
{
public:
    static constexpr const char* HomeVariable = "ZRCONFIG_HOME";
    static constexpr const char* BaseName = "zrconfig";
    static constexpr const char* ExtraPortsVariable = "ZRCONFIG_EXTRA_PORTS";
    static constexpr const char* DemoPortVariable = "ZRCONFIG_DEMO_PORT";
    static constexpr const char* PortableMarker = "zrconfig.portable";

    static QString settingsFilePath();
    static QString logFilePath();
    // The provisioning journal's SQLite database, in the log file's folder.
    static QString journalFilePath();
    // Where the window keeps the device's values saved before a write, unless the operator
    // chose another folder: "backups" beside the log file.
    static QString backupFolder();
    // The fallback store of the device password: never beside the program, so a copied
    // portable folder does not carry the secret along.
    static QString passwordFilePath();

    // Ports the system does not list (a virtual tracker's pseudo-terminal in demo mode): the
    // colon-separated paths of ZRCONFIG_EXTRA_PORTS, empty entries skipped, in their order.
    static QStringList extraPorts();
    // The port of the demo's virtual tracker (ZRCONFIG_DEMO_PORT, set by scripts/run.sh), or empty.
    static QString demoPort();

    // The folders that packages install programs into.
    static QStringList systemPrefixes();
    static bool isSystemFolder(const QString& folder, const QStringList& prefixes);
    // `programFolder` when the program runs portable from it (see above), else empty.
    static QString portableFolder(const QString& programFolder, const QStringList& prefixes);

private:
    static QString homeOverride();
    static QString portableProgramFolder();
    static QString perUserFolder(bool data);
};

} // namespace zr
