#pragma once

#include <stdexcept>

#include "console/headless.h"

namespace lexumo {

// The headless twin behind a count of its waits: a wait loop that spins
// fails at once instead of running on at the same fake moment.
class CountingPlatform final : public Platform {
public:
    explicit CountingPlatform(HeadlessPlatform& inner, int waitLimit = 1000)
        : inner_(inner), waitLimit_(waitLimit) {}

    Instant now() override { return inner_.now(); }
    int hundredthsSinceMidnight() override { return inner_.hundredthsSinceMidnight(); }
    void wait(const View& view, std::optional<Instant> deadline,
              std::vector<std::string>& keys) override {
        if (++waits_ > waitLimit_) throw std::runtime_error("the console spins on its waits");
        inner_.wait(view, deadline, keys);
    }
    void show(const View& view) override { inner_.show(view); }
    void bell() override { inner_.bell(); }

    int waits() const { return waits_; }

private:
    HeadlessPlatform& inner_;
    int waitLimit_;
    int waits_ = 0;
};

}  // namespace lexumo
