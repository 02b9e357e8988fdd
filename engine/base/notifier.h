#pragma once
// Message boxes from engine code. The engine never opens a window: it hands the text to the notifier of
// the program's engine services (a dialog in the builder, a posted message in the runtime). Calls may
// come from the player thread; an implementation that shows a window must marshal to its own GUI thread.
#include <string>
#include <string_view>

namespace skenvara {

enum class MessageIcon { None, Stop, Question, Exclamation, Information };
enum class MessageButtons { Ok, YesNo, YesNoCancel, OkCancel };

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class Notifier {
public:
    virtual ~Notifier() = default;
    // Shows `text` and returns the button pressed (IDOK, IDYES, ...).
    virtual int MessageBox(std::string_view text, MessageIcon icon, MessageButtons buttons) = 0;
};

// Writes each message to standard error and answers OK: the behaviour of tools and headless runs.
class StderrNotifier : public Notifier {
public:
    int MessageBox(std::string_view text, MessageIcon icon, MessageButtons buttons) override;
};

// The notifier of the engine services in force, or the standard-error notifier.
Notifier& GetNotifier();

// Shorthand for the common case of a stop-icon message with an OK button.
inline void ShowStopMessage(std::string_view text) {
    GetNotifier().MessageBox(text, MessageIcon::Stop, MessageButtons::Ok);
}

}  // namespace skenvara
