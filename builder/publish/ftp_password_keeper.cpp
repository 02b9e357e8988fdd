#include "builder/publish/ftp_password_keeper.h"

#include <mutex>

namespace skenvara {
namespace {

std::mutex& KeeperMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<FtpPasswordKeeper>& Keeper() {
    static std::shared_ptr<FtpPasswordKeeper> keeper = std::make_shared<NoPasswordKeeper>();
    return keeper;
}

}  // namespace

void SetFtpPasswordKeeper(std::shared_ptr<FtpPasswordKeeper> keeper) {
    std::lock_guard lock(KeeperMutex());
    Keeper() = keeper ? std::move(keeper) : std::make_shared<NoPasswordKeeper>();
}

std::shared_ptr<FtpPasswordKeeper> CurrentFtpPasswordKeeper() {
    std::lock_guard lock(KeeperMutex());
    return Keeper();
}

}  // namespace skenvara
