/*
 * Walks the tty class folder once and decides for each entry from its links whether it is a port.
 * A device node is opened only for serial8250 entries, where the links cannot tell a real port
 * from an empty one. Nothing is kept between calls, so a port plugged in later shows up in the
 * next listing.
 */
#include "device/SystemPorts.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <algorithm>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <linux/serial.h>
#endif

namespace zr {

#ifdef Q_OS_LINUX
namespace {

// A port of the 8250 driver is real when the driver knows the kind of its chip.
bool isKnown8250Port(const QString& node)
{
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
    // becoming the program's controlling terminal.
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A node that cannot be opened, for lack of rights for example, counts as unknown and stays
    // out of the list.
    if (fd < 0)
        return false;
    serial_struct info{};
    const bool known = ::ioctl(fd, TIOCGSERIAL, &info) != -1 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return known;
}

bool isPortWithoutParent(const QString& name)
{
    return name.startsWith(QLatin1String("rfcomm")) || name.startsWith(QLatin1String("tnt")) ||
           name.startsWith(QLatin1String("ttyGS"));
}

} // namespace
#endif

QStringList SystemPorts::names(const QString& ttyClass, const QString& devices)
{
    QStringList names;
#ifdef Q_OS_LINUX
    const QDir folder(ttyClass);
    const QStringList entries = folder.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        const QFileInfo parent(folder.filePath(name) + QLatin1String("/device"));
        if (!parent.exists()) {
            if (isPortWithoutParent(name))
                names.append(name);
            continue;
        }
        // Without a driver link the name is empty, so the port is kept.
        const QString driver = QFileInfo(parent.filePath() + QLatin1String("/driver")).symLinkTarget();
        if (QFileInfo(driver).fileName() == QLatin1String("serial8250") &&
            !isKnown8250Port(devices + QLatin1Char('/') + name))
            continue;
        names.append(name);
    }
#else
    Q_UNUSED(ttyClass);
    Q_UNUSED(devices);
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names.append(info.portName());
#endif
    // Digits compare as characters: ttyS10 comes before ttyS2.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

} // namespace zr
