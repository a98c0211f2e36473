// FTDI USB adapters: the names "USB1".."USBn" open the adapter of that place in
// libftdi's list, and the port list gets as many names as the library finds.
#include "link/LinkRegistry.h"
#include "link/ftdi/FtdiLink.h"

#include <ftdi.h>

namespace tvx {

TFtdiCountResult CountFtdiDevices() {
    ftdi_context* ctx = ftdi_new();
    if (!ctx) return {kFtdiNoContext, 0};
    ftdi_device_list* devices = nullptr;
    const int found = ftdi_usb_find_all(ctx, &devices, 0, 0);
    if (devices) ftdi_list_free(&devices);
    ftdi_free(ctx);
    if (found < 0) return {found, 0};
    return {0, found};
}

void RegisterFtdiTransport(TLinkRegistry& registry) {
    registry.Add({"ftdi", IsUsbPortName,
                  [](const std::string& portName) -> std::unique_ptr<ISerialLink> {
                      return std::make_unique<TFtdiLink>(UsbDeviceIndex(portName).value_or(-1));
                  },
                  [](TPortSources& sources) {
                      const TFtdiCountResult ftdi = CountFtdiDevices();
                      sources.usbStatus = ftdi.status;
                      if (ftdi.status == 0) sources.ftdiCount = ftdi.count;
                  }});
}

} // namespace tvx
