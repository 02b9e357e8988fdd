#pragma once
// What the FTP client and an upload run say in their own words, as values: the program that shows them
// words them from its string tables. Server replies and command lines are shown as they come.
#include <string>

namespace skenvara {

enum class FtpNoteKind {
    // Steps, shown as they begin.
    kConnecting,       // subject: the host, followed by ":port" when the port is not 21
    kConnectingProxy,  // subject: the proxy host
    kPassHidden,       // the password command, shown without the password
    kChangingType,
    kResuming,  // the REST command
    // Failures of the client.
    kNoReply,         // detail: why (the network's words, or the line that made no sense)
    kAborted,         // the abort event ended it
    kUnsafeName,      // subject: the name that holds a line break or NUL ("PASS" for the password)
    kCannotOpen,      // subject: the local file; detail: why, when the system said
    kNotStored,       // subject: the file's name; detail: the server's reply
    kTypeRefused,     // subject: "A" (ASCII) or "I" (binary)
    kPassiveRefused,  // PASV or EPSV refused
    kPasvUnreadable,  // no address in the passive reply
    kBadUrl,          // not a usable FTP host and port
    kBadMode,         // subject: the logon mode asked for
    kFolderRefused,   // subject: the folder; detail: the server's reply
    kProxyRefused,    // subject: the proxy host; detail: its HTTP status ("0" when it was not asked)
    // What an upload run says.
    kLogonFailed,
    kPageHeld,        // subject: the script page's file name, not sent because a file before it failed
    kConnectionLost,  // detail: why; the files after the one under way were not sent
};

struct FtpNote {
    FtpNoteKind kind;
    std::string subject = {};
    std::string detail = {};

    bool operator==(const FtpNote&) const = default;
};

}  // namespace skenvara
