// Shared by the thread suites: OpenAL Soft on its null output, and the Game folder the main
// build's data builder wrote as the current folder while a test runs.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/fs/fs.h"

namespace tsantest {

class InGameFolder {
public:
    // False (with a failure) when there is no Game folder.
    bool Enter()
    {
        // Read once, at the sound library's first use in the process.
        setenv("ALSOFT_DRIVERS", "null", 1);
        previous_ = plat::GetCurrentDirectory();
        const bool entered = plat::SetCurrentDirectory(ALDERVALE_TSAN_GAME);
        EXPECT_TRUE(entered) << "no Game folder at " ALDERVALE_TSAN_GAME
                                " (the main build's game_data target writes it)";
        return entered;
    }
    void Leave() { plat::SetCurrentDirectory(previous_.c_str()); }

private:
    std::string previous_;
};

}  // namespace tsantest
