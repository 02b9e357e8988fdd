#pragma once
// The commands that draw nothing from files: clear the window, wait, loop, draw a line, carry a comment,
// or set the URL that the screen saver opens on exit.
#include "engine/model/command.h"
#include "engine/records/display_param.h"
#include "engine/records/item_colour.h"
#include "engine/records/until_param.h"
#include "engine/records/wait_param.h"

namespace skenvara {

class CCls : public CParamCommand<CItemColour> {
public:
    CCls() : CParamCommand(kCmdCls) {}
    void Describe(std::string& out) const override;
    bool Execute(DeviceContext& dc, int& position, CSceneThread& player) override;
    std::unique_ptr<CCommand> CreateNew() const override { return std::make_unique<CCls>(); }
};

class CWait : public CParamCommand<CWaitParam> {
public:
    CWait() : CParamCommand(kCmdWait) {}
    bool Execute(DeviceContext& dc, int& position, CSceneThread& player) override;
    std::unique_ptr<CCommand> CreateNew() const override { return std::make_unique<CWait>(); }
};

class CRepeat : public CCommand {
public:
    CRepeat() : CCommand(kCmdRepeat) {}
    // The type name and the label part, without the bracket.
    void Describe(std::string& out) const override;
    bool Execute(DeviceContext& dc, int& position, CSceneThread& player) override { return false; }
    std::unique_ptr<CCommand> CreateNew() const override { return std::make_unique<CRepeat>(); }

protected:
    // Its dialog edits only the label.
    void ApplyEdit(const CCommand& edited) override { label.CopyFrom(edited.label); }
};

class CUntil : public CParamCommand<CUntilParam> {
public:
    CUntil() : CParamCommand(kCmdUntil) {}
    // Finds the matching Repeat (the list must be numbered); fails with "Missing repeat command." when
    // there is none before it.
    bool Check() override;
    // Loops back to the command after the Repeat until the count is reached.
    bool Execute(DeviceContext& dc, int& position, CSceneThread& player) override;
    std::unique_ptr<CCommand> CreateNew() const override { return std::make_unique<CUntil>(); }

    // One pass through the Until: either play goes on after it (false) or `position` is set so that the
    // player's increment lands on the first command of the loop (true).
    bool Pass(int& position);
    // The position of the command after the matching Repeat, or -1 before Check found it.
    int loop_start() const { return loop_start_; }

private:
    int loop_start_ = -1;
};

enum LineStyle : int32_t { kPenSolid = 0, kPenDash = 1, kPenDot = 2, kPenDashDot = 3, kPenDashDotDot = 4 };

class CLine : public CCommand {
public:
    CLine();
    void CopyFrom(const CCommand& other) override;
    void Save(ArchiveWriter& ar) const override;
    void Load(ArchiveReader& ar) override;
    bool Check() override;
    void Describe(std::string& out) const override;
    bool Execute(DeviceContext& dc, int& position, CSceneThread& player) override;
    std::unique_ptr<CCommand> CreateNew() const override { return std::make_unique<CLine>(); }

    CDisplayParam display;
    CItemColour colour;
    int32_t pen_style = kPenSolid;
    int32_t width = 1;
};

class CComment : public CCommand {
public:
    CComment() : CCommand(kCmdComment) {}
    void CopyFrom(const CCommand& other) override;
    void Save(ArchiveWriter& ar) const override;
    void Load(ArchiveReader& ar) override;
    // Only the text: no type name, label or brackets.
    void Describe(std::string& out) const override { out += text; }
    bool Execute(DeviceContext& dc, int& position, CSceneThread& player) override { return false; }
    std::unique_ptr<CCommand> CreateNew() const override { return std::make_unique<CComment>(); }

    std::string text;
};

enum UrlKeys : int32_t {
    kUrlKeyNone = -1,
    kUrlKeyEnter = 0,
    kUrlKeyF12 = 1,
    kUrlKeySpace = 2,
    kUrlKeyAny = 3
};

class CUrl : public CCommand {
public:
    CUrl() : CCommand(kCmdUrl) {}
    void CopyFrom(const CCommand& other) override;
    void Save(ArchiveWriter& ar) const override;
    void Load(ArchiveReader& ar) override;
    void Describe(std::string& out) const override;
    bool Execute(DeviceContext& dc, int& position, CSceneThread& player) override;
    std::unique_ptr<CCommand> CreateNew() const override { return std::make_unique<CUrl>(); }
    // OK counts only with a URL that is neither empty nor the bare "http://"; otherwise the old values stay.
    int Edit(DialogParent parent) override;

    int32_t monitoring_off = 0;
    int32_t key_mode = kUrlKeyNone;
    std::string url = "http://";
};

// "Enter", "F12", "Space", "Enter, F12 or Space", or "" for no key.
const char* UrlKeyText(int32_t key_mode);
const char* PenStyleName(int32_t style);

}  // namespace skenvara
