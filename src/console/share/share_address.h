#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lexumo {

// The numeric address the share listens on (IPv4 or IPv6); port 0 takes
// a free one.
struct ShareAddress {
    std::string ip;
    std::uint16_t port = 0;
};

// What --share asked for: an address (none: the machine's own on the
// local network) and a port (0: a free one).
struct ShareTarget {
    std::optional<std::string> ip;
    std::uint16_t port = 0;
    bool operator==(const ShareTarget&) const = default;
};

// Reads "", "ADDRESS", "ADDRESS:PORT", "[IPV6]" or "[IPV6]:PORT" (numeric
// addresses only, port 1-65535); nothing when it is none of these.
std::optional<ShareTarget> parseShareTarget(std::string_view text);

enum class AddressKind {
    Loopback,     // this machine only
    Private,      // a home or office network, IPv4 link-local, the shared space of carrier-grade NAT and mesh VPNs
    Public,       // reachable from anywhere
    Unspecified,  // every interface: never listened on
};

// `ip` as a browser writes it in a URL and its Host header: IPv4 in
// dotted decimal, IPv6 in lower-case hex with the first longest run of two
// or more zero groups as "::" and never a dotted IPv4 tail; nothing for a
// text that is not a numeric address.
std::optional<std::string> urlAddress(const std::string& ip);

// The kind of a numeric address; nothing for a text that is not one.
std::optional<AddressKind> addressKind(const std::string& ip);

// The interface of the default IPv4 route in the text of /proc/net/route
// (the lowest metric wins); nothing when there is none.
std::optional<std::string> defaultRouteInterface(std::string_view procNetRoute);

// A share that cannot be set up, with the reason for the player.
struct ShareSetupError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where to listen for `target`: the address given, or the IPv4 address of
// the default route's interface. Never every interface, and a public
// address only when `allowPublic`. Throws ShareSetupError.
ShareAddress chooseShareAddress(const ShareTarget& target, bool allowPublic);

}  // namespace lexumo
