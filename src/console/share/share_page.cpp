/*
 * Makes the viewers' page out of the sources built into the program: markup gets the token's path
 * written into it, modules and styles go out as they are, and the glyphs are added as a file of
 * their own. sharePageFiles and isSharePageFile must accept the same names, because the server
 * looks up the body of an accepted name without checking that it is there.
 */
#include "share_page.h"

#include <algorithm>

#include "share_page_sources.h"

namespace lexumo {
namespace {

constexpr std::string_view FONT_FILE = "font.bin";
constexpr std::string_view BASE_MARK = "@BASE@";

std::string_view source(std::string_view name) {
    for (const EmbeddedFile& file : SHARE_PAGE_SOURCES) {
        if (file.name == name) {
            return file.bytes;
        }
    }
    // An unknown name gives an empty view, and so an empty page rather than an error.
    return {};
}

// The page's markup with its files named under the token.
std::string underToken(std::string_view markup, std::string_view token) {
    const std::string base = "/S/" + std::string(token);
    std::string out;
    for (std::size_t at = 0;;) {
        const std::size_t mark = markup.find(BASE_MARK, at);
        // When no mark is left, `mark - at` is larger than what remains, and substr cuts it to the
        // rest of the markup.
        out += markup.substr(at, mark - at);
        if (mark == std::string_view::npos) {
            return out;
        }
        out += base;
        // The search goes on behind the mark in the markup, so the inserted path is not searched
        // itself.
        at = mark + BASE_MARK.size();
    }
}

std::string_view typeOf(std::string_view name) {
    if (name.ends_with(".mjs")) {
        return "text/javascript; charset=utf-8";
    }
    if (name.ends_with(".css")) {
        return "text/css; charset=utf-8";
    }
    return "application/octet-stream";
}

// Markup is left out, since it has to go through underToken before it is sent.
bool servedAsFile(std::string_view name) {
    return name.ends_with(".mjs") || name.ends_with(".css");
}

}  // namespace

std::string sharePage(std::string_view token) {
    return underToken(source("index.html"), token);
}

std::vector<SharePageFile> sharePageFiles(const ShareLook& look) {
    std::vector<SharePageFile> files;
    for (const EmbeddedFile& file : SHARE_PAGE_SOURCES) {
        if (servedAsFile(file.name)) {
            files.push_back({std::string(file.name), typeOf(file.name), std::string(file.bytes)});
        }
    }
    // Built from iterators, so zero bytes in the glyphs do not end the body early.
    files.push_back({std::string(FONT_FILE), typeOf(FONT_FILE), std::string(look.glyphs.begin(), look.glyphs.end())});
    return files;
}

bool isSharePageFile(std::string_view name) {
    return name == FONT_FILE || std::any_of(SHARE_PAGE_SOURCES.begin(), SHARE_PAGE_SOURCES.end(),
                                            [&](const EmbeddedFile& file) {
                                                return file.name == name && servedAsFile(name);
                                            });
}

std::string tableFullPage(std::string_view token) {
    return underToken(source("full.html"), token);
}

}  // namespace lexumo
