/*
 * Helpers for the installer tests. They save the sample scene as a project file, build an
 * installer from it with the screen saver maker, and run child processes that are killed if they
 * exceed a timeout.
 */
#include "tests/installer/installer_fixture.h"

#include <sys/wait.h>

#include "engine/scene/command_registry.h"
#include "engine/scene/scene_archive.h"
#include "make/saver/scr_maker.h"
#include "tools/scene/sample_scene.h"

namespace skenvara::test {

// Returns an empty string if saving the project or building the installer fails.
std::string MakeSampleInstaller(const std::string& folder, const std::string& name, bool scr) {
    CCommandRegistry registry;
    BuildSampleScene(registry.GetCommandList());
    const std::string project = folder + "/" + name + ".vdq";
    if (!SaveSceneToFile(project, registry.GetCommandList())) return {};
    return MakeInstallerOf(project, folder, name, scr);
}

// Returns the installer path that MakeInstaller reports, or an empty string on failure. With scr
// set, the .scr file is made as well, and its failure also gives an empty result.
std::string MakeInstallerOf(const std::string& project, const std::string& folder, const std::string& name,
                            bool scr) {
    CScreenSaverMaker maker;
    maker.SetProjectPath(project);
    maker.SetRuntimePath(SKENVARA_RUNTIME_PROGRAM);
    maker.SetInstallerPath(SKENVARA_INSTALLER_PROGRAM);
    ScrMakeSettings settings;
    settings.file_name = name;
    settings.local_folder = folder;
    std::string made;
    if (!maker.MakeInstaller(nullptr, settings, &made)) return {};
    if (scr && !maker.MakeScr(nullptr, settings)) return {};
    return made;
}

// Returns the child's exit code, or -1 if it ran past the timeout (it is then killed and reaped)
// or ended on a signal.
int RunToExit(const std::vector<std::string>& argv, const std::vector<std::string>& env, int timeout_ms) {
    const pid_t pid = Spawn(argv, env);
    int status = -1;
    if (!WaitFor(pid, timeout_ms, &status)) {
        KillAndReap(pid);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunAndRead(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& scratch, std::string* output, int timeout_ms) {
    // sh sets $0 to scratch and "$@" to argv. exec replaces the shell, so the status is the
    // program's own, and its output and errors both go to the scratch file.
    std::vector<std::string> shell = {"/bin/sh", "-c", "exec \"$@\" >\"$0\" 2>&1", scratch};
    shell.insert(shell.end(), argv.begin(), argv.end());
    const int status = RunToExit(shell, env, timeout_ms);
    *output = ReadFile(scratch);
    return status;
}

}  // namespace skenvara::test
