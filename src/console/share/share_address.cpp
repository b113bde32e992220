/*
 * Settles which address and port the share listens on. A target text is parsed into an IP address
 * and a port, and chooseShareAddress takes that address or, without one, the IPv4 address of the
 * interface that holds the default route. Either way the address is sorted by kind, which decides
 * whether it is refused, needs leave to be public, or is accepted. Another function writes an
 * address in the one spelling used in URLs.
 */
#include "share_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace lexumo {
namespace {

// The whole text must be a decimal number from 1 to 65535. As 0 is refused, a port of 0 in a
// parsed target can only mean that none was given.
std::optional<std::uint16_t> parsePort(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

AddressKind kindOf(const in_addr& address) {
    const std::uint32_t a = ntohl(address.s_addr);
    const auto in = [a](std::uint32_t network, int bits) { return (a >> (32 - bits)) == (network >> (32 - bits)); };
    if (a == 0) {
        return AddressKind::Unspecified;
    }
    if (in(0x7f000000, 8)) {
        return AddressKind::Loopback;
    }
    // Beside the home and office ranges and link-local, the shared space of
    // carrier-grade NAT, where mesh VPNs give their machines addresses.
    if (in(0x0a000000, 8) || in(0xac100000, 12) || in(0xc0a80000, 16) || in(0xa9fe0000, 16) ||
        in(0x64400000, 10)) {
        return AddressKind::Private;
    }
    return AddressKind::Public;
}

AddressKind kindOf(const in6_addr& address) {
    if (IN6_IS_ADDR_UNSPECIFIED(&address)) {
        return AddressKind::Unspecified;
    }
    if (IN6_IS_ADDR_LOOPBACK(&address)) {
        return AddressKind::Loopback;
    }
    if ((address.s6_addr[0] & 0xfe) == 0xfc) {  // unique local, fc00::/7
        return AddressKind::Private;
    }
    if (IN6_IS_ADDR_V4MAPPED(&address)) {
        in_addr four{};
        std::memcpy(&four, address.s6_addr + 12, sizeof four);
        return kindOf(four);
    }
    return AddressKind::Public;
}

// Gives the first IPv4 address listed for the interface, or nothing if it has none.
std::optional<std::string> interfaceAddress(const std::string& name) {
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    for (const ifaddrs* entry = all; entry != nullptr && !found; entry = entry->ifa_next) {
        // An entry may come without an address, so the pointer is tested before its family is
        // read.
        if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET && name == entry->ifa_name) {
            char text[INET_ADDRSTRLEN] = "";
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
            found = text;
        }
    }
    freeifaddrs(all);
    return found;
}

// A file that cannot be opened reads as empty text, in which defaultRouteInterface then finds no
// route.
std::string readAll(const char* path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

std::optional<ShareTarget> parseShareTarget(std::string_view text) {
    if (text.empty()) {
        return ShareTarget{};
    }
    std::string_view host = text;
    std::optional<std::uint16_t> port;
    if (text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':' || !(port = parsePort(rest.substr(1)))) {
                return std::nullopt;
            }
        }
        if (host.find(':') == std::string_view::npos) {
            return std::nullopt;
        }
    } else if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        host = text.substr(0, colon);
        if (!(port = parsePort(text.substr(colon + 1)))) {
            return std::nullopt;
        }
    }
    if (!addressKind(std::string(host))) {
        return std::nullopt;
    }
    return ShareTarget{std::string(host), port.value_or(0)};
}

// Different spellings of one address come out alike: IPv6 in lower-case hex without leading zeros,
// its longest run of zero groups cut to "::". No brackets are added.
std::optional<std::string> urlAddress(const std::string& ip) {
    in_addr four{};
    in6_addr six{};
    if (inet_pton(AF_INET, ip.c_str(), &four) == 1) {
        char text[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &four, text, sizeof text);
        return text;
    }
    if (inet_pton(AF_INET6, ip.c_str(), &six) != 1) {
        return std::nullopt;
    }
    std::array<unsigned, 8> groups{};
    for (std::size_t i = 0; i < groups.size(); ++i) {
        groups[i] = static_cast<unsigned>(six.s6_addr[2 * i] << 8 | six.s6_addr[2 * i + 1]);
    }
    // A run must beat length 1, so a lone zero group is written out; a start of 8 means there is
    // no run to cut.
    std::size_t runStart = groups.size(), runLength = 1;
    for (std::size_t i = 0; i < groups.size();) {
        std::size_t end = i;
        while (end < groups.size() && groups[end] == 0) {
            ++end;
        }
        // The first of two equal runs wins: 2001:db8:0:0:1:0:0:1 becomes 2001:db8::1:0:0:1.
        if (end - i > runLength) {
            runStart = i;
            runLength = end - i;
        }
        // On a non-zero group `end` is still `i`, and without the step of one the loop would never
        // move on.
        i = std::max(end, i + 1);
    }
    std::string text;
    char group[8];
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (i == runStart) {
            text += "::";
            // Skips all but one group of the run; the loop's own step takes the last.
            i += runLength - 1;
            continue;
        }
        // After "::" no further colon is due.
        if (!text.empty() && !text.ends_with(':')) {
            text += ':';
        }
        std::snprintf(group, sizeof group, "%x", groups[i]);
        text += group;
    }
    return text;
}

std::optional<AddressKind> addressKind(const std::string& ip) {
    in_addr four{};
    in6_addr six{};
    if (inet_pton(AF_INET, ip.c_str(), &four) == 1) {
        return kindOf(four);
    }
    if (inet_pton(AF_INET6, ip.c_str(), &six) == 1) {
        return kindOf(six);
    }
    return std::nullopt;
}

// Reads the kernel's IPv4 route table and names the interface of the default route that is up and
// has the lowest metric: of eth0 at 100 and wlan0 at 600, eth0. The earlier line wins a tie.
std::optional<std::string> defaultRouteInterface(std::string_view procNetRoute) {
    std::istringstream lines{std::string(procNetRoute)};
    std::string line;
    std::getline(lines, line);  // the heading
    std::optional<std::string> best;
    long bestMetric = LONG_MAX;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, flags, references, use, metric, mask;
        if (!(fields >> name >> destination >> gateway >> flags >> references >> use >> metric >> mask)) {
            continue;
        }
        const bool up = (std::stoul(flags, nullptr, 16) & 1) != 0;
        const long value = std::stol(metric);
        if (destination == "00000000" && mask == "00000000" && up && value < bestMetric) {
            best = name;
            bestMetric = value;
        }
    }
    return best;
}

ShareAddress chooseShareAddress(const ShareTarget& target, bool allowPublic) {
    std::string ip;
    if (target.ip) {
        ip = *target.ip;
    } else {
        const std::optional<std::string> name = defaultRouteInterface(readAll("/proc/net/route"));
        const std::optional<std::string> address = name ? interfaceAddress(*name) : std::nullopt;
        if (!address) {
            throw ShareSetupError("no local network to share on (no default route); "
                                  "--share=ADDRESS names one");
        }
        ip = *address;
    }
    // Relies on `ip` being a valid numeric address, which parseShareTarget has checked for a given
    // one. An address found through the default route passes the same test, so a public one needs
    // `allowPublic` as well.
    switch (*addressKind(ip)) {
    case AddressKind::Unspecified:
        throw ShareSetupError("the share never listens on every interface (" + ip + "); --share=ADDRESS names one");
    case AddressKind::Public:
        if (!allowPublic) {
            throw ShareSetupError(ip + " is a public address; the share listens there only with --share-public");
        }
        break;
    case AddressKind::Loopback:
    case AddressKind::Private:
        break;
    }
    return ShareAddress{ip, target.port};
}

}  // namespace lexumo
