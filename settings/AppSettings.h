#pragma once

#include "base/Outcome.h"

#include <QString>
#include <QStringList>
#include <climits>
#include <memory>

class QSettings;

namespace zr {

// One entry of the settings registry: the key in section "Settings", the value used when the
// key is missing, and (through its type) the reading rule.
struct IntSetting // whole number: a missing key or a text that is not a whole number reads as the default
{
    const char* key;
    int defaultValue;
    // The range the settings dialog and the command line accept, where the registry holds one.
    int minimum = INT_MIN;
    int maximum = INT_MAX;

    int clamped(int value) const { return value < minimum ? minimum : value > maximum ? maximum : value; }
};

struct TextSetting // text: read as written, one pair of enclosing quotes dropped
{
    const char* key;
    const char* defaultValue;
};

struct SecretSetting // text that the settings file holds only in protected form
{
    const char* key;
    const char* defaultValue;
};

// The registry. Every key of the settings file is declared here and nowhere else.
namespace Setting {
inline constexpr IntSetting WindowState{"WindowState", 0}; // 0 normal, 1 minimised, 2 maximised
inline constexpr IntSetting Width{"Width", 869};
inline constexpr IntSetting Height{"Height", 611};
inline constexpr IntSetting Top{"Top", 115};
inline constexpr IntSetting Left{"Left", 257};
// The bounds of the normal state. Missing, they default to the bounds just applied, so read
// them with the fallback overload of AppSettings::value.
inline constexpr IntSetting RestoredWidth{"RestoredWidth", 869};
inline constexpr IntSetting RestoredHeight{"RestoredHeight", 611};
inline constexpr IntSetting RestoredTop{"RestoredTop", 115};
inline constexpr IntSetting RestoredLeft{"RestoredLeft", 257};
inline constexpr IntSetting TV1{"TV1", 188}; // width of the parameter tree
// The tree's optional columns: the parameter's id and its value beside the name; 0 hides them.
inline constexpr IntSetting TreeNumberColumn{"TreeNumberColumn", 0, 0, 1};
inline constexpr IntSetting TreeValueColumn{"TreeValueColumn", 0, 0, 1};

// "ru", "en" or "system" (see Language); Russian unless the operator chose otherwise.
inline constexpr TextSetting Language{"Language", "ru"};
inline constexpr TextSetting PortName{"PortName", "COM1"};
inline constexpr SecretSetting DevPass{"DevPass", "58203"}; // the factory password of the trackers
// Further parameters after the first on one request line.
inline constexpr IntSetting ParamsCount{"ParamsCount", 3, 1, 10};
// Longest request line, in bytes.
inline constexpr IntSetting ParamsLen{"ParamsLen", 250, 1, 1024};
// Milliseconds of waiting per further parameter of a request line.
inline constexpr IntSetting WaitTime{"WaitTime", 10, 10, 100000};
// Request lines sent before the first of them is answered; 1 waits for each line in turn.
inline constexpr IntSetting RequestsInFlight{"RequestsInFlight", 1, 1, 4};
// RequestsInFlight found by the engine during each operation: "auto" in the settings file.
inline constexpr int AutoRequestsInFlight = 0;
inline constexpr const char* AutoRequestsInFlightText = "auto";
inline constexpr IntSetting BaudRate{"BaudRate", 115200};
// The port speeds offered, slowest first.
inline constexpr int BaudRateChoices[] = {115200, 230400, 256000, 460800, 921600};
// Missing, the custom command box keeps its current text: read with the fallback overload.
inline constexpr TextSetting CustCMD{"CustCMD", ""};
// Where the provisioning journal is kept when the command line names none: empty for the SQLite
// file in the data folder, or "postgresql://user@host/database" for a journal shared by stations.
inline constexpr TextSetting JournalDatabase{"JournalDatabase", ""};
// Safe writing. Off, a write is sent and confirmed exactly as it always was.
inline constexpr IntSetting VerifyAfterWrite{"VerifyAfterWrite", 0, 0, 1};
inline constexpr IntSetting BackupBeforeWrite{"BackupBeforeWrite", 0, 0, 1};
// Empty: the "backups" folder beside the log file (AppPaths::backupFolder).
inline constexpr TextSetting BackupFolder{"BackupFolder", ""};
// Rounds of asking an unanswered id again at the end of a read or write.
inline constexpr IntSetting UnansweredRetries{"UnansweredRetries", 0, 0, 5};
// A write sends only the parameters whose value in the device differs, and reads every one back.
inline constexpr IntSetting WriteOnlyDiffering{"WriteOnlyDiffering", 0, 0, 1};
// Quick commands that cannot be undone (CommandTable's needsConfirmation) ask first; 0 sends them at once.
inline constexpr IntSetting ConfirmRiskyCommands{"ConfirmRiskyCommands", 1, 0, 1};
// The files last opened or saved, newest first: "RecentFile0" .. "RecentFile4".
inline constexpr const char* RecentFilePrefix = "RecentFile";
inline constexpr int RecentFileCount = 5;
// Folder the file dialogs start in; empty: the program's folder.
inline constexpr TextSetting LastFolder{"LastFolder", ""};
// History of the custom command box: "SendStr0" .. "SendStr9".
inline constexpr const char* HistoryPrefix = "SendStr";
inline constexpr int HistoryKeyCount = 10;
} // namespace Setting

// The production-line window's keys, in a section of their own ("Line"), so the main window's
// section stays as it is.
namespace LineSetting {
inline constexpr const char* Section = "Line";
inline constexpr TextSetting ConfigFile{"ConfigFile", ""};
inline constexpr TextSetting UnitValues{"UnitValues", ""};     // empty: every unit gets the file alone
inline constexpr TextSetting Ports{"Ports", ""};               // the ports checked, comma-separated
inline constexpr TextSetting BackupFolder{"BackupFolder", ""}; // empty: AppPaths::backupFolder()
inline constexpr TextSetting Journal{"Journal", ""};           // as JournalDatabase
inline constexpr IntSetting Retries{"Retries", 2, 0, 5};
// 1 to 4, or "auto" (Setting::AutoRequestsInFlight), the default on a line.
inline constexpr IntSetting RequestsInFlight{"RequestsInFlight", 0, 1, 4};
inline constexpr IntSetting Verify{"Verify", 1, 0, 1};
inline constexpr IntSetting Station{"Station", 1, 0, 1};
} // namespace LineSetting

// What the production-line window runs with; the defaults are a line's: the read-back on,
// unanswered parameters asked twice more, requests in flight chosen by the engine, station mode.
struct LineSettings
{
    QString configFile;
    QString unitValues;
    QStringList ports;
    QString backupFolder;
    QString journal;
    int retries = LineSetting::Retries.defaultValue;
    int requestsInFlight = LineSetting::RequestsInFlight.defaultValue; // or Setting::AutoRequestsInFlight
    bool verify = LineSetting::Verify.defaultValue != 0;
    bool station = LineSetting::Station.defaultValue != 0;

    bool operator==(const LineSettings& other) const
    {
        return configFile == other.configFile && unitValues == other.unitValues && ports == other.ports &&
               backupFolder == other.backupFolder && journal == other.journal && retries == other.retries &&
               requestsInFlight == other.requestsInFlight && verify == other.verify && station == other.station;
    }
};

// The communication values of the settings dialog, with the registry's defaults.
struct CommunicationSettings
{
    int ParamsCount = Setting::ParamsCount.defaultValue;
    int ParamsLen = Setting::ParamsLen.defaultValue;
    int WaitTime = Setting::WaitTime.defaultValue;
    int RequestsInFlight = Setting::RequestsInFlight.defaultValue; // or Setting::AutoRequestsInFlight
    int BaudRate = Setting::BaudRate.defaultValue;
    QString DevPass = QString::fromLatin1(Setting::DevPass.defaultValue);

    // The password goes out inside one command ("TPASS: <password>;"): a ";", CR or LF in it
    // would end that command and send the rest as commands of their own.
    static bool isSendablePassword(const QString& password)
    {
        return !password.contains(QLatin1Char(';')) && !password.contains(QLatin1Char('\r')) &&
               !password.contains(QLatin1Char('\n'));
    }
};

// The safe-writing values of the settings dialog; the defaults change nothing in a write.
struct SafeWriteSettings
{
    bool verify = false;
    bool backup = false;
    QString backupFolder; // empty: AppPaths::backupFolder()
    int retries = Setting::UnansweredRetries.defaultValue;
    bool skipEqual = false;

    bool operator==(const SafeWriteSettings& other) const
    {
        return verify == other.verify && backup == other.backup && backupFolder == other.backupFolder &&
               retries == other.retries && skipEqual == other.skipEqual;
    }
};

// The settings file (section "Settings"), read and written through QSettings in our own INI
// dialect (see IniFormat). Values set are kept in memory and go to the file at sync().
class AppSettings final
{
public:
    // The file of AppPaths::settingsFilePath() unless a path is given.
    AppSettings();
    explicit AppSettings(const QString& filePath);
    ~AppSettings();
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    QString filePath() const;

    int value(const IntSetting& setting) const;
    // RequestsInFlight within its limits, or Setting::AutoRequestsInFlight for "auto".
    int requestsInFlight() const;
    int value(const IntSetting& setting, int fallback) const;
    QString value(const TextSetting& setting) const;
    QString value(const TextSetting& setting, const QString& fallback) const;
    bool contains(const char* key) const;

    void setValue(const IntSetting& setting, int value);
    void setValue(const TextSetting& setting, const QString& value);

    // The stored password: recovered from its protected form, or a clear text found in the
    // file (which the next setDevicePassword replaces), or the default. Fails, still holding the
    // default, when a protected password cannot be recovered; the error tells why.
    Result<QString> devicePassword() const;
    // Stores the password protected; the file receives only the marker. Fails when no protected
    // store took it: the key is then left as it was. After devicePassword() could not recover the
    // stored password, being given the default it handed out instead leaves the key as it was.
    Outcome setDevicePassword(const QString& password);

    // The non-empty values of SendStr0..SendStr9, in key order.
    QStringList history() const;
    // Item i as "SendStr" + i; keys beyond the list are neither written nor removed. A text value
    // (history item or setting) holding a password command is stored empty.
    void setHistory(const QStringList& items);

    // The non-empty values of RecentFile0..RecentFile4, in key order.
    QStringList recentFiles() const;
    // Item i as "RecentFile" + i, at most RecentFileCount of them; the keys after the list are removed.
    void setRecentFiles(const QStringList& files);

    // Fails as devicePassword() does, which this reads once; the values are complete either way.
    Result<CommunicationSettings> communication() const;
    Outcome setCommunication(const CommunicationSettings& values);

    SafeWriteSettings safeWriting() const;
    // Keys are written only once they differ from the default or are already in the file.
    void setSafeWriting(const SafeWriteSettings& values);

    LineSettings lineSettings() const;
    // Only keys that differ from their default or are already in the file are written.
    void setLineSettings(const LineSettings& values);

    // Writes pending changes; fails when the file could not be written.
    Outcome sync();

    // The reading rule of whole numbers: optional sign and decimal digits within int's range.
    static bool parseWholeNumber(const QString& text, int* value);

private:
    static QString fullKey(const char* key);
    static QString lineKey(const char* key);
    QString lineText(const TextSetting& setting) const;
    int lineNumber(const IntSetting& setting) const;
    // The key as the file spells it, when it differs only in the case of A to Z.
    QString storedKey(const QString& key) const;
    QString rawValue(const char* key, bool* present) const;

    QString m_filePath;
    // Set when something other than a regular file (a pipe, a device, a folder) stands under the
    // file's name: it is never opened, the values live in memory and sync() fails.
    bool m_notAFile = false;
    std::unique_ptr<QSettings> m_settings;
    // devicePassword() fell back to the default: the stored password is still the operator's.
    mutable bool m_passwordUnrecovered = false;
};

} // namespace zr
