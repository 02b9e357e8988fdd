#pragma once
// skenvara-scene make-scr PROJECT.vdq OUT.scr [options]: makes a screen saver file from a project, the
// way the builder's Make command will; make-installer PROJECT.vdq OUT.run [options] the installer file.
namespace skenvara {

// argv[1] is "make-scr" or "make-installer". Returns the process exit code.
int MakeScrCommand(int argc, char** argv);

}  // namespace skenvara
