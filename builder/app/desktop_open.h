#pragma once
// Handing a mail link to the desktop (xdg-open, an argument vector, never a shell).
// Web pages go through OpenUrlInBrowser, which takes http and https only.
#include <QString>

namespace skenvara {

// A "mailto:" link without control characters; false when refused or xdg-open cannot start.
bool OpenMailLink(const QString& link);

}  // namespace skenvara
