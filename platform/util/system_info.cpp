/*
 * Gives fixed answers for the classic system queries and builds a machine signature from
 * /proc/cpuinfo, the CPU affinity mask and sysconf.
 */
#include "platform/util/system_info.h"

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

namespace skenvara {

int GetWindowsVersionClass() {
    return kVersionClassModernLate;
}

bool IsInternetExplorerInstalled() {
    return false;
}

bool IsActiveDesktopOn() {
    return false;
}

std::string MachineSignature() {
    std::map<std::string, unsigned> cpu;
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    // Reading stops at the first blank line, so only the first processor's block fills the map; a
    // later key of the same name overwrites.
    while (std::getline(in, line) && !line.empty()) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string key = line.substr(0, colon);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        // A non-numeric value reads as 0, and a missing key reads as 0 through operator[].
        cpu[key] = static_cast<unsigned>(std::strtoul(line.c_str() + colon + 1, nullptr, 10));
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    unsigned mask = 0;
    // Only CPUs 0-31 of the process's affinity set enter the mask.
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        for (int i = 0; i < 32; ++i)
            if (CPU_ISSET(i, &set)) mask |= 1u << i;
    char buf[256];
    // The field order fixes the signature; the second, third and seventh numbers are constants.
    std::snprintf(buf, sizeof buf, "%u,%u,%u,%u,%u,%u,%u,%u,%u", unsigned(::sysconf(_SC_PAGESIZE)), 65536u,
                  0xFFFEFFFFu, mask, unsigned(::sysconf(_SC_NPROCESSORS_ONLN)), cpu["cpu family"], 65536u,
                  cpu["model"], cpu["stepping"]);
    return buf;
}

}  // namespace skenvara
