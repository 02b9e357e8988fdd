#pragma once
// skenvara-scene make-scr PROJECT.vdq OUT.scr [options]: makes a screen saver file from a project, the
// way the builder's Make command will.
namespace skenvara {

// argv[1] is "make-scr". Returns the process exit code.
int MakeScrCommand(int argc, char** argv);

}  // namespace skenvara
