#pragma once
// What the engine reaches outside itself: the message boxes, the machine's screen and clocks, the
// command dialogs and the desktop's wallpaper. Each program's application object owns the parts and
// installs them for its lifetime with one ScopedEngineServices; a test installs its own the same way.
// Think hard before adding to it: a member belongs here only when the engine cannot be handed it by its
// caller.
namespace skenvara {

class CommandEditor;
class EngineEnvironment;
class Notifier;
class WallpaperSource;

// The parts are not owned; each must outlive every player and dialog that runs while they are installed.
struct EngineServices {
    Notifier* notifier = nullptr;              // null: messages go to standard error
    EngineEnvironment* environment = nullptr;  // null: the built-in system environment
    CommandEditor* command_editor = nullptr;   // null: editing a command is cancelled
    WallpaperSource* wallpaper = nullptr;      // null: there is no wallpaper

    // These services with one part replaced: a scope that changes only that part of those in force.
    EngineServices With(Notifier* part) const;
    EngineServices With(EngineEnvironment* part) const;
    EngineServices With(CommandEditor* part) const;
    EngineServices With(WallpaperSource* part) const;
};

// The services of the innermost ScopedEngineServices, or all parts null. Safe from any thread.
EngineServices EngineServicesInForce();

// Installs a copy of `services` for its own lifetime and then puts back what was in force before. Scopes
// end in the reverse order of their start, on one thread, while no player runs.
class ScopedEngineServices {
public:
    explicit ScopedEngineServices(const EngineServices& services);
    ~ScopedEngineServices();
    ScopedEngineServices(const ScopedEngineServices&) = delete;
    ScopedEngineServices& operator=(const ScopedEngineServices&) = delete;

private:
    const EngineServices services_;
    const EngineServices* previous_;
};

}  // namespace skenvara
