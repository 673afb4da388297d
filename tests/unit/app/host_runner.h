#pragma once
// Runs tarvelo-host in a network namespace of its own with the given standard
// input, and collects what it writes until it exits.

#include "fake_nas/host_process.h"

#include <chrono>
#include <string>
#include <vector>

namespace tarvelo::testing_host {

struct HostRun {
    std::vector<std::string> output_lines; // standard output, split at line ends
    std::string error_text;                // standard error
    int exit_status { -1 };                // -1 when it did not exit normally
    bool timed_out { false };              // killed after the time limit
};

HostRun run_host(std::string const& input, Environment const& environment = {}, std::vector<std::string> const& arguments = {},
    std::chrono::seconds limit = std::chrono::seconds(60));

}
