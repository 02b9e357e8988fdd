#pragma once
// Show, Move and Hide: the commands that draw an Image/Text at a solved position with its effect, slide
// it, and restore what was under it.
#include "engine/base/environment.h"
#include "engine/commands/image_ref_param.h"
#include "engine/model/referring_command.h"

namespace skenvara {

class CImageText;

class ObjectCommand : public ReferringCommand<CImageRefParam> {
public:
    using ReferringCommand::ReferringCommand;
    // The target as an Image/Text, or null.
    CImageText* GetImage() const;
    // The target's picture could not be made: the text or the image is named.
    std::string FailureText() const override;

protected:
    // Solves the display parameter for the size the target is drawn at (in the runtime a desktop or
    // wallpaper picture is first replaced by `player`'s own), and returns that size.
    Size SolveForTarget(CImageText& image, const CSceneThread& player);
    // The base part with its "[" turned into "Text [" or "Image [" after the target's kind.
    void DescribeObjectBase(std::string& out) const;
};

class CShow : public ObjectCommand {
public:
    CShow();
    void Describe(std::string& out) const override;
    bool Execute(DeviceContext& dc, int& position, CSceneThread& player) override;
    std::unique_ptr<CCommand> CreateNew() const override { return std::make_unique<CShow>(); }
};

class CMove : public ObjectCommand {
public:
    CMove() : ObjectCommand(kCmdMove) {}
    void Describe(std::string& out) const override;
    bool Execute(DeviceContext& dc, int& position, CSceneThread& player) override;
    std::unique_ptr<CCommand> CreateNew() const override { return std::make_unique<CMove>(); }
};

class CHide : public ObjectCommand {
public:
    CHide() : ObjectCommand(kCmdHide) {}
    void Describe(std::string& out) const override;
    bool Execute(DeviceContext& dc, int& position, CSceneThread& player) override;
    std::unique_ptr<CCommand> CreateNew() const override { return std::make_unique<CHide>(); }
};

}  // namespace skenvara
