#pragma once
// What the engine reaches outside itself without a caller to hand it over: the message boxes, the
// machine's screen and clocks, the command dialogs and the desktop's wallpaper. Each program's application
// object owns the parts and installs them for its lifetime with one ScopedEngineServices; a test installs
// its own the same way.
//
// A player is handed its environment and notifier (PlayerHosts) and its program (PlayerSettings), and
// passes them down to its commands, their records and the painter. What is reached through these
// services instead is only what runs where no player or other context is at hand, because the
// operation's own interface has none:
// - Env(): the random seed that a colour or display record draws when it is made; a random generator
//   made with seed 0 (seeded from the time); ClipImageToScreen and CBitmapMaker::CreateTransparentBitmap
//   (the screen's size); CImageText::CaptureWallpaper.
// - GetNotifier(): every command's Check (its own messages); DecodeImage's message on an unknown image
//   type; the builder's file loads (CMedia::LoadFile, CImageText::CaptureWallpaper).
// - GetCommandEditor(): CCommand::Edit, which opens the command's dialog.
// - GetWallpaperSource(): CImageText::CaptureWallpaper.
// A player whose hosts name no environment or notifier takes those in force.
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
