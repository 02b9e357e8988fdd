#pragma once
// The program's version line and the support mail link that carries it as its subject, for the About
// box and the main frame's Support command alike.
#include <string>
#include <string_view>

namespace skenvara {

// "Skenvara Version 5.15 (build 261214)".
std::string VersionLine(std::string_view build_number);
// The support mail link, its subject the version line percent-encoded.
std::string SupportMailLink(std::string_view build_number);

}  // namespace skenvara
