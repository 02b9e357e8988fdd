#pragma once
// CPU time from /proc, for the presenting benchmarks.
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace skenvara::bench {

// User + system seconds from a /proc stat file ("/proc/self/stat", "/proc/PID/stat" for the whole
// process, "/proc/PID/task/TID/stat" for one thread); -1 when it cannot be read.
inline double CpuSecondsFromStat(const std::string& stat_path) {
    std::ifstream in(stat_path);
    std::string line;
    std::getline(in, line);
    const size_t close = line.rfind(')');  // the command name may hold spaces and parentheses
    if (close == std::string::npos) return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace skenvara::bench
