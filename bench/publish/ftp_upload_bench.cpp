// Throughput of a 100 MB upload to pyftpdlib on 127.0.0.1: our client (RunFtpUpload: logon, STOR under
// the temporary name, rename) against `curl -T` of the same file to a name of its own, alternating in one
// run because timings on this shared machine drift between runs. Prints the medians of both and their
// ratio; the goal is at least 0.8 of curl's throughput.
//   ftp_upload_bench [rounds] [megabytes]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "make/ftp_upload.h"
#include "tests/support/ftp_server.h"
#include "tests/support/local_server.h"

namespace {

using namespace skenvara;
using Clock = std::chrono::steady_clock;

class SilentHost : public FtpUploadHost {
public:
    void AppendStatus(const std::string& text) override { last = text; }
    void SetFileProgress(int, const std::string&) override {}
    void SetTotalProgress(int) override {}
    std::string last;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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
    if (!test::FtpTestServer::Available(&why) || test::FindProgram("curl").empty()) {
        std::fprintf(stderr, "ftp_upload_bench: needs python3-pyftpdlib and curl: %s\n", why.c_str());
        return 2;
    }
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
    const std::string curl = test::FindProgram("curl") + " -s -S -T " + file +
                             " ftp://alice:secret@127.0.0.1:" + std::to_string(server.port()) + "/curl.bin";

    std::vector<double> ours, theirs;
    for (int round = 0; round < rounds; ++round) {
        SilentHost host;
        WakeEvent abort;
        auto start = Clock::now();
        if (!RunFtpUpload({file}, settings, &host, abort)) {
            std::fprintf(stderr, "ftp_upload_bench: our upload failed: %s\n", host.last.c_str());
            return 1;
        }
        ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        start = Clock::now();
        if (std::system(curl.c_str()) != 0) {
            std::fprintf(stderr, "ftp_upload_bench: curl failed\n");
            return 1;
        }
        theirs.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    const double ours_s = Median(ours), curl_s = Median(theirs);
    std::printf(
        "%d MB, %d rounds, medians: ours %.3f s (%.0f MB/s), curl -T %.3f s (%.0f MB/s), "
        "ours/curl throughput %.2f (goal >= 0.80)\n",
        megabytes, rounds, ours_s, megabytes / ours_s, curl_s, megabytes / curl_s, curl_s / ours_s);
    return 0;
}
