#include "engine/scene/command_registry.h"

#include "engine/commands/html_commands.h"
#include "engine/commands/image_text.h"
#include "engine/commands/media.h"
#include "engine/commands/object_commands.h"
#include "engine/commands/simple_commands.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"

namespace skenvara {

std::unique_ptr<CCommand> MakeCommand(int code) {
    switch (code) {
        case kCmdImageText:
            return std::make_unique<CImageText>();
        case kCmdShow:
            return std::make_unique<CShow>();
        case kCmdMove:
            return std::make_unique<CMove>();
        case kCmdHide:
            return std::make_unique<CHide>();
        case kCmdWait:
            return std::make_unique<CWait>();
        case kCmdCls:
            return std::make_unique<CCls>();
        case kCmdRepeat:
            return std::make_unique<CRepeat>();
        case kCmdUntil:
            return std::make_unique<CUntil>();
        case kCmdLine:
            return std::make_unique<CLine>();
        case kCmdMedia:
            return std::make_unique<CMedia>();
        case kCmdPlay:
            return std::make_unique<CPlay>();
        case kCmdStop:
            return std::make_unique<CStop>();
        case kCmdComment:
            return std::make_unique<CComment>();
        case kCmdUrl:
            return std::make_unique<CUrl>();
        case kCmdShowHtml:
            return std::make_unique<CShowHtml>();
        case kCmdHideHtml:
            return std::make_unique<CHideHtml>();
        default:
            return nullptr;
    }
}

CCommandRegistry::CCommandRegistry(std::string options_path, EngineFlavour flavour)
    : options_path_(std::move(options_path)) {
    for (int code = 0; code < kCommandTypeCount; ++code) prototypes_[code] = MakeCommand(code);
    // Every item is made from this prototype (CreateNew), so all of them follow it.
    static_cast<CImageText&>(*prototypes_[kCmdImageText])
        .set_thumbnail_on_load(flavour == EngineFlavour::Builder);
    if (!options_path_.empty()) LoadSaveOptions(true);
}

bool CCommandRegistry::LoadSaveOptions(bool load, FontHeightMeasurer* measurer, std::string* error) {
    if (options_path_.empty()) return true;
    return skenvara::LoadSaveOptions(options_, options_path_, load, measurer, error);
}

CCommandRegistry::~CCommandRegistry() {
    // The scene first: its commands may refer to each other, never to the prototypes.
    commands_.RemoveAll();
}

CCommand* CCommandRegistry::GetPrototype(int code) const {
    if (code < 0 || code >= kCommandTypeCount) return nullptr;
    return prototypes_[code].get();
}

std::unique_ptr<CCommand> CCommandRegistry::CreateCommand(int code) const {
    CCommand* prototype = GetPrototype(code);
    return prototype ? prototype->CreateNew() : nullptr;
}

int CCommandRegistry::IndexOfPrototype(const CCommand* command) const {
    for (int code = 0; code < kCommandTypeCount; ++code)
        if (prototypes_[code].get() == command) return code;
    return -1;
}

int CCommandRegistry::FillCommandPalette(PaletteTree& tree) const {
    PaletteTree::Item root =
        tree.InsertItem(LoadString(strings::builder::kCommandPaletteRoot), 0, 0, nullptr, nullptr);
    for (int code = 0; code < kCommandTypeCount; ++code)
        tree.InsertItem(CommandTypeName(code), code + 2, code + 2, root, prototypes_[code].get());
    return 1;
}

std::unique_ptr<CCommand> CCommandRegistry::ReplacePrototype(PaletteTree::Item item, PaletteTree& tree) {
    const int code = IndexOfPrototype(tree.GetItemData(item));
    if (code < 0) return nullptr;
    std::unique_ptr<CCommand> old = std::move(prototypes_[code]);
    prototypes_[code] = old->CreateNew();
    tree.SetItemData(item, prototypes_[code].get());
    return old;
}

}  // namespace skenvara
