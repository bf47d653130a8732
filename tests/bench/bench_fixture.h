// Records the pending calls the benchmark's loops make, and answers them.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/types.h"

struct PendingRecorder {
    PendingRecorder();
    ~PendingRecorder();
    std::vector<std::string> Calls(const std::string& prefix) const;

    std::vector<std::string> calls;
    std::map<std::string, i32> answers;  // by prefix
};
