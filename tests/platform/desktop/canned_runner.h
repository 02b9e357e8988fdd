#pragma once
// A command runner that answers from a table: each argument vector joined by blanks maps to the output of
// a successful run; anything else fails as a missing schema or tool does. Records what was asked.
#include <map>
#include <string>
#include <vector>

#include "platform/desktop/command_runner.h"

namespace skenvara::test {

class CannedRunner : public CommandRunner {
public:
    std::map<std::string, std::string> answers;
    std::vector<std::string> asked;

    CommandResult Run(const std::vector<std::string>& argv, std::chrono::milliseconds) override {
        std::string line;
        for (const std::string& a : argv) line += (line.empty() ? "" : " ") + a;
        asked.push_back(line);
        CommandResult result;
        result.ran = true;
        const auto it = answers.find(line);
        result.exit_code = it == answers.end() ? 1 : 0;
        if (it != answers.end()) result.output = it->second;
        return result;
    }
};

}  // namespace skenvara::test
