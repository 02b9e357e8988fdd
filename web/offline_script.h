#pragma once
// The script that every document of a page without the network runs before its own: it takes away the
// ways out that the request guard (safe_web_page.h) never sees, which are peer connections (ICE
// candidate gathering, STUN, TURN and mDNS names) and WebTransport, and it keeps a frame from starting at a
// javascript: address, whose document the web engine makes before the script can run in it.
#include <QWebEngineScript>

namespace skenvara {

QWebEngineScript OfflineScript();

}  // namespace skenvara
