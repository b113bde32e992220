/*
 * Drives a console through a sharing platform and checks both ends of it: the sights a recording
 * platform keeps, and the bytes a viewer gets from the share server over a loopback connection.
 * Those bytes go through a stream reader that rebuilds the screen, counts frames and collects
 * descriptions. The viewer's request goes out before each test body, so a body acts on the console
 * first and reads the stream afterwards.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/program_end.h"
#include "console/share/share_card.h"
#include "console/share/share_server.h"
#include "console/share/sharing_platform.h"
#include "console/testing/recording_platform.h"
#include "console/testing/rig.h"
#include "console/testing/screen_text.h"
#include "loopback_client.h"
#include "stream_reader.h"

namespace lexumo {
namespace {

using namespace std::chrono_literals;

// The console on a sharing platform over the recording twin, with one
// viewer following the share.
class SharingPlatformTest : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port, so the real one has to be read from server.url().
    SharingPlatformTest()
        : server(ShareAddress{"127.0.0.1", 0}, ShareLook{}), rig(shown, server) {}

    void SetUp() override {
        const std::string url = server.url();
        viewer = std::make_unique<testing::LoopbackClient>(testing::portOf(url));
        // The host is what lies between the 7 characters of the scheme and "/S/": with "/S/" found
        // at 21, that is 14 characters from position 7.
        viewer->send("GET " + url.substr(url.find("/S/")) + "/events HTTP/1.1\r\nHost: " +
                     url.substr(7, url.find("/S/") - 7) + "\r\n\r\n");
    }

    testing::RecordingPlatform shown;
    ShareServer server;
    // Built from the two members above and referred to by the two below, so the order of
    // declaration matters.
    testing::RigOn<SharingPlatform> rig;
    SharingPlatform& sharing = rig.platform;
    Console& console = rig.console;
    std::unique_ptr<testing::LoopbackClient> viewer;
    testing::StreamReader follower;
};

TEST_F(SharingPlatformTest, ViewersGetWhatTheFrontEndShowsAndOnlyWhenItChanges) {
    console.moveCursor(3, 5);
    console.putText("HELLO TABLE");
    std::vector<std::string> keys;
    // Eleven characters written from column 5 leave the cursor at column 16.
    sharing.wait(View{console.screen(), 3, 16, false}, shown.now() + 10ms, keys);
    follower.take(viewer->receive(400ms));
    ASSERT_EQ(follower.frames, 1);
    EXPECT_EQ(follower.screen, console.screen());
    ASSERT_FALSE(shown.sights().empty());
    EXPECT_EQ(shown.sights().back().screen, console.screen());

    // The same view again is not sent again; a change is.
    sharing.show(View{console.screen(), 3, 16, false});
    sharing.wait(View{console.screen(), 3, 16, false}, shown.now() + 10ms, keys);
    follower.take(viewer->receive(300ms));
    EXPECT_EQ(follower.frames, 1);
    console.putText("!");
    sharing.show(View{console.screen(), 3, 17, false});
    follower.take(viewer->receive(300ms));
    EXPECT_EQ(follower.frames, 2);
    EXPECT_EQ(follower.screen, console.screen());
}

// What the game says its screen means goes with the image; a description
// that changes alone is news too.
TEST_F(SharingPlatformTest, ViewersGetWhatTheScreenMeans) {
    std::string prompt = "PRESS";
    // The prompt is captured by reference, so assigning it later changes what the next description
    // says.
    console.describeWith([&prompt](const ScreenStep&, ScreenDescription& description) {
        description.prompt = prompt;
        description.players = {{"AB ", 5.0f}};
    });
    console.markStep(ScreenKind::Totals);
    console.idle(shown.now() + 10ms);
    follower.take(viewer->receive(400ms));
    ASSERT_EQ(follower.meanings.size(), 1u);
    EXPECT_EQ(follower.meanings[0], "d:{\"kind\":\"totals\",\"round\":0,\"players\":[[\"AB \",\"5\"]],\"prompt\":\"PRESS\"}");
    prompt = "PRESS AGAIN";
    console.markStep(ScreenKind::Totals);
    console.idle(shown.now() + 10ms);
    follower.take(viewer->receive(400ms));
    // No text is put between the two steps, so the changed prompt alone has to bring the second
    // description.
    ASSERT_EQ(follower.meanings.size(), 2u);
    EXPECT_NE(follower.meanings[1].find("PRESS AGAIN"), std::string::npos);
}

// Q at the totals: the final standings are the last frame, sent before the
// end however soon the share ends after the totals.
TEST_F(SharingPlatformTest, TheFinalStandingsGoOutBeforeTheEnd) {
    console.markStep(ScreenKind::Totals);
    console.idle(shown.now() + 10ms);
    follower.take(viewer->receive(400ms));
    ASSERT_EQ(follower.meanings.size(), 1u);
    console.markStep(ScreenKind::Final);
    // No idle comes between the final step and this call, so the standings cannot rely on a later
    // wait to be sent.
    EXPECT_THROW(console.endProgram(), ProgramEnd);
    server.end();
    // The end may take several reads to arrive; the limit of ten makes a missing end fail the
    // assertion below instead of looping forever.
    for (int i = 0; i < 10 && !follower.ended; ++i) {
        follower.take(viewer->receive(400ms));
    }
    ASSERT_TRUE(follower.ended);
    ASSERT_EQ(follower.meanings.size(), 2u);
    EXPECT_TRUE(follower.meanings[1].starts_with("d:{\"kind\":\"final\"")) << follower.meanings[1];
}

TEST_F(SharingPlatformTest, TheShareScreenIsTheFrontEndsAloneUntilAKey) {
    testing::PlayerAtKeyboard player(shown, {" "});
    // The card is given the recording platform itself, not the sharing one around it, which is why
    // the viewer's frame count stays 0.
    showShareCard(shown, server.url());
    EXPECT_EQ(player.answersLeft(), 0u);
    ASSERT_FALSE(shown.sights().empty());
    const std::string card = testing::screenText(shown.sights().back().screen);
    EXPECT_NE(card.find(server.url()), std::string::npos);
    follower.take(viewer->receive(300ms));
    EXPECT_EQ(follower.frames, 0);
}

}  // namespace
}  // namespace lexumo
