#pragma once
// The builder's passwords in the desktop's secret store: the Make dialog's HTTP password and the upload
// dialog's FTP password. Installed by the application at start-up; the dialogs only see their keepers.
#include <memory>

namespace skenvara {

class BuilderSettings;
class MakePasswordKeeper;
class FtpPasswordKeeper;

// The keepers of the two passwords, each under the builder's name, its settings section and the value's
// name. An older plain "FtpPassword" in `settings` is read until a password is kept, then removed.
std::unique_ptr<MakePasswordKeeper> MakeSecretMakePasswordKeeper();
std::shared_ptr<FtpPasswordKeeper> MakeSecretFtpPasswordKeeper(BuilderSettings& settings);

}  // namespace skenvara
