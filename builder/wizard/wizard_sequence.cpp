/*
 * Builds the line the sequence list shows for each sequence and copies sequences. Describe picks a
 * visual or media line by kind and assembles it from the positions, effect, play count and flags,
 * with names cut by CutSequenceName. CopyFrom copies every field and both objects, while
 * CopySettingsTo copies only the group of settings that belongs to one kind. The constructor takes
 * its end X from the display resolution of Env().
 */
#include "builder/wizard/wizard_sequence.h"

#include "engine/base/environment.h"
#include "engine/painting/effect_names.h"
#include "engine/records/display_param.h"

namespace skenvara {

namespace {

// Names are cut, and texts padded, to this many UTF-8 characters.
constexpr size_t kNameLength = 10;

// PositionText writes each part with its mode; its third argument is true for x and false for y.
std::string Position(int32_t x_mode, int32_t x, int32_t y_mode, int32_t y) {
    return PositionText(x_mode, x, true) + "," + PositionText(y_mode, y, false);
}

// Flash positions: the value when absolute, centred otherwise.
std::string MediaPosition(int32_t mode, int32_t value) {
    // For example, (5, 120) gives "120" and (1, 120) gives "Center".
    return mode == 5 ? std::to_string(value) : "Center";
}

// The list pads texts to a column of 10 characters; a character is a UTF-8 sequence, not a byte.
std::string PadToColumn(std::string text) {
    // Counting UTF-8 characters, the 4-character text "Ünïc" gets 6 spaces even though it takes 6
    // bytes. A text of more than 10 characters has already been cut to 10 plus "... ", so it gets
    // none.
    const size_t length = Utf8Length(text);
    if (length < kNameLength) text.append(kNameLength - length, ' ');
    return text;
}

void DescribeVisual(const CWizardSequence& s, std::string& out) {
    const char* how = s.UseMove ? "Move" : "Show";
    if (s.Kind == kSequenceImage)
        out = std::string("Image [") + how + "]:" + CutSequenceName(s.ImageText.display_name) + ", Pos [";
    else
        out = std::string("Text [") + how + "]:" + PadToColumn(CutSequenceName(s.ImageText.text)) + ", Pos [";
    if (s.UseMove) {
        out += Position(s.StartXMode, s.StartX, s.StartYMode, s.StartY) + "],[" +
               Position(s.EndXMode, s.EndX, s.EndYMode, s.EndY) + "],";
    } else {
        out += Position(s.ShowXMode, s.ShowX, s.ShowYMode, s.ShowY) + "], Eff: " + GetEffectName(s.Effect) +
               " [" + std::to_string(s.EffectPause) + "], ";
    }
    out += s.ClearFirst ? " Clear, " : " No clear, ";
    out += s.WaitAfter ? "Wait, " : "No wait, ";
    out += s.HideAtEnd ? "Hide." : "No hide.";
}

void DescribeMedia(const CWizardSequence& s, std::string& out) {
    const std::string name = CutSequenceName(s.Media.display_name);
    const std::string times = ", Play " + std::to_string(s.PlayCount) + " times, ";
    // Video positions are printed as plain numbers whatever their modes. Flash positions go
    // through MediaPosition and the size is added. Audio gets no position.
    switch (s.Media.kind) {
        case kMediaAvi:
            out = "Media [Video]:" + name + times + " Pos [" + std::to_string(s.MediaX) + ", " +
                  std::to_string(s.MediaY) + "],";
            break;
        case kMediaFlash:
            out = "Media [Flash]:" + name + times + " Pos [" + MediaPosition(s.MediaXMode, s.MediaX) + ", " +
                  MediaPosition(s.MediaYMode, s.MediaY) + "], Size [" + std::to_string(s.MediaWidth) + ", " +
                  std::to_string(s.MediaHeight) + "], ";
            break;
        case kMediaWave:
        case kMediaMp3:
            out = "Media [Audio]:" + name + times;
            break;
        default:
            break;
    }
    out += s.WaitForMedia ? " Wait media to finish playing." : " Not wait media to finish playing.";
}

}  // namespace

std::string CutSequenceName(const std::string& name) {
    // A name of up to 10 characters is returned as it is. A 12-character name becomes its first 10
    // characters followed by "... ".
    if (Utf8Length(name) <= kNameLength) return name;
    return Utf8Prefix(name, kNameLength) + "... ";
}

// Env() is read at construction, so the default EndX is the width of the environment in force at
// that moment.
CWizardSequence::CWizardSequence(SequenceKind kind) : EndX(Env().DisplayResolution().cx), Kind(kind) {}

void CWizardSequence::CopyFrom(const CWizardSequence& o) {
    // Both objects are copied whatever the kind, so a media sequence also carries its image-text
    // object and the other way round.
    Media.CopyFrom(o.Media);
    ImageText.CopyFrom(o.ImageText);
    WaitForMedia = o.WaitForMedia, UseMove = o.UseMove, HideAtEnd = o.HideAtEnd, WaitAfter = o.WaitAfter;
    ClearFirst = o.ClearFirst;
    StartX = o.StartX, StartY = o.StartY, EndX = o.EndX, EndY = o.EndY;
    PlayCount = o.PlayCount;
    ShowX = o.ShowX, ShowY = o.ShowY;
    WaitSeconds = o.WaitSeconds, EffectPause = o.EffectPause, Effect = o.Effect;
    ShowXMode = o.ShowXMode, ShowYMode = o.ShowYMode;
    StartXMode = o.StartXMode, StartYMode = o.StartYMode, EndXMode = o.EndXMode, EndYMode = o.EndYMode;
    MediaX = o.MediaX, MediaY = o.MediaY, MediaXMode = o.MediaXMode, MediaYMode = o.MediaYMode;
    MediaWidth = o.MediaWidth, MediaHeight = o.MediaHeight;
    Kind = o.Kind;
}

// Visual settings and media settings are separate groups, and ClearFirst is the only field in
// both. A `kind` that is none of the three copies nothing.
void CWizardSequence::CopySettingsTo(CWizardSequence& t, int kind) const {
    if (kind == kSequenceImage || kind == kSequenceText) {
        t.StartXMode = StartXMode, t.StartYMode = StartYMode, t.EndXMode = EndXMode, t.EndYMode = EndYMode;
        t.ShowXMode = ShowXMode, t.ShowYMode = ShowYMode;
        t.StartX = StartX, t.StartY = StartY, t.EndX = EndX, t.EndY = EndY, t.ShowX = ShowX, t.ShowY = ShowY;
        t.ClearFirst = ClearFirst, t.HideAtEnd = HideAtEnd, t.UseMove = UseMove, t.WaitAfter = WaitAfter;
        t.WaitSeconds = WaitSeconds, t.Effect = Effect, t.EffectPause = EffectPause;
    } else if (kind == kSequenceMedia) {
        t.ClearFirst = ClearFirst, t.PlayCount = PlayCount, t.WaitForMedia = WaitForMedia;
        t.MediaX = MediaX, t.MediaY = MediaY, t.MediaXMode = MediaXMode, t.MediaYMode = MediaYMode;
        t.MediaWidth = MediaWidth, t.MediaHeight = MediaHeight;
    }
}

void CWizardSequence::Describe(std::string& out) const {
    // A kind outside the three leaves `out` unchanged.
    switch (Kind) {
        case kSequenceImage:
        case kSequenceText:
            DescribeVisual(*this, out);
            break;
        case kSequenceMedia:
            DescribeMedia(*this, out);
            break;
    }
}

}  // namespace skenvara
