// Link choice on POSIX systems: FTDI adapters through libftdi, everything else
// as a termios device.
#include "link/SerialLink.h"
#include "link/ftdi/FtdiLink.h"
#include "link/posix/PosixSerialLink.h"

namespace tvx {

std::unique_ptr<ISerialLink> CreateDefaultLink(const std::string& portName) {
    if (IsUsbPortName(portName)) return std::make_unique<TFtdiLink>(UsbDeviceIndex(portName).value_or(-1));
    return std::make_unique<TPosixSerialLink>(portName);
}

} // namespace tvx
