#pragma once

#include <QString>
#include <QStringList>

namespace zr {

// The names of the system's serial ports ("ttyS0", "ttyUSB0"), sorted as text without regard to
// letter case: the ports QSerialPortInfo lists, found the way it finds them where the device
// manager's library is missing, by reading the kernel's tty class folder. Its usual way, through
// that library, asks some 9 000 system calls of a machine with 64 consoles, which made listing the
// ports the slowest step of the window's start; this asks about a hundred. Elsewhere than on
// Linux, Qt's own listing gives the names.
// - A tty with a parent device (its "device" link) is a port, except one of the 8250 driver that
//   the driver reports as of unknown type (a legacy port with no hardware behind it).
// - A tty without one is a port only when it is a Bluetooth serial link ("rfcomm…"), a virtual
//   null modem ("tnt…") or a USB gadget's serial function ("ttyGS…").
class SystemPorts
{
public:
    // The folders are the kernel's; tests give a tree of their own.
    static QStringList names(const QString& ttyClass = QStringLiteral("/sys/class/tty"),
                             const QString& devices = QStringLiteral("/dev"));
};

} // namespace zr
