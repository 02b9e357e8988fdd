// How long closing the saver waits for an update run that hangs on a server which accepted the connection
// and never answers: the controller's forced Stop, from the request to the thread's end.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "runtime/saver/progress_screen.h"
#include "runtime/update/download_controller.h"

namespace skenvara {
namespace {

// The kernel completes connections to a listening socket that never accepts them: a stalled server.
class SilentListener {
public:
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 64);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/site"; }

private:
    int fd_ = -1;
    int port_ = 0;
};

class BenchHost : public UpdateHost {
public:
    explicit BenchHost(std::string cache) {
        settings_.cache_root = std::move(cache);
        settings_.script_name = "promo.html";
        settings_.module_title = "bench";
        settings_.proxy_mode = 0;
    }
    UpdateSettings CurrentUpdateSettings() override { return settings_; }
    ProfileStore& UpdateProfile() override { return profile_; }
    CDownloadProgressScreen* UpdateProgress() override { return &progress_; }
    DownloadProgress* UpdateDownloadProgress() override { return &download_; }
    void RestartPlayer(const std::string&) override {}
    void FollowRedirect(const std::string&, const std::string&) override {}
    void SetUpdateInterval(int) override {}
    void CloseForNewerFormat() override {}
    bool TakeFirstRun() override { return false; }
    bool AlwaysCheck() override { return false; }

private:
    UpdateSettings settings_;
    MemoryProfileStore profile_;
    CDownloadProgressScreen progress_;
    DownloadProgress download_;
};

void BM_StopStalledRun(benchmark::State& state) {
    char folder[] = "/tmp/skenvara-stop-bench-XXXXXX";
    if (!::mkdtemp(folder)) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    SilentListener server;
    BenchHost host(folder);
    for (auto _ : state) {
        state.PauseTiming();
        CDownloadController controller(host);
        controller.Start(server.url());
        // Let the run reach its first request.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        state.ResumeTiming();
        controller.Stop(true);
    }
    std::system((std::string("rm -rf ") + folder).c_str());
}
BENCHMARK(BM_StopStalledRun)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

}  // namespace
}  // namespace skenvara

BENCHMARK_MAIN();
