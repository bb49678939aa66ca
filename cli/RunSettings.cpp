/*
 * Builds the communication settings of one run in layers: the stored values first, then the
 * options given on the command line, each checked against what its setting allows. The password
 * comes last, from one of three sources, and is refused when it would break out of its command. A
 * password file has its own path, which checks the kind of file, waits for the writer of a FIFO
 * and silences a terminal. The terminal's former settings are kept file-wide, because a signal
 * handler must be able to put them back.
 */
#include "cli/RunSettings.h"

#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "device/BulkTransfer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace zr::cli {

namespace {

// The helpers are free functions and RunSettings is no QObject, so the translation context has to
// be named by hand.
QString tr(const char* text)
{
    return QCoreApplication::translate("zr::cli::RunSettings", text);
}

// One option and the range its number must lie in, both ends included.
struct Limit
{
    const char* option;
    int min;
    int max;
    // Changes only the wording of the error. The word auto itself is recognised in load(), before
    // parseOption() is called.
    bool acceptsAuto = false;
};

// The limits of the settings registry, which the settings dialog enforces too.
constexpr Limit ParamsCountLimit{"params-count", Setting::ParamsCount.minimum, Setting::ParamsCount.maximum};
constexpr Limit ParamsLenLimit{"params-len", Setting::ParamsLen.minimum, Setting::ParamsLen.maximum};
constexpr Limit WaitTimeLimit{"wait-time", Setting::WaitTime.minimum, Setting::WaitTime.maximum};
constexpr Limit InFlightLimit{"in-flight", Setting::RequestsInFlight.minimum, Setting::RequestsInFlight.maximum, true};

// "115200, 230400, 256000, 460800" and the last speed, joined by `lastJoin`.
QString baudRateList(const QString& lastJoin)
{
    QStringList speeds;
    for (const int speed : Setting::BaudRateChoices)
        speeds.append(QString::number(speed));
    // Taken off before joining so that the last separator can differ. takeLast() needs a non-empty
    // list, so BaudRateChoices must hold at least one speed.
    const QString last = speeds.takeLast();
    return speeds.join(QLatin1String(", ")) + lastJoin + last;
}

// Only options that were given: a command without the override options may still load settings.
bool given(const QCommandLineParser& parser, const QString& name)
{
    // optionNames() holds the names as they were typed, without resolving aliases; this is enough
    // because the options looked up here have one name each.
    return parser.optionNames().contains(name);
}

// True means "nothing wrong", also when the option was not given. In that case the value is left
// alone, so the caller must have put the stored setting there first.
bool parseOption(const QCommandLineParser& parser, const Limit& limit, int* value, Console& console)
{
    const QString name = QLatin1String(limit.option);
    if (!given(parser, name))
        return true;
    // Parsed into a local, so that a refused number never reaches the caller's value.
    int number = 0;
    if (!AppSettings::parseWholeNumber(parser.value(name), &number) || number < limit.min || number > limit.max) {
        const QString text = limit.acceptsAuto ? tr("--%1 takes a whole number from %2 to %3 or auto, not \"%4\".")
                                               : tr("--%1 takes a whole number from %2 to %3, not \"%4\".");
        // The text the user typed goes in last: a "%2" inside it would otherwise be taken for a
        // placeholder by the next arg().
        console.error(text.arg(name).arg(limit.min).arg(limit.max).arg(parser.value(name)));
        return false;
    }
    *value = number;
    return true;
}

} // namespace

// The parser is given no default values here: what applies without an option is whatever load()
// finds in the settings, which the help text can only describe.
QList<QCommandLineOption> RunSettings::overrideOptions()
{
    return {
        QCommandLineOption(QStringLiteral("params-count"),
                           tr("Further parameters after the first on each request line, %1..%2: a line asks for "
                              "up to N + 1 (default: the settings file, else %3).")
                               .arg(Setting::ParamsCount.minimum)
                               .arg(Setting::ParamsCount.maximum)
                               .arg(Setting::ParamsCount.defaultValue),
                           QStringLiteral("N")),
        QCommandLineOption(QStringLiteral("params-len"),
                           tr("Longest request line in bytes, %1..%2 (default: the settings file, else %3).")
                               .arg(Setting::ParamsLen.minimum)
                               .arg(Setting::ParamsLen.maximum)
                               .arg(Setting::ParamsLen.defaultValue),
                           QStringLiteral("N")),
        QCommandLineOption(QStringLiteral("wait-time"),
                           tr("Milliseconds to wait per further parameter, %1..%2 (default: the settings "
                              "file, else %3).")
                               .arg(Setting::WaitTime.minimum)
                               .arg(Setting::WaitTime.maximum)
                               .arg(Setting::WaitTime.defaultValue),
                           QStringLiteral("MS")),
        QCommandLineOption(QStringLiteral("in-flight"),
                           tr("Request lines sent before the first is answered, %1..%2 or auto (default: the "
                              "settings file, else 1: wait for each line). More keeps the line busy both ways; a "
                              "device with a small input buffer loses lines. auto starts at %3, widens while every "
                              "line is answered, and at the first line left short steps back to the widest value "
                              "at which every line was answered and asks the lost parameters again.")
                               .arg(Setting::RequestsInFlight.minimum)
                               .arg(Setting::RequestsInFlight.maximum)
                               .arg(BulkSettings::kAutoFirst),
                           QStringLiteral("N")),
        QCommandLineOption(QStringLiteral("baud"),
                           tr("Port speed: %1 (default: the settings file, else %2).")
                               .arg(baudRateList(QStringLiteral(" or ")))
                               .arg(Setting::BaudRate.defaultValue),
                           QStringLiteral("N")),
    };
}

QCommandLineOption RunSettings::passwordFileOption()
{
    return QCommandLineOption(QStringLiteral("password-file"),
                              tr("Read the device password from the first line of FILE (at most 256 bytes): a "
                                 "regular file, a FIFO or a terminal. Without it: the environment variable "
                                 "ZRCONFIG_PASSWORD, else the stored settings."),
                              QStringLiteral("FILE"));
}

namespace {

// The terminal's settings while its echo is off, put back by a stop that comes meanwhile.
struct termios g_terminalBefore = {};
// -1 except while the echo is off. It tells the handler whether g_terminalBefore holds anything to
// put back, and readPasswordFile() whether it has a change to undo.
volatile sig_atomic_t g_terminalFd = -1;

// Puts the echo back and then lets the signal take its default action, so that the process still
// ends by the signal and its parent can see that. It must stay limited to calls that are allowed
// in a signal handler, which rules out console output and Qt.
void restoreTerminalAndStop(int signal)
{
    if (g_terminalFd >= 0)
        ::tcsetattr(g_terminalFd, TCSANOW, &g_terminalBefore);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Reads up to the first line end, or to the end of the input; fails when more than
// kLongestPassword bytes come before either. A FIFO is read without blocking: the wait for its
// writer is said once it lasts.
Result<QByteArray> readFirstLine(int fd, bool fifo, const QString& path, Console& console, bool* tooLong)
{
    QByteArray line;
    bool saidWait = false;
    for (;;) {
        // A FIFO is opened without blocking, and read() returns 0 while it has no writer, which
        // would pass for an empty file. poll() does the waiting instead; files and terminals
        // simply block in read().
        if (fifo) {
            pollfd ready = {fd, POLLIN, 0};
            // The first wait lasts 200 ms, so a writer that is already there causes no message.
            // Once the message is out the wait has no limit (-1), and the message is not repeated.
            const int events = ::poll(&ready, 1, saidWait ? -1 : 200);
            if (events < 0 && errno == EINTR)
                continue;
            if (events < 0)
                return Failure{QString::fromLocal8Bit(std::strerror(errno))};
            if (events == 0) {
                console.err(tr("The password FIFO %1 waits for a writer (Ctrl+C ends the wait).\n").arg(path));
                saidWait = true;
                continue;
            }
        }
        // One byte at a time, so that nothing behind the line end is taken from the FIFO or
        // terminal.
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        // EAGAIN can come from the non-blocking FIFO when poll() woke up but no byte is there; the
        // loop then goes back to poll().
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got < 0)
            return Failure{QString::fromLocal8Bit(std::strerror(errno))};
        // The end of the input serves as a line end: a file without a final newline works, and an
        // empty file gives an empty line, which load() refuses.
        if (got == 0 || c == '\n')
            return line;
        // Checked before the byte is added: 256 bytes and then a newline pass, a 257th byte fails.
        // A CR before the newline counts as one of them. The flag lets the caller tell this case
        // from a read error.
        if (line.size() == RunSettings::kLongestPassword) {
            *tooLong = true;
            return Failure{tr("its first line is longer than %1 bytes, which no device password is")
                               .arg(RunSettings::kLongestPassword)};
        }
        line.append(c);
    }
}

} // namespace

// Undoes the terminal and signal changes and closes the file before it looks at what was read, so
// a failed read takes the same way out. The failure code is set on each call but means something
// only when the result is a failure.
Result<QString> RunSettings::readPasswordFile(const QString& path, Console& console, int* failureCode)
{
    *failureCode = ExitUnusable;
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    if (::stat(name.constData(), &status) != 0)
        return Failure{QString::fromLocal8Bit(std::strerror(errno))};
    const bool fifo = S_ISFIFO(status.st_mode);
    if (S_ISDIR(status.st_mode))
        return Failure{tr("it is a folder")};
    // Character devices pass for the moment: whether one is a terminal can only be asked of an
    // open descriptor, with isatty() below.
    if (!S_ISREG(status.st_mode) && !fifo && !S_ISCHR(status.st_mode))
        return Failure{tr("it is not a file, a FIFO or a terminal")};
    // Without O_NONBLOCK the open() of a FIFO would itself block until a writer comes, before the
    // wait could be announced.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | (fifo ? O_NONBLOCK : 0));
    if (fd < 0)
        return Failure{QString::fromLocal8Bit(std::strerror(errno))};
    // The one device a password is read from is a terminal; another (/dev/zero, /dev/null) would
    // give an endless line or none.
    const bool terminal = ::isatty(fd) == 1;
    if (S_ISCHR(status.st_mode) && !terminal) {
        ::close(fd);
        return Failure{tr("it is a device, not a file, a FIFO or a terminal")};
    }
    // When the current settings cannot be read there would be nothing to restore, so the echo is
    // left as it is and no prompt appears.
    if (terminal && ::tcgetattr(fd, &g_terminalBefore) == 0) {
        console.err(tr("Device password: "));
        struct termios silent = g_terminalBefore;
        // Only the echo is cleared; the terminal's other settings, line editing among them, stay
        // as they were.
        silent.c_lflag &= ~tcflag_t(ECHO);
        // Set once g_terminalBefore is filled, but before the handlers are installed and the echo
        // goes off, so that a signal at any point in between finds valid settings to put back.
        g_terminalFd = fd;
        ::signal(SIGINT, restoreTerminalAndStop);
        ::signal(SIGTERM, restoreTerminalAndStop);
        ::tcsetattr(fd, TCSANOW, &silent);
    }
    bool tooLong = false;
    const Result<QByteArray> line = readFirstLine(fd, fifo, path, console, &tooLong);
    // The signals go back to their default action, not to an earlier handler. The password must
    // therefore be read before a SignalWatcher exists, as the read and send commands do by calling
    // load() before they create their session.
    if (g_terminalFd >= 0) {
        ::tcsetattr(fd, TCSANOW, &g_terminalBefore);
        g_terminalFd = -1;
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        // The user's Enter was not echoed either, so the line break is printed here.
        console.err(QStringLiteral("\n"));
    }
    ::close(fd);
    if (!line) {
        *failureCode = tooLong ? ExitUsage : ExitUnusable;
        return Failure{line.error()};
    }
    QByteArray text = line.value();
    // In a file with CR LF line ends the reader stops at the LF and leaves the CR, which the check
    // for a sendable password would refuse.
    if (text.endsWith('\r'))
        text.chop(1);
    return QString::fromUtf8(text);
}

// Returns at the first problem with m_values only partly filled, so values() is meant for use
// after ExitOk. Without withPassword the password and its source are left untouched.
int RunSettings::load(const QCommandLineParser& parser, Console& console, bool withPassword)
{
    AppSettings settings;
    m_values.ParamsCount = settings.value(Setting::ParamsCount);
    m_values.ParamsLen = settings.value(Setting::ParamsLen);
    m_values.WaitTime = settings.value(Setting::WaitTime);
    m_values.RequestsInFlight = settings.requestsInFlight();
    m_values.BaudRate = settings.value(Setting::BaudRate);

    // Recognised ahead of parseOption(), which accepts only whole numbers. Case and surrounding
    // blanks do not matter, so " AUTO " counts too.
    const bool autoInFlight =
        given(parser, QStringLiteral("in-flight")) &&
        parser.value(QStringLiteral("in-flight"))
                .trimmed()
                .compare(QLatin1String(Setting::AutoRequestsInFlightText), Qt::CaseInsensitive) == 0;
    if (autoInFlight)
        m_values.RequestsInFlight = Setting::AutoRequestsInFlight;
    // The chain stops at the first bad option, so one error is printed at a time. With auto the
    // last check is skipped, since the text is not a number.
    if (!parseOption(parser, ParamsCountLimit, &m_values.ParamsCount, console) ||
        !parseOption(parser, ParamsLenLimit, &m_values.ParamsLen, console) ||
        !parseOption(parser, WaitTimeLimit, &m_values.WaitTime, console) ||
        (!autoInFlight && !parseOption(parser, InFlightLimit, &m_values.RequestsInFlight, console)))
        return ExitUsage;
    if (given(parser, QStringLiteral("baud"))) {
        int baud = 0;
        const QString text = parser.value(QStringLiteral("baud"));
        // Speeds are a list of choices, not a range: a whole number that lies between two of them
        // is refused.
        if (!AppSettings::parseWholeNumber(text, &baud) ||
            std::find(std::begin(Setting::BaudRateChoices), std::end(Setting::BaudRateChoices), baud) ==
                std::end(Setting::BaudRateChoices)) {
            console.error(tr("--baud takes one of %1, not \"%2\".").arg(baudRateList(QStringLiteral(", ")), text));
            return ExitUsage;
        }
        m_values.BaudRate = baud;
    }

    if (!withPassword)
        return ExitOk;
    // The first source present is the only one tried: a password file that is unreadable or empty
    // ends the run instead of falling back to the environment or the stored settings.
    if (given(parser, QStringLiteral("password-file"))) {
        const QString path = parser.value(QStringLiteral("password-file"));
        int failureCode = ExitOk;
        const Result<QString> password = readPasswordFile(path, console, &failureCode);
        if (!password) {
            console.error(tr("cannot read the password file %1: %2.").arg(path, password.error()));
            return failureCode;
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
        // A failure here does not end the run: value() is used either way, and the warning says
        // which password that is.
        const Result<QString> stored = settings.devicePassword();
        m_values.DevPass = stored.value();
        if (!stored)
            console.warning(tr("the stored device password cannot be recovered (%1); the factory password is used.")
                                .arg(stored.error()));
        m_passwordSource = tr("the settings file %1").arg(settings.filePath());
    }
    // One check for all three sources. With "ab;getver" the device would take ab as the password
    // and getver as the next command.
    if (!CommunicationSettings::isSendablePassword(m_values.DevPass)) {
        console.error(tr("the device password from %1 holds \";\", CR or LF, which would end the password command "
                         "and send the rest to the device as commands of their own; nothing was sent.")
                          .arg(m_passwordSource));
        return ExitUsage;
    }
    return ExitOk;
}

} // namespace zr::cli
