/*
 * Maps the registry's typed entries to keys of one QSettings object and back, with defaults for
 * what is missing or unreadable. A read or write first builds the section and key, then lets
 * storedKey() find the spelling already in the file. Numbers are stored as text and read by
 * parseWholeNumber(), while the device password passes through PasswordStore. The group methods
 * build on the single-value ones. Setters change the values in memory, and sync() writes them out
 * and reports whether that worked.
 */
#include "settings/AppSettings.h"

#include "settings/AppPaths.h"
#include "settings/IniFormat.h"
#include "settings/PasswordStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <limits>

namespace zr {

namespace {
// Holds its own slash, which QSettings takes as the border between section and key;
// LineSetting::Section has none, so lineKey() adds it.
constexpr QLatin1String Section("Settings/");

// A text holding the password command carries a device password, which the file never holds in
// clear text; such a text is stored as empty.
QString storable(const QString& text)
{
    // The match may stand anywhere in the text and in any case, and the whole text goes, not just
    // the command: "x; tpass: 1;" is stored as empty.
    return text.contains(QLatin1String("TPASS:"), Qt::CaseInsensitive) ? QString() : text;
}

// Something other than a regular file (a pipe, a device, a folder) stands under the name.
bool notARegularFile(const QString& path)
{
    // A missing file is not flagged, so a first start can still create it.
    const QFileInfo info(path);
    return info.exists() && !info.isFile();
}
} // namespace

AppSettings::AppSettings() : AppSettings(AppPaths::settingsFilePath()) {}

// The initialiser of m_settings reads m_notAFile, so the class must go on declaring m_notAFile
// before it. The kind of file is looked at once, here; sync() relies on that result.
AppSettings::AppSettings(const QString& filePath)
    : m_filePath(filePath), m_notAFile(notARegularFile(filePath)),
      // QSettings keeps what it is given in memory until it syncs, and with no file name it never
      // reads or writes one: a pipe would hold the start for good, a device would be read for ever.
      m_settings(std::make_unique<QSettings>(m_notAFile ? QString() : filePath, IniFormat::format()))
{
}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
AppSettings::~AppSettings() = default;

QString AppSettings::filePath() const
{
    return m_filePath;
}

QString AppSettings::fullKey(const char* key)
{
    return Section + QLatin1String(key);
}

QString AppSettings::lineKey(const char* key)
{
    return QLatin1String(LineSetting::Section) + QLatin1Char('/') + QLatin1String(key);
}

QString AppSettings::storedKey(const QString& key) const
{
    // INI files of the system the format comes from name sections and keys without regard to case.
    if (m_settings->contains(key))
        return key;
    // Reached only when the exact spelling is absent. With "Settings/baudrate" in the file, a
    // request for "Settings/BaudRate" returns the file's spelling, so a write updates that entry
    // instead of adding a second one. Without a match the key comes back as asked: a read then
    // finds nothing and a write creates it.
    const QStringList keys = m_settings->allKeys();
    for (const QString& stored : keys) {
        if (IniFormat::sameName(stored, key))
            return stored;
    }
    return key;
}

QString AppSettings::rawValue(const char* key, bool* present) const
{
    // An invalid QVariant means the key is missing. A key stored with empty text is present, so an
    // emptied text setting reads as empty and not as its default.
    const QVariant v = m_settings->value(storedKey(fullKey(key)));
    *present = v.isValid();
    return v.toString();
}

bool AppSettings::contains(const char* key) const
{
    return m_settings->contains(storedKey(fullKey(key)));
}

// Spaces around the number are allowed, so " -42 " gives -42, while "12px" fails. On failure
// *value is left untouched.
bool AppSettings::parseWholeNumber(const QString& text, int* value)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    // Catches both an empty text and a sign standing alone.
    if (i == t.size())
        return false;
    qint64 number = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        // The check after each digit stops at the first value above 2147483648, so the 64-bit
        // number cannot overflow however long the text is. The one extra over int's maximum lets
        // the digits of -2147483648 through.
        number = number * 10 + (c.unicode() - '0');
        if (number > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        number = -number;
    // Needed for the one value the loop lets pass too far: 2147483648 without a minus is refused
    // here.
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return false;
    *value = static_cast<int>(number);
    return true;
}

int AppSettings::value(const IntSetting& setting) const
{
    return value(setting, setting.defaultValue);
}

int AppSettings::value(const IntSetting& setting, int fallback) const
{
    bool present = false;
    const QString text = rawValue(setting.key, &present);
    int number = 0;
    // A text that is not a number counts like a missing key. The setting's range is not applied
    // here; callers that need it use clamped().
    return present && parseWholeNumber(text, &number) ? number : fallback;
}

int AppSettings::requestsInFlight() const
{
    bool present = false;
    const QString text = rawValue(Setting::RequestsInFlight.key, &present);
    // Tested before the number is read, because value() would turn "auto" into the default 1. A
    // stored 9 gives 4, and a stored 0 gives 1, not the automatic mode.
    if (present && text.trimmed().compare(QLatin1String(Setting::AutoRequestsInFlightText), Qt::CaseInsensitive) == 0)
        return Setting::AutoRequestsInFlight;
    return Setting::RequestsInFlight.clamped(value(Setting::RequestsInFlight));
}

QString AppSettings::value(const TextSetting& setting) const
{
    return value(setting, QString::fromUtf8(setting.defaultValue));
}

QString AppSettings::value(const TextSetting& setting, const QString& fallback) const
{
    bool present = false;
    const QString text = rawValue(setting.key, &present);
    return present ? text : fallback;
}

void AppSettings::setValue(const IntSetting& setting, int value)
{
    m_settings->setValue(storedKey(fullKey(setting.key)), QString::number(value));
}

void AppSettings::setValue(const TextSetting& setting, const QString& value)
{
    m_settings->setValue(storedKey(fullKey(setting.key)), storable(value));
}

Result<QString> AppSettings::devicePassword() const
{
    const QString fallback = QString::fromUtf8(Setting::DevPass.defaultValue);
    bool present = false;
    const QString stored = rawValue(Setting::DevPass.key, &present);
    // A missing key is no failure: the default is then the password.
    if (!present)
        return fallback;
    if (!PasswordStore::isMarker(stored))
        return stored; // clear text written by hand or by an older installation
    PasswordStore store;
    const Result<QString> password = store.unprotect(stored);
    // Remembered for setDevicePassword(), which must tell the handed-out default from a password
    // the operator entered; the member is mutable because this method is const.
    m_passwordUnrecovered = !password;
    if (password)
        return password;
    // The failure carries the default as its value, so communication() can fill in DevPass before
    // it looks at the error.
    return {Failure{password.error()}, fallback};
}

Outcome AppSettings::setDevicePassword(const QString& password)
{
    // A keyring that did not answer at start may well answer at the next one; storing the
    // stand-in now would replace the operator's password with the factory one for good.
    if (m_passwordUnrecovered && password == QString::fromUtf8(Setting::DevPass.defaultValue))
        return Outcome();
    // Protecting comes before the key is touched, so a failure leaves both the stored password and
    // the unrecovered flag as they were.
    PasswordStore store;
    const Result<QString> marker = store.protect(password);
    if (!marker)
        return marker.outcome();
    m_settings->setValue(storedKey(fullKey(Setting::DevPass.key)), marker.value());
    m_passwordUnrecovered = false;
    return Outcome();
}

QStringList AppSettings::history() const
{
    // Gaps close up: with only SendStr0 and SendStr2 filled, the second item comes from SendStr2,
    // so an index here is not a key number.
    QStringList items;
    for (int i = 0; i < Setting::HistoryKeyCount; ++i) {
        const QString key = QLatin1String(Setting::HistoryPrefix) + QString::number(i);
        const QString item = m_settings->value(storedKey(Section + key)).toString();
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

void AppSettings::setHistory(const QStringList& items)
{
    for (int i = 0; i < items.size(); ++i)
        m_settings->setValue(storedKey(Section + QLatin1String(Setting::HistoryPrefix) + QString::number(i)),
                             storable(items[i]));
}

QStringList AppSettings::recentFiles() const
{
    QStringList files;
    for (int i = 0; i < Setting::RecentFileCount; ++i) {
        const QString key = Section + QLatin1String(Setting::RecentFilePrefix) + QString::number(i);
        const QString file = m_settings->value(storedKey(key)).toString();
        if (!file.isEmpty())
            files.append(file);
    }
    return files;
}

void AppSettings::setRecentFiles(const QStringList& files)
{
    // Runs over all five keys, not over the list: going from five files to two removes RecentFile2
    // to RecentFile4, which recentFiles() would otherwise return after the new ones.
    for (int i = 0; i < Setting::RecentFileCount; ++i) {
        const QString key = storedKey(Section + QLatin1String(Setting::RecentFilePrefix) + QString::number(i));
        if (i < files.size())
            m_settings->setValue(key, files[i]);
        else
            m_settings->remove(key);
    }
}

Result<CommunicationSettings> AppSettings::communication() const
{
    CommunicationSettings values;
    values.ParamsCount = value(Setting::ParamsCount);
    values.ParamsLen = value(Setting::ParamsLen);
    values.WaitTime = value(Setting::WaitTime);
    // A hand-edited file must not make the engine flood a device's input buffer.
    values.RequestsInFlight = requestsInFlight();
    values.BaudRate = value(Setting::BaudRate);
    const Result<QString> password = devicePassword();
    // Taken before the error check on purpose: the value is usable either way, and a failure then
    // returns the complete set.
    values.DevPass = password.value();
    if (!password)
        return {Failure{password.error()}, values};
    return values;
}

// The automatic mode is stored as the word "auto", since a stored 0 would be clamped to 1 on
// reading. The password comes last and its outcome is the result; when it fails, the other values
// are already set in memory and still go out with the next sync().
Outcome AppSettings::setCommunication(const CommunicationSettings& values)
{
    setValue(Setting::ParamsCount, values.ParamsCount);
    setValue(Setting::ParamsLen, values.ParamsLen);
    setValue(Setting::WaitTime, values.WaitTime);
    // Written only once it differs from the default, so the file of an operator who never
    // turns it on stays as it always was.
    if (values.RequestsInFlight == Setting::AutoRequestsInFlight)
        m_settings->setValue(storedKey(fullKey(Setting::RequestsInFlight.key)),
                             QString::fromLatin1(Setting::AutoRequestsInFlightText));
    else if (values.RequestsInFlight != Setting::RequestsInFlight.defaultValue ||
             contains(Setting::RequestsInFlight.key))
        setValue(Setting::RequestsInFlight, Setting::RequestsInFlight.clamped(values.RequestsInFlight));
    setValue(Setting::BaudRate, values.BaudRate);
    return setDevicePassword(values.DevPass);
}

SafeWriteSettings AppSettings::safeWriting() const
{
    SafeWriteSettings values;
    // For the switches, any whole number other than 0 counts as on.
    values.verify = value(Setting::VerifyAfterWrite) != 0;
    values.backup = value(Setting::BackupBeforeWrite) != 0;
    values.backupFolder = value(Setting::BackupFolder);
    values.retries = Setting::UnansweredRetries.clamped(value(Setting::UnansweredRetries));
    values.skipEqual = value(Setting::WriteOnlyDiffering) != 0;
    return values;
}

void AppSettings::setSafeWriting(const SafeWriteSettings& values)
{
    // The second condition matters on the way back to a default: with 1 in the file, switching off
    // must write 0, or the old 1 would stay in force. In a file without the key, the default adds
    // nothing.
    const auto store = [this](const IntSetting& setting, int v) {
        if (v != setting.defaultValue || contains(setting.key))
            setValue(setting, v);
    };
    store(Setting::VerifyAfterWrite, values.verify ? 1 : 0);
    store(Setting::BackupBeforeWrite, values.backup ? 1 : 0);
    // Clamped before the comparison, so -1 becomes the default 0 and adds no key to a file without
    // one.
    store(Setting::UnansweredRetries, Setting::UnansweredRetries.clamped(values.retries));
    store(Setting::WriteOnlyDiffering, values.skipEqual ? 1 : 0);
    if (!values.backupFolder.isEmpty() || contains(Setting::BackupFolder.key))
        setValue(Setting::BackupFolder, values.backupFolder);
}

QString AppSettings::lineText(const TextSetting& setting) const
{
    const QVariant v = m_settings->value(storedKey(lineKey(setting.key)));
    return v.isValid() ? v.toString() : QString::fromUtf8(setting.defaultValue);
}

int AppSettings::lineNumber(const IntSetting& setting) const
{
    const QVariant v = m_settings->value(storedKey(lineKey(setting.key)));
    int number = 0;
    // Unlike value(), this clamps: for Retries "9" gives 5 and "x" gives the default 2. The
    // default itself is not clamped, which lets RequestsInFlight fall back to 0, the automatic
    // mode, although its minimum is 1.
    return v.isValid() && parseWholeNumber(v.toString(), &number) ? setting.clamped(number) : setting.defaultValue;
}

LineSettings AppSettings::lineSettings() const
{
    LineSettings values;
    values.configFile = lineText(LineSetting::ConfigFile);
    values.unitValues = lineText(LineSetting::UnitValues);
    // SkipEmptyParts drops only parts with nothing in them; the trimmed test below also drops
    // blank ones, so "COM3, ,COM4" gives two ports.
    const QStringList ports = lineText(LineSetting::Ports).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& port : ports)
        if (!port.trimmed().isEmpty())
            values.ports.append(port.trimmed());
    values.backupFolder = lineText(LineSetting::BackupFolder);
    values.journal = lineText(LineSetting::Journal);
    values.retries = lineNumber(LineSetting::Retries);
    // Read as text first because the key may hold a word. The empty default makes a missing key
    // look like an empty one, and both mean automatic; "3" gives 3 and "7" gives 4.
    const QString inFlight = lineText(TextSetting{LineSetting::RequestsInFlight.key, ""}).trimmed();
    values.requestsInFlight = inFlight.isEmpty() || inFlight.compare(QLatin1String(Setting::AutoRequestsInFlightText),
                                                                     Qt::CaseInsensitive) == 0
                                  ? Setting::AutoRequestsInFlight
                                  : lineNumber(LineSetting::RequestsInFlight);
    values.verify = lineNumber(LineSetting::Verify) != 0;
    values.station = lineNumber(LineSetting::Station) != 0;
    return values;
}

void AppSettings::setLineSettings(const LineSettings& values)
{
    // The key is resolved once, so the presence test and the write use the same spelling. As in
    // setSafeWriting(), a default is written only over a key already there.
    const auto storeText = [this](const TextSetting& setting, const QString& text) {
        const QString key = storedKey(lineKey(setting.key));
        if (text != QString::fromUtf8(setting.defaultValue) || m_settings->contains(key))
            m_settings->setValue(key, storable(text));
    };
    const auto storeNumber = [this](const IntSetting& setting, int number) {
        const QString key = storedKey(lineKey(setting.key));
        if (number != setting.defaultValue || m_settings->contains(key))
            m_settings->setValue(key, QString::number(setting.clamped(number)));
    };
    storeText(LineSetting::ConfigFile, values.configFile);
    storeText(LineSetting::UnitValues, values.unitValues);
    storeText(LineSetting::Ports, values.ports.join(QLatin1Char(',')));
    storeText(LineSetting::BackupFolder, values.backupFolder);
    storeText(LineSetting::Journal, values.journal);
    storeNumber(LineSetting::Retries, values.retries);
    // Goes through storeText with "auto" as the default, because storeNumber would clamp the
    // automatic 0 to 1. Automatic mode thus adds no key to a new file but replaces a stored "3"; a
    // count of 9 is stored as "4".
    storeText(TextSetting{LineSetting::RequestsInFlight.key, Setting::AutoRequestsInFlightText},
              values.requestsInFlight == Setting::AutoRequestsInFlight
                  ? QString::fromLatin1(Setting::AutoRequestsInFlightText)
                  : QString::number(LineSetting::RequestsInFlight.clamped(values.requestsInFlight)));
    storeNumber(LineSetting::Verify, values.verify ? 1 : 0);
    storeNumber(LineSetting::Station, values.station ? 1 : 0);
}

Outcome AppSettings::sync()
{
    // Has to come first: the QSettings object then has no file behind it, so its status would say
    // nothing about the operator's file.
    if (m_notAFile)
        return Failure{QStringLiteral("%1 is not a regular file; the settings were not saved").arg(m_filePath)};
    // The folder may not exist before the first save; mkpath creates missing parents too and
    // succeeds when the folder is already there.
    const QString folder = QFileInfo(m_settings->fileName()).absolutePath();
    if (!QDir().mkpath(folder))
        return Failure{QStringLiteral("cannot create the folder %1").arg(folder)};
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError)
        return Outcome();
    // QSettings reads the file again while syncing, to merge changes made by other programs. The
    // status left besides an access error is a format error, hence "cannot read".
    return Failure{m_settings->status() == QSettings::AccessError
                       ? QStringLiteral("cannot write %1").arg(m_settings->fileName())
                       : QStringLiteral("cannot read %1").arg(m_settings->fileName())};
}

} // namespace zr
