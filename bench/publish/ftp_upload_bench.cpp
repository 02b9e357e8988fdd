// Throughput of a 100 MB upload to pyftpdlib on 127.0.0.1: our client (RunFtpUpload: logon, STOR under
// the temporary name, rename) against libcurl called here doing the same (logon, STOR under a temporary
// name, RNFR/RNTO onto the name), both in this process, in pairs whose order alternates because timings
// on this shared machine drift. The ratio is taken within each pair; the goal is at least 0.8 of
// libcurl's throughput.
//   ftp_upload_bench [rounds] [megabytes]
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/paired.h"
#include "make/ftp_upload.h"
#include "tests/support/ftp_server.h"
#include "tests/support/local_server.h"

namespace {

using namespace skenvara;

class SilentHost : public FtpUploadHost {
public:
    void AppendStatus(const std::string& text) override { last = text; }
    void ShowNote(const FtpNote& note) override {
        last =
            "note " + std::to_string(static_cast<int>(note.kind)) + ": " + note.subject + " " + note.detail;
    }
    void SetFileProgress(int, const std::string&) override {}
    void SetTotalProgress(int) override {}
    std::string last;
};

// The same upload through libcurl: one connection, STOR to NAME.tmp, then RNFR/RNTO onto NAME.
bool CurlUpload(const std::string& file, int port) {
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return false;
    CURL* curl = curl_easy_init();
    curl_slist* rename = curl_slist_append(nullptr, "RNFR curl.bin.tmp");
    rename = curl_slist_append(rename, "RNTO curl.bin");
    const std::string url = "ftp://127.0.0.1:" + std::to_string(port) + "/curl.bin.tmp";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERPWD, "alice:secret");
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READDATA, in);
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, rename);
    const bool ok = curl_easy_perform(curl) == CURLE_OK;
    curl_slist_free_all(rename);
    curl_easy_cleanup(curl);
    std::fclose(in);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    const int megabytes = argc > 2 ? std::atoi(argv[2]) : 100;
    std::string why;
    if (rounds < 1 || megabytes < 1) {
        std::fprintf(stderr, "ftp_upload_bench: usage: ftp_upload_bench [rounds] [megabytes]\n");
        return 2;
    }
    if (!test::FtpTestServer::Available(&why)) {
        std::fprintf(stderr, "ftp_upload_bench: needs python3-pyftpdlib: %s\n", why.c_str());
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    test::ScratchDir dir("skenvara-ftp-bench");
    test::FtpTestServer server(dir / "root", dir.path());
    if (!server.Start(&why)) {
        std::fprintf(stderr, "ftp_upload_bench: the server did not start: %s\n", why.c_str());
        return 1;
    }
    const std::string file = dir / "upload.bin";
    {
        std::string bytes(static_cast<size_t>(megabytes) * 1024 * 1024, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) >> 7);
        test::WriteFile(file, bytes);
    }
    FtpUploadSettings settings;
    settings.url = server.url();
    settings.remote_dir = "/";
    settings.user = "alice";
    settings.password = "secret";
    bool failed = false;
    const bench::Paired p = bench::RunPaired(
        rounds, bench::RatioKind::Speed,
        [&] {
            SilentHost host;
            WakeEvent abort;
            const auto start = bench::Clock::now();
            if (!RunFtpUpload({file}, settings, &host, abort)) {
                std::fprintf(stderr, "ftp_upload_bench: our upload failed: %s\n", host.last.c_str());
                failed = true;
            }
            return bench::SecondsSince(start);
        },
        [&] {
            const auto start = bench::Clock::now();
            if (!CurlUpload(file, server.port())) {
                std::fprintf(stderr, "ftp_upload_bench: the libcurl upload failed\n");
                failed = true;
            }
            return bench::SecondsSince(start);
        });
    if (failed) return 1;
    bench::PrintPaired("upload " + std::to_string(megabytes) + " MB by FTP with logon and rename",
                       "libcurl in-process", p, ">= 0.8");
    curl_global_cleanup();
    return 0;
}
