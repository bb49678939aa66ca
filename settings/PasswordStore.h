#pragma once

#include "base/Outcome.h"

#include <QString>

namespace zr {

// Keeps the device password out of the settings file. The settings file holds only a marker
// that says where the password is: the system keyring (through QtKeychain) when one answers
// within a short bound, otherwise a file that only the user can read.
//
// Headless machines have no keyring service; the keyring is skipped at once when the
// environment variable ZRCONFIG_NO_KEYRING is set (the test suite sets it), so nothing
// waits for a service that is not there.
class PasswordStore final
{
public:
    static constexpr const char* NoKeyringVariable = "ZRCONFIG_NO_KEYRING";
    static constexpr const char* KeyringMarker = "protected:keyring";
    static constexpr const char* FileMarker = "protected:file";

    struct Options
    {
        QString filePath; // the fallback file
        bool useKeyring = true;
        QString service; // keyring service name
        int keyringTimeoutMs = 5000;
    };

    // Paths and switches from AppPaths and the environment.
    static Options defaultOptions();

    explicit PasswordStore(Options options = defaultOptions());

    static bool isMarker(const QString& storedValue);

    // Stores the password and returns the marker to put into the settings file; fails when
    // neither the keyring nor the file could take it.
    Result<QString> protect(const QString& password);
    // The password behind a marker; fails when it cannot be recovered.
    Result<QString> unprotect(const QString& marker);

    // How many protected passwords this process asked for so far. Each ask may wait for the
    // keyring (up to keyringTimeoutMs), so a start must ask once.
    static int recoveries();

private:
    // Fails without a text when the keyring is switched off.
    Outcome writeKeyring(const QString& password);
    Result<QString> readKeyring();
    Outcome writeFile(const QString& password);
    Result<QString> readFile();

    Options m_options;
};

} // namespace zr
