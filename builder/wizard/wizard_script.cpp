// The wizard's script generator: each distinct object defined once, then each sequence's actions.
#include <algorithm>

#include "builder/wizard/command_links.h"
#include "builder/wizard/move_steps.h"
#include "builder/wizard/object_match.h"
#include "builder/wizard/wizard_controller.h"
#include "engine/commands/object_commands.h"
#include "engine/commands/simple_commands.h"

namespace skenvara {

namespace {

// Definitions are looked up by kind, name and size first; only those alike are compared whole.
std::string DefinitionKey(const CWizardSequence& s) {
    // The first character is the kind as a digit ('0' image, '1' media, '2' text), so objects of
    // different kinds never share a key.
    std::string key(1, static_cast<char>('0' + s.Kind));
    switch (s.Kind) {
        case kSequenceMedia:
            // The null byte keeps the name apart from the size. For example, name "a1" with size 5
            // and name "a" with size 15 give different keys.
            key += s.Media.display_name + '\0' + std::to_string(s.Media.data.size());
            break;
        case kSequenceText:
            // Text objects are keyed by their text rather than a display name, together with their
            // image's size.
            key += s.ImageText.text + '\0' + std::to_string(s.ImageText.image.size());
            break;
        default:
            key += s.ImageText.display_name + '\0' + std::to_string(s.ImageText.image.size());
            break;
    }
    return key;
}

// Checks whether the existing command `c` is the object of `s`. The command's type must match the
// sequence kind before it is cast and compared whole.
bool Defines(const CCommand& c, const CWizardSequence& s) {
    if (s.Kind == kSequenceMedia)
        return c.GetType() == kCmdMedia && SameMedia(static_cast<const CMedia&>(c), s.Media);
    return c.GetType() == kCmdImageText && SameImageText(static_cast<const CImageText&>(c), s.ImageText);
}

// Builds a comment command that carries `text`; the script's section headers are made with it.
std::unique_ptr<CComment> Comment(const char* text) {
    auto c = std::make_unique<CComment>();
    c->text = text;
    return c;
}

}  // namespace

// Returns the pointer that script_ keeps after appending. definitions_ and the Targeting calls
// refer to these commands until TakeScript moves them out.
CCommand* CWizardController::Send(std::unique_ptr<CCommand> command) {
    return script_.Append(std::move(command));
}

CCommand* CWizardController::FindObjectDefinition(const CWizardSequence& sequence) const {
    // An object is defined only when no definition matches it, so at most one does.
    const auto [first, last] = definitions_.equal_range(DefinitionKey(sequence));
    for (auto it = first; it != last; ++it)
        if (Defines(*it->second, sequence)) return it->second;
    return nullptr;
}

// Copies the sequence's object into a new command, so the script holds its own copy. It then
// registers that command under its key, so later lookups reuse it.
CCommand* CWizardController::Define(const CWizardSequence& sequence) {
    std::unique_ptr<CCommand> definition;
    if (sequence.Kind == kSequenceMedia) {
        auto media = std::make_unique<CMedia>();
        media->CopyFrom(sequence.Media);
        definition = std::move(media);
    } else {
        auto object = std::make_unique<CImageText>();
        object->CopyFrom(sequence.ImageText);
        definition = std::move(object);
    }
    CCommand* sent = Send(std::move(definition));
    definitions_.emplace(DefinitionKey(sequence), sent);
    return sent;
}

CCommand* CWizardController::DefinitionFor(const CWizardSequence& sequence) {
    CCommand* definition = FindObjectDefinition(sequence);
    return definition ? definition : Define(sequence);
}

void CWizardController::EmitMediaSequence(const CWizardSequence& s) {
    if (s.ClearFirst) Send(std::make_unique<CCls>());
    // In Generate every definition already exists by this point, so this finds one rather than
    // appending it after the actions.
    auto play = Targeting(std::make_unique<CPlay>(), DefinitionFor(s));
    CPlayWaitParam& w = play->param.wait;
    w.wait = s.WaitForMedia;
    w.count = s.PlayCount;
    w.x = s.MediaX;
    w.y = s.MediaY;
    w.x_mode = s.MediaXMode;
    w.y_mode = s.MediaYMode;
    w.width = s.MediaWidth;
    w.height = s.MediaHeight;
    Send(std::move(play));
}

void CWizardController::EmitVisualSequence(const CWizardSequence& s) {
    if (s.ClearFirst) Send(std::make_unique<CCls>());
    CCommand* definition = DefinitionFor(s);
    if (s.UseMove) {
        auto move = std::make_unique<CMove>();
        CDisplayParam& d = move->param.display;
        d.start_x_mode = s.StartXMode, d.start_y_mode = s.StartYMode;
        d.start_x = s.StartX, d.start_y = s.StartY;
        d.end_x_mode = s.EndXMode, d.end_y_mode = s.EndYMode;
        d.end_x = s.EndX, d.end_y = s.EndY;
        // The step sizes and the main axis come from WizardMoveSteps. main_axis is 1 when its
        // steps are horizontal and 0 otherwise.
        const MoveSteps steps = WizardMoveSteps(s);
        d.main_axis = steps.horizontal ? 1 : 0;
        d.step_x = steps.step;
        d.step_y = steps.vertical_step;
        Send(Targeting(std::move(move), definition));
    } else {
        auto show = std::make_unique<CShow>();
        CDisplayParam& d = show->param.display;
        d.start_x_mode = s.ShowXMode, d.start_y_mode = s.ShowYMode;
        d.start_x = s.ShowX, d.start_y = s.ShowY;
        d.effect = s.Effect;
        d.effect_speed = s.EffectPause;
        Send(Targeting(std::move(show), definition));
    }
    if (s.WaitAfter) {
        auto wait = std::make_unique<CWait>();
        // The seconds are widened to 64 bits so that the multiplication is done in 64 bits; for
        // example, 3 gives 3000. The product is then cast back to int32.
        wait->param.milliseconds = static_cast<int32_t>(static_cast<int64_t>(s.WaitSeconds) * 1000);
        Send(std::move(wait));
    }
    // Hide targets the same definition that the Show or Move above used.
    if (s.HideAtEnd) Send(Targeting(std::make_unique<CHide>(), definition));
}

// Rebuilds the script from scratch: a comment, every distinct definition, a header comment, then
// each sequence's commands. When `repeat` is set, the commands are wrapped in Repeat and an
// infinite Until.
void CWizardController::Generate(const CWizardSequenceArray& sequences, bool preview, bool repeat) {
    script_.RemoveAll();
    definitions_.clear();
    Send(Comment("Wizard generated definitions of used objects"));
    // All objects are defined before any action, so each definition precedes every command that
    // targets it. A later sequence with an equal object reuses the first definition.
    for (const CWizardSequence* s : sequences)
        if (!FindObjectDefinition(*s)) Define(*s);
    if (preview) {
        Send(Comment("Screen saver actualy begins here"));
    } else {
        Send(Comment(""));
        Send(Comment("Screen saver action commands"));
    }
    if (repeat) Send(std::make_unique<CRepeat>());
    for (const CWizardSequence* s : sequences) {
        if (s->Kind == kSequenceMedia)
            EmitMediaSequence(*s);
        else
            EmitVisualSequence(*s);
    }
    if (repeat) {
        auto until = std::make_unique<CUntil>();
        until->param.infinite = 1;
        Send(std::move(until));
    }
}

// Moves every command out of script_ in order and leaves it empty. definitions_ is cleared because
// its pointers would dangle once the commands leave script_.
std::vector<std::unique_ptr<CCommand>> CWizardController::TakeScript() {
    definitions_.clear();
    std::vector<std::unique_ptr<CCommand>> whole;
    whole.reserve(script_.size());
    // Taken from the end, so that emptying the list costs no shifting.
    while (!script_.empty()) whole.push_back(script_.Remove(script_.size() - 1));
    // Taking from the end collects the commands backwards, so reversing restores the script's
    // order.
    std::reverse(whole.begin(), whole.end());
    return whole;
}

void CWizardController::HandOver() {
    // Each command goes to host_ in script order; script_ is already empty by then.
    for (auto& command : TakeScript()) host_.AddCommand(std::move(command));
}

void CWizardController::GenerateScript() {
    CWizardSequenceArray list;
    list.reserve(sequences_.size());
    // Generate takes plain pointers, so the owned sequences are lent to it only for this call.
    for (const auto& s : sequences_) list.push_back(s.get());
    Generate(list, false, settings_.RepeatForever != 0);
    HandOver();
}

std::vector<std::unique_ptr<CCommand>> CWizardController::GeneratePreviewScript(
    const CWizardSequenceArray& sequences, bool repeat) {
    // A preview script gets the preview header and is returned to the caller instead of being
    // handed to host_.
    Generate(sequences, true, repeat);
    return TakeScript();
}

}  // namespace skenvara
