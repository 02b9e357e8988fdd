#pragma once
// Our work against a peer doing the same work, in the same run: the two alternate round by round (the
// machine drifts and its neighbours come and go, so a yardstick timed once flatters whichever side ran
// in the quieter moment), each round gives one ratio, and the result is one line:
//   <what>: <ours> vs <peer>: ratio R (range lo-hi over N rounds, goal G)
// A time ratio is ours / peer (lower is better); a speed ratio is peer / ours (higher is better).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace skenvara::bench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

enum class RatioKind { Time, Speed };

struct Paired {
    std::vector<double> ours;  // seconds per round
    std::vector<double> peer;
    std::vector<double> ratios;  // per round, of the kind asked for
};

// Runs `rounds` pairs of `ours()` and `peer()`, each returning the seconds of its measured part; the
// side that goes first alternates, so that neither always finds the other's warm caches.
template <class Ours, class Peer>
Paired RunPaired(int rounds, RatioKind kind, Ours&& ours, Peer&& peer) {
    Paired p;
    for (int i = 0; i < rounds; ++i) {
        double a, b;
        if (i % 2 == 0) {
            a = ours();
            b = peer();
        } else {
            b = peer();
            a = ours();
        }
        p.ours.push_back(a);
        p.peer.push_back(b);
        p.ratios.push_back(kind == RatioKind::Time ? a / b : b / a);
    }
    return p;
}

// Runs the three in the order that the round gives (a b c, then b c a, then c a b), so that each of them
// goes first, in the middle and last in turn.
template <class A, class B, class C>
void RunRotated(int round, A&& a, B&& b, C&& c) {
    switch (round % 3) {
        case 0:
            a(), b(), c();
            break;
        case 1:
            b(), c(), a();
            break;
        default:
            c(), a(), b();
            break;
    }
}

// "12.3 ms", "1.23 s", "123 us".
inline std::string FormatSeconds(double s) {
    char buf[32];
    if (s >= 1)
        std::snprintf(buf, sizeof buf, "%.2f s", s);
    else if (s >= 1e-3)
        std::snprintf(buf, sizeof buf, "%.3g ms", s * 1e3);
    else
        std::snprintf(buf, sizeof buf, "%.3g us", s * 1e6);
    return buf;
}

// "12.3 MiB" from KiB.
inline std::string FormatKiB(double kib) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MiB", kib / 1024);
    return buf;
}

// The one result line, with medians of both sides (seconds, unless `format` says what they are).
inline void PrintPaired(const std::string& what, const std::string& peer_name, const Paired& p,
                        const std::string& goal, std::string (*format)(double) = FormatSeconds) {
    const auto [lo, hi] = std::minmax_element(p.ratios.begin(), p.ratios.end());
    std::printf("%s: %s vs %s %s: ratio %.2f (range %.2f-%.2f over %zu rounds, goal %s)\n", what.c_str(),
                format(Median(p.ours)).c_str(), peer_name.c_str(), format(Median(p.peer)).c_str(),
                Median(p.ratios), p.ratios.empty() ? 0 : *lo, p.ratios.empty() ? 0 : *hi, p.ratios.size(),
                goal.c_str());
    std::fflush(stdout);
}

}  // namespace skenvara::bench
