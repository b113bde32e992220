/*
 * Checks, mostly by tables of input and expected result, the steps between the text of the share
 * option and the address to listen at. They cover reading the text, writing an address in its URL
 * form, telling its kind, finding the default route's interface, and accepting or refusing the
 * choice. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "console/share/share_address.h"

namespace lexumo {
namespace {

// Empty text gives a default target rather than a failure. Port 0 in a target means that the text
// named no port, so a written ":0" is refused. An IPv6 address needs brackets, which keep its own
// colons apart from the one before the port.
TEST(ShareAddress, ReadsTheShareOptionsValue) {
    struct Case {
        const char* text;
        std::optional<ShareTarget> target;
    };
    const Case cases[] = {
        {"", ShareTarget{}},
        {"192.168.1.20", ShareTarget{"192.168.1.20", 0}},
        {"192.168.1.20:8091", ShareTarget{"192.168.1.20", 8091}},
        {"127.0.0.1:65535", ShareTarget{"127.0.0.1", 65535}},
        {"[::1]", ShareTarget{"::1", 0}},
        {"[fd00::5]:8091", ShareTarget{"fd00::5", 8091}},
        {"192.168.1.20:0", std::nullopt},
        {"192.168.1.20:65536", std::nullopt},
        {"192.168.1.20:", std::nullopt},
        {"192.168.1.20:80x", std::nullopt},
        {"localhost", std::nullopt},
        {"example.org:80", std::nullopt},
        {"::1", std::nullopt},
        {"[::1", std::nullopt},
        {"[::1]8091", std::nullopt},
        {"[127.0.0.1]", std::nullopt},
        {"999.1.1.1", std::nullopt},
    };
    for (const Case& c : cases) {
        // The streamed text names the failing row, and EXPECT lets the later rows still run.
        EXPECT_EQ(parseShareTarget(c.text), c.target) << c.text;
    }
}

TEST(ShareAddress, WritesAnAddressAsABrowserDoes) {
    struct Case {
        const char* ip;
        std::optional<std::string> written;
    };
    // The dotted tail of an IPv6 address comes out as two hex groups: 192.168 is c0a8 and 1.2 is
    // 0102, written 102 without its leading zero.
    const Case cases[] = {
        {"0:0:0:0:0:0:0:1", "::1"},
        {"::1", "::1"},
        {"FD12:0:0:0:0:0:0:AB", "fd12::ab"},
        {"1:0:0:1:0:0:0:1", "1:0:0:1::1"},      // the longer run
        {"1:0:0:2:0:0:3:4", "1::2:0:0:3:4"},    // the first of two as long
        {"1:0:1:1:1:1:1:1", "1:0:1:1:1:1:1:1"},  // one zero group stays
        {"0:0:0:0:0:0:0:0", "::"},
        {"1:2:3:4:5:6:7:0", "1:2:3:4:5:6:7:0"},
        {"1:2:3:4:5:6:0:0", "1:2:3:4:5:6::"},
        {"::ffff:192.168.1.2", "::ffff:c0a8:102"},
        {"::127.0.0.1", "::7f00:1"},
        {"192.168.1.2", "192.168.1.2"},
        {"127.0.0.1:80", std::nullopt},
        {"[::1]", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(urlAddress(c.ip), c.written) << c.ip;
    }
}

TEST(ShareAddress, TellsTheKindOfAnAddress) {
    struct Case {
        const char* ip;
        AddressKind kind;
    };
    const Case cases[] = {
        {"127.0.0.1", AddressKind::Loopback},     {"127.8.9.10", AddressKind::Loopback},
        {"::1", AddressKind::Loopback},           {"10.1.2.3", AddressKind::Private},
        {"172.16.0.1", AddressKind::Private},     {"172.31.255.255", AddressKind::Private},
        {"172.32.0.1", AddressKind::Public},      {"192.168.0.9", AddressKind::Private},
        {"169.254.3.4", AddressKind::Private},    {"fd12::1", AddressKind::Private},
        {"100.64.0.1", AddressKind::Private},     {"100.101.102.103", AddressKind::Private},
        {"100.127.255.255", AddressKind::Private}, {"100.63.255.255", AddressKind::Public},
        {"100.128.0.1", AddressKind::Public},     {"::ffff:100.100.1.2", AddressKind::Private},
        {"8.8.8.8", AddressKind::Public},         {"2001:db8::1", AddressKind::Public},
        {"0.0.0.0", AddressKind::Unspecified},    {"::", AddressKind::Unspecified},
        {"::ffff:192.168.1.1", AddressKind::Private},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(addressKind(c.ip), c.kind) << c.ip;
    }
}

TEST(ShareAddress, FindsTheDefaultRoutesInterface) {
    // Laid out like Linux's /proc/net/route. The first wlan0 row has a nonzero destination, so it
    // is no default route. Metric 10 would win for eth9, but its flags 0002 lack the up bit 0001.
    // Of the two left, eth0 with metric 100 beats wlan0 with 600.
    const char* table =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "wlan0\t0000A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n"
        "eth9\t00000000\t0101A8C0\t0002\t0\t0\t10\t00000000\t0\t0\t0\n"  // down
        "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
        "eth0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    EXPECT_EQ(defaultRouteInterface(table), "eth0");
    EXPECT_EQ(defaultRouteInterface("Iface\tDestination\n"), std::nullopt);
}

TEST(ShareAddress, NeverEveryInterfaceAndPublicOnlyWhenAllowed) {
    EXPECT_EQ(chooseShareAddress(ShareTarget{"127.0.0.1", 8091}, false).ip, "127.0.0.1");
    EXPECT_EQ(chooseShareAddress(ShareTarget{"192.168.1.20", 0}, false).ip, "192.168.1.20");
    // A mesh VPN's address, without --share-public.
    EXPECT_EQ(chooseShareAddress(ShareTarget{"100.101.102.103", 0}, false).ip, "100.101.102.103");
    // Allowing public addresses does not extend to the unspecified ones, which throw even with
    // true.
    EXPECT_THROW(chooseShareAddress(ShareTarget{"0.0.0.0", 0}, true), ShareSetupError);
    EXPECT_THROW(chooseShareAddress(ShareTarget{"::", 0}, true), ShareSetupError);
    EXPECT_THROW(chooseShareAddress(ShareTarget{"8.8.8.8", 0}, false), ShareSetupError);
    EXPECT_EQ(chooseShareAddress(ShareTarget{"8.8.8.8", 0}, true).ip, "8.8.8.8");
}

}  // namespace
}  // namespace lexumo
