#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "console/random.h"

namespace lexumo {

// Hands out the values it was given, in order, and counts how many were taken.
class ScriptedRandom final : public RandomSource {
public:
    void push(float value) { values_.push_back(value); }
    // The two values of a plain draw that gives `die` and `face`.
    void pushDraw(int die, int face) {
        push((static_cast<float>(die) - 0.5f) / 16.0f);
        push((static_cast<float>(face) - 0.5f) / 6.0f);
    }
    float nextRandom() override {
        if (taken_ == values_.size()) {
            ADD_FAILURE() << "more random values drawn than scripted";
            return 0.0f;
        }
        return values_[taken_++];
    }
    std::size_t taken() const { return taken_; }
    std::size_t left() const { return values_.size() - taken_; }

private:
    std::vector<float> values_;
    std::size_t taken_ = 0;
};

}  // namespace lexumo
