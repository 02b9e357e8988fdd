#pragma once
// Every value of the builder's settings file: its section, its name and its default, each written once
// here. The names are those that settings files of every earlier version hold, so that a file written by
// any of them reads the same; never rename one. Plain C++, so that the sequence wizard's logic (which
// knows no toolkit) names its settings the same way.
#include "platform/setting_key.h"

namespace skenvara {

// The values. A folder value (one that remembers where the last file was chosen) reads as the documents
// folder when missing (BuilderSettings::Folder).
namespace setting {

inline constexpr const char kSettings[] = "Settings";

// The main window.
inline constexpr IntSetting kReuse{kSettings, "Reuse", 0};
inline constexpr IntSetting kAlwaysOnTop{kSettings, "AlwaysOnTop", 0};
inline constexpr IntSetting kStartDlg{kSettings, "StartDlg", 0};
inline constexpr IntSetting kShowUpgrade{kSettings, "ShowUpgrade", 0};
inline constexpr TextSetting kWindowPlace{kSettings, "WindowPlace"};
inline constexpr IntSetting kWindowShow{kSettings, "WindowShow", 5};  // SW_SHOW
inline constexpr IntSetting kSplitter{kSettings, "Splitter", 151};
inline constexpr TextSetting kBarState{"Skenvara", "BarState"};
// "File1" to "File4": the recent file list, newest first.
inline constexpr const char kRecentFileSection[] = "Recent File List";
inline constexpr const char kRecentFilePrefix[] = "File";

// The options and what making a screen saver takes from them.
inline constexpr IntSetting kCustomImage{kSettings, "CustomImage", 0};
inline constexpr IntSetting kCustomIcon{kSettings, "CustomIcon", 0};
inline constexpr IntSetting kScrSettings{kSettings, "SCRSettings", 0};
inline constexpr IntSetting kShowGotoDlg{kSettings, "ShowGotoDlg", 1};
inline constexpr IntSetting kImageLimit{kSettings, "ImageLimit", 40};

// Folders where the last file of each kind was chosen.
inline constexpr TextSetting kDocPath{kSettings, "DocPath"};
inline constexpr TextSetting kWizardPath{kSettings, "WizardPath"};
inline constexpr TextSetting kImagePath{kSettings, "ImagePath"};
inline constexpr TextSetting kMediaPath{kSettings, "MediaPath"};
inline constexpr TextSetting kFolderDir{kSettings, "FolderDir"};
inline constexpr TextSetting kCustomImagePath{kSettings, "CustomImagePath"};
inline constexpr TextSetting kCustomIconPath{kSettings, "CustomIconPath"};

// The machine calibration and the machine it was measured on.
inline constexpr TextSetting kSysInfo{kSettings, "SysInfo"};
inline constexpr IntSetting kTimes{kSettings, "Times", 0};

// The upload dialog. "FtpPassword" is only read from an older file, until the secret store keeps it.
inline constexpr TextSetting kFtpAddress{kSettings, "FtpAddress"};
inline constexpr IntSetting kFtpPort{kSettings, "FtpPort", 21};
inline constexpr TextSetting kFtpRemoteDir{kSettings, "FtpRemoteDir", "/"};
inline constexpr TextSetting kFtpUsername{kSettings, "FtpUsername", "anonymous"};
inline constexpr IntSetting kUseProxy{kSettings, "UseProxy", 0};
inline constexpr TextSetting kProxyAddress{kSettings, "ProxyAddress"};
inline constexpr IntSetting kProxyPort{kSettings, "ProxyPort", 0};
inline constexpr TextSetting kFtpPassword{kSettings, "FtpPassword"};

// The Make dialog. "Password" likewise is only read from an older file.
inline constexpr const char kMake[] = "Make";
inline constexpr IntSetting kSsType{kMake, "SS Type", 0};
inline constexpr IntSetting kGenerateScr{kMake, "GenerateSCR", 1};
inline constexpr IntSetting kGenerateExe{kMake, "GenerateEXE", 0};
inline constexpr IntSetting kGenerateSrc{kMake, "GenerateSRC", 1};
inline constexpr TextSetting kMakeUrl{kMake, "URL"};
inline constexpr IntSetting kInterval{kMake, "Interval", 7};
inline constexpr IntSetting kIntervalType{kMake, "IntervalType", 2};
inline constexpr TextSetting kLocalFolder{kMake, "LocalFolder"};
inline constexpr IntSetting kRename{kMake, "Rename", 0};
inline constexpr IntSetting kInstall{kMake, "Install", 0};
inline constexpr IntSetting kAlwaysCheck{kMake, "AlwaysCheck", 0};
inline constexpr IntSetting kUpload{kMake, "Upload", 1};
inline constexpr IntSetting kAuthenticate{kMake, "Authenticate", 0};
inline constexpr TextSetting kUserName{kMake, "UserName"};
inline constexpr TextSetting kMakePassword{kMake, "Password"};

// The preview window's toolbar.
inline constexpr IntSetting kPreviewBarId{"Preview-Bar0", "BarID", 0};
inline constexpr IntSetting kPreviewBarX{"Preview-Bar0", "XPos", 0};
inline constexpr IntSetting kPreviewBarY{"Preview-Bar0", "YPos", 0};

}  // namespace setting
}  // namespace skenvara
