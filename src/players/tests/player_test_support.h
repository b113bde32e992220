/*
 * Builds a roster directly from pairs of initials and totals, so that player tests can start from
 * given standings without going through registration.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "console/testing/files.h"
#include "console/testing/rig.h"
#include "console/testing/scratch_directory.h"
#include "console/testing/screen_text.h"
#include "records/roster.h"

namespace lexumo::testing {

inline PlayerRoster rosterOf(const std::vector<std::pair<std::string, float>>& players) {
    PlayerRoster roster;
    roster.count = static_cast<int>(players.size());
    // Slots count from 1 and the vector from 0, so players[0] fills slot 1. Initials go in as
    // given, neither padded nor upper-cased.
    for (int i = 1; i <= roster.count; ++i) {
        roster.slot(i).initials = players[static_cast<std::size_t>(i - 1)].first;
        roster.slot(i).total = players[static_cast<std::size_t>(i - 1)].second;
    }
    return roster;
}

}  // namespace lexumo::testing
