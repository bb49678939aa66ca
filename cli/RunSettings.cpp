#include "cli/RunSettings.h"

#include "cli/Console.h"
#include "cli/ExitCode.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <algorithm>

namespace zr::cli {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("zr::cli::RunSettings", text);
}

struct Limit
{
    const char* option;
    int min;
    int max;
};

// The limits the settings dialog enforces.
constexpr Limit ParamsCountLimit{"params-count", 1, 10};
constexpr Limit ParamsLenLimit{"params-len", 1, 1024};
constexpr Limit WaitTimeLimit{"wait-time", 10, 100000};
constexpr Limit InFlightLimit{"in-flight", Setting::RequestsInFlight.minimum, Setting::RequestsInFlight.maximum};
constexpr int BaudRates[] = {115200, 230400, 256000, 460800, 921600};

// Only options that were given: a command without the override options may still load settings.
bool given(const QCommandLineParser& parser, const QString& name)
{
    return parser.optionNames().contains(name);
}

bool parseOption(const QCommandLineParser& parser, const Limit& limit, int* value, Console& console)
{
    const QString name = QLatin1String(limit.option);
    if (!given(parser, name))
        return true;
    int number = 0;
    if (!AppSettings::parseWholeNumber(parser.value(name), &number) || number < limit.min || number > limit.max) {
        console.error(tr("--%1 takes a whole number from %2 to %3, not \"%4\".")
                          .arg(name)
                          .arg(limit.min)
                          .arg(limit.max)
                          .arg(parser.value(name)));
        return false;
    }
    *value = number;
    return true;
}

} // namespace

QList<QCommandLineOption> RunSettings::overrideOptions()
{
    return {
        QCommandLineOption(QStringLiteral("params-count"),
                           tr("Further parameters after the first on each request line, 1..10: a line asks for "
                              "up to N + 1 (default: the settings file, else 3)."),
                           QStringLiteral("N")),
        QCommandLineOption(QStringLiteral("params-len"),
                           tr("Longest request line in bytes, 1..1024 (default: the settings file, else 250)."),
                           QStringLiteral("N")),
        QCommandLineOption(QStringLiteral("wait-time"),
                           tr("Milliseconds to wait per further parameter, 10..100000 (default: the settings "
                              "file, else 10)."),
                           QStringLiteral("MS")),
        QCommandLineOption(QStringLiteral("in-flight"),
                           tr("Request lines sent before the first is answered, %1..%2 (default: the settings "
                              "file, else 1: wait for each line). More keeps the line busy both ways; go back "
                              "to 1 if a device that answers everything at 1 leaves parameters unanswered.")
                               .arg(Setting::RequestsInFlight.minimum)
                               .arg(Setting::RequestsInFlight.maximum),
                           QStringLiteral("N")),
        QCommandLineOption(QStringLiteral("baud"),
                           tr("Port speed: 115200, 230400, 256000, 460800 or 921600 (default: the settings "
                              "file, else 115200)."),
                           QStringLiteral("N")),
    };
}

QCommandLineOption RunSettings::passwordFileOption()
{
    return QCommandLineOption(QStringLiteral("password-file"),
                              tr("Read the device password from the first line of FILE. Without it: the "
                                 "environment variable ZRCONFIG_PASSWORD, else the stored settings."),
                              QStringLiteral("FILE"));
}

Result<QString> RunSettings::readPasswordFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{file.errorString()};
    QByteArray line = file.readLine();
    if (file.error() != QFile::NoError)
        return Failure{file.errorString()};
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

int RunSettings::load(const QCommandLineParser& parser, Console& console, bool withPassword)
{
    AppSettings settings;
    m_values.ParamsCount = settings.value(Setting::ParamsCount);
    m_values.ParamsLen = settings.value(Setting::ParamsLen);
    m_values.WaitTime = settings.value(Setting::WaitTime);
    m_values.RequestsInFlight = Setting::RequestsInFlight.clamped(settings.value(Setting::RequestsInFlight));
    m_values.BaudRate = settings.value(Setting::BaudRate);

    if (!parseOption(parser, ParamsCountLimit, &m_values.ParamsCount, console) ||
        !parseOption(parser, ParamsLenLimit, &m_values.ParamsLen, console) ||
        !parseOption(parser, WaitTimeLimit, &m_values.WaitTime, console) ||
        !parseOption(parser, InFlightLimit, &m_values.RequestsInFlight, console))
        return ExitUsage;
    if (given(parser, QStringLiteral("baud"))) {
        int baud = 0;
        const QString text = parser.value(QStringLiteral("baud"));
        if (!AppSettings::parseWholeNumber(text, &baud) ||
            std::find(std::begin(BaudRates), std::end(BaudRates), baud) == std::end(BaudRates)) {
            console.error(tr("--baud takes one of 115200, 230400, 256000, 460800, 921600, not \"%1\".").arg(text));
            return ExitUsage;
        }
        m_values.BaudRate = baud;
    }

    if (!withPassword)
        return ExitOk;
    if (given(parser, QStringLiteral("password-file"))) {
        const QString path = parser.value(QStringLiteral("password-file"));
        const Result<QString> password = readPasswordFile(path);
        if (!password) {
            console.error(tr("cannot read the password file %1: %2. Check the path and its permissions.")
                              .arg(path, password.error()));
            return ExitUnusable;
        }
        m_values.DevPass = password.value();
        if (m_values.DevPass.isEmpty()) {
            // An empty password would go out as "TPASS: ;" and fail on the device without a word.
            console.error(tr("the password file %1 is empty: its first line must hold the device password.").arg(path));
            return ExitUsage;
        }
        m_passwordSource = tr("the password file %1").arg(path);
    } else if (qEnvironmentVariableIsSet(PasswordVariable)) {
        m_values.DevPass = qEnvironmentVariable(PasswordVariable);
        m_passwordSource = tr("the environment variable %1").arg(QLatin1String(PasswordVariable));
    } else {
        const Result<QString> stored = settings.devicePassword();
        m_values.DevPass = stored.value();
        if (!stored)
            console.warning(tr("the stored device password cannot be recovered (%1); the factory password is used.")
                                .arg(stored.error()));
        m_passwordSource = tr("the settings file %1").arg(settings.filePath());
    }
    if (!CommunicationSettings::isSendablePassword(m_values.DevPass)) {
        console.error(tr("the device password from %1 holds \";\", CR or LF, which would end the password command "
                         "and send the rest to the device as commands of their own; nothing was sent.")
                          .arg(m_passwordSource));
        return ExitUsage;
    }
    return ExitOk;
}

} // namespace zr::cli
