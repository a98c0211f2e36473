/*
 * Keeps the transports in registration order. Open gives a port name to the first transport that
 * claims it, and Enumerate lets each transport that has an enumerate function add to one shared
 * set of sources.
 */
#include "link/LinkRegistry.h"

namespace tvx {

void TLinkRegistry::Add(TTransport transport) {
    transports_.push_back(std::move(transport));
}

std::unique_ptr<ISerialLink> TLinkRegistry::Open(const std::string& portName) const {
    // The earliest registered transport that claims the name wins; a name no transport claims
    // gives nullptr.
    for (const auto& t : transports_)
        if (t.claims(portName)) return t.open(portName);
    return nullptr;
}

TPortSources TLinkRegistry::Enumerate() const {
    TPortSources sources;
    for (const auto& t : transports_)
        if (t.enumerate) t.enumerate(sources);
    return sources;
}

const TLinkRegistry& BuiltTransports() {
    // The registry is built once, on the first call, and is then shared by every caller.
    static const TLinkRegistry registry = [] {
        TLinkRegistry r;
        RegisterBuiltTransports(r);
        return r;
    }();
    return registry;
}

std::unique_ptr<ISerialLink> CreateDefaultLink(const std::string& portName) {
    return BuiltTransports().Open(portName);
}

} // namespace tvx
