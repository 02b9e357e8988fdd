#pragma once
// One upload run of the generated web files: log on, store each file of the upload list in order while
// no abort was asked for, and log off. The last file of the list is the script page, which names all the
// others: it goes only when every file before it was stored, so visitors never get a page whose objects
// are missing. Runs on the upload thread; status and progress go to the host.
#include <string>
#include <vector>

#include "platform/ftp/ftp_client.h"
#include "platform/net/wake_event.h"

namespace skenvara {

class FtpUploadHost : public FtpClientHost {
public:
    virtual void SetTotalProgress(int percent) = 0;
};

struct FtpUploadSettings {
    std::string url;         // the connection URL: "ftp://host" or "ftp://host:port"
    std::string remote_dir;  // "/" or "/folder"
    std::string user;
    std::string password;
    bool use_proxy = false;  // through the HTTP proxy below (CONNECT tunnels)
    std::string proxy_host;
    int proxy_port = 0;
};

// Host and port of an FTP URL: "ftp://" (any case), a host (an IPv6 address in brackets), an optional
// ":port" (1..65535, 21 when absent) and optionally a path, which is ignored.
bool SplitFtpUrl(const std::string& url, std::string* host, int* port);

// The remote path of a local file: the remote folder (when not empty), "/", the file's name; every "%20"
// a blank; the first character dropped, so that "/" with a.html gives "/a.html" and "/www" gives
// "www/a.html" (relative to the logon folder).
std::string FtpRemotePath(const std::string& remote_dir, const std::string& local_path);

// The dialog's settings as they are stored: the address lower-cased with "ftp://" in front, a port typed
// into the address moved into the port (so that the connection URL names it once), and the remote folder
// with a leading "/".
struct FtpAddressSettings {
    std::string address;
    int port = 21;
    std::string remote_dir;
};
FtpAddressSettings NormaliseFtpSettings(const FtpAddressSettings& typed);
// The address when the port is 0 or below, or 21; else "address:port".
std::string FtpConnectionUrl(const std::string& address, int port);

// True when every file was stored. Stops before the next file once `abort` is set; the client ends the
// file under way at once and removes its temporary copy.
bool RunFtpUpload(const std::vector<std::string>& files, const FtpUploadSettings& settings,
                  FtpUploadHost* host, const WakeEvent& abort, const FtpTimeouts& timeouts = {});

}  // namespace skenvara
