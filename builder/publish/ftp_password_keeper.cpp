/*
 * Chooses the upload dialog's password keeper: the services' shared keeper when one is set,
 * otherwise a fresh keeper that keeps nothing.
 */
#include "builder/publish/ftp_password_keeper.h"

#include "builder/profile/builder_services.h"

namespace skenvara {

std::shared_ptr<FtpPasswordKeeper> CurrentFtpPasswordKeeper(const BuilderServices& services) {
    if (std::shared_ptr<FtpPasswordKeeper> keeper = services.ftp_password_keeper) return keeper;
    return std::make_shared<NoPasswordKeeper>();
}

}  // namespace skenvara
