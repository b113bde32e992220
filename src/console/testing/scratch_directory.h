#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace lexumo::testing {

// A directory of its own under the system's temporary directory, removed
// with what it holds.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lexumo-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no scratch directory: mkdtemp failed");
        }
        path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Runs each test in a scratch working directory of its own, since games
// write the score file into the current directory; the old working
// directory comes back afterwards.
class InScratchDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(scratch_.path());
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    const std::filesystem::path& directory() const { return scratch_.path(); }

private:
    ScratchDirectory scratch_;
    std::filesystem::path previous_;
};

// Runs each test in a scratch working directory with umask 022, so the
// mode of a file made is known; the old umask comes back afterwards.
class InScratchDirectoryWithUmask : public InScratchDirectory {
protected:
    void SetUp() override {
        InScratchDirectory::SetUp();
        previousMask_ = ::umask(022);
    }
    void TearDown() override {
        ::umask(previousMask_);
        InScratchDirectory::TearDown();
    }

private:
    mode_t previousMask_ = 0;
};

}  // namespace lexumo::testing
