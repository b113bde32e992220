#pragma once

#include <optional>

#include "console/platform.h"
#include "share_frame.h"
#include "share_server.h"

namespace lexumo {

// A front end that also shares what it shows: every view given to show or
// wait that differs from the last one goes to the share server, then on to
// the front end. The game does not know it is shared.
class SharingPlatform final : public Platform {
public:
    SharingPlatform(Platform& shown, ShareServer& share);

    Instant now() override;
    int hundredthsSinceMidnight() override;
    void wait(const View& view, std::optional<Instant> deadline, std::vector<std::string>& keys) override;
    void show(const View& view) override;
    void bell() override;
    FileOutcome replaceFile(const std::string& name, std::string_view bytes) override {
        return shown_.replaceFile(name, bytes);
    }

private:
    void publish(const View& view);

    Platform& shown_;
    ShareServer& share_;
    std::optional<ShareSnapshot> published_;
};

}  // namespace lexumo
