#include "share_description.h"

#include "console/description_text.h"
#include "share_frame.h"

namespace lexumo {
namespace {

// `b` with the clock's stars and the line typed of `a`: equal to `a` when
// they differ in nothing else.
ScreenDescription withStarsAndEntryOf(const ScreenDescription& a, ScreenDescription b) {
    if (a.clock && b.clock) {
        b.clock->stars = a.clock->stars;
    }
    if (a.entry && b.entry) {
        b.entry = a.entry;
    }
    return b;
}

}  // namespace

// A star and a typed key each cost a viewer a few bytes, not the whole
// description again.
std::string descriptionPart(const ShareSnapshot& now, const ShareSnapshot* shown, Instant sentAt) {
    if (!now.description) {
        return {};
    }
    const ScreenDescription& meaning = *now.description;
    if (!shown || !shown->description || withStarsAndEntryOf(meaning, *shown->description) != meaning) {
        return "|d:" + descriptionJson(meaning, sentAt);
    }
    const ScreenDescription& before = *shown->description;
    std::string part;
    if (meaning.clock && meaning.clock->stars != before.clock->stars) {
        part += "|s:" + std::to_string(meaning.clock->stars);
    }
    if (meaning.entry && meaning.entry != before.entry) {
        part += "|e:" + jsonText(*meaning.entry);
    }
    return part;
}

}  // namespace lexumo
