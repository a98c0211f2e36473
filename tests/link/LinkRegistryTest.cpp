// A port name reaches its transport through the registry, and the port list
// hears from every transport: the order of registration decides both.
#include "link/LinkRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvx {
namespace {

// A link that only tells which transport made it.
class TNamedLink final : public ISerialLink {
public:
    // Keeps the transport's name so that MakerOf can recover, through a dynamic_cast, which
    // factory built the link. Every other override does nothing or reports failure.
    explicit TNamedLink(std::string maker) : maker_(std::move(maker)) {}
    const std::string& Maker() const { return maker_; }
    TLinkKind Kind() const override { return TLinkKind::Serial; }
    TLinkOpenResult Open(const TLineSettings&, const TLinkTimeouts&, const TLinkQueueSizes&) override {
        return {};
    }
    bool Close() override { return true; }
    bool IsOpen() const override { return false; }
    bool ReadWaiting(TBytes& out) override {
        out.clear();
        return false;
    }
    bool WaitForData(std::chrono::milliseconds) override { return false; }
    void WakeWaiter() override {}
    bool Write(const std::uint8_t*, std::size_t) override { return false; }
    std::optional<TLineSettings> AppliedSettings() const override { return std::nullopt; }

private:
    std::string maker_;
};

// Builds a transport that claims a port by prefix. rfind(prefix, 0) only looks for the prefix at
// position 0, so prefix "USB" claims "USB2" and prefix "tty" claims "ttyS0". The factory ignores
// the port name and tags the link with the transport's name. The enumerate function is empty
// unless one is given.
TTransport Fake(const std::string& name, const std::string& prefix,
                std::function<void(TPortSources&)> enumerate = {}) {
    return {name, [prefix](const std::string& port) { return port.rfind(prefix, 0) == 0; },
            [name](const std::string&) -> std::unique_ptr<ISerialLink> {
                return std::make_unique<TNamedLink>(name);
            },
            std::move(enumerate)};
}

// Returns "(none)" when the registry opened no link. The cast is to a reference, so a link of any
// other type would throw; the Fake factories only ever make TNamedLink.
std::string MakerOf(const TLinkRegistry& registry, const std::string& port) {
    const auto link = registry.Open(port);
    if (!link) return "(none)";
    return dynamic_cast<const TNamedLink&>(*link).Maker();
}

TEST(LinkRegistry, TheFirstTransportThatClaimsANameOpensIt) {
    TLinkRegistry registry;
    registry.Add(Fake("adapter", "USB"));
    registry.Add(Fake("serial", "tty"));
    // "late" also claims "USB2", but it is added after "adapter". The table therefore expects
    // "adapter" for USB2, because the first transport that claims a name opens it.
    registry.Add(Fake("late", "USB2"));
    const struct {
        const char* port;
        const char* maker;
    } cases[] = {
        {"USB1", "adapter"}, {"USB2", "adapter"}, {"ttyS0", "serial"}, {"SIM", "(none)"}, {"", "(none)"},
    };
    // "SIM" and the empty name match none of the prefixes, so Open returns a null link for them.
    for (const auto& c : cases)
        EXPECT_EQ(MakerOf(registry, c.port), c.maker) << c.port;
}

TEST(LinkRegistry, EveryTransportAddsToThePortSources) {
    TLinkRegistry registry;
    registry.Add(Fake("adapter", "USB", [](TPortSources& s) {
        s.usbStatus = -3;
        s.ftdiCount.reset();
    }));
    // "quiet" has no enumerate function. Enumerate has to pass over it without losing what the
    // transports before and after it contributed.
    registry.Add(Fake("quiet", "x"));
    registry.Add(Fake("serial", "tty", [](TPortSources& s) { s.serialDevices = {"ttyS1", "ttyUSB0"}; }));
    // Each transport writes different fields: adapter sets usbStatus to -3 and clears ftdiCount,
    // and serial fills serialDevices. The result carries all three changes.
    const TPortSources sources = registry.Enumerate();
    EXPECT_EQ(sources.serialDevices, (std::vector<std::string>{"ttyS1", "ttyUSB0"}));
    EXPECT_FALSE(sources.ftdiCount.has_value());
    EXPECT_EQ(sources.usbStatus, -3);
}

TEST(LinkRegistry, TheBuildRegistersTheAdaptersBeforeTheCatchAllSerialDevice) {
    std::vector<std::string> names;
    for (const auto& t : BuiltTransports().Transports())
        names.push_back(t.name);
    // The catch-all transport comes last, so the adapter transport gets first claim on a name that
    // both could take.
    EXPECT_EQ(names, (std::vector<std::string>{"ftdi", "posix"}));
}

} // namespace
} // namespace tvx
