/*
 * Builds one prototype command per type from a fixed table and keeps the prototypes alongside the
 * scene's command list and the editor options. Every new command is made by asking the matching
 * prototype for CreateNew. The palette tree holds raw pointers to the prototypes, so
 * ReplacePrototype swaps the table entry and the tree item's pointer together before handing the
 * old prototype out.
 */
#include "engine/scene/command_registry.h"

#include "engine/commands/html_commands.h"
#include "engine/commands/image_text.h"
#include "engine/commands/media.h"
#include "engine/commands/object_commands.h"
#include "engine/commands/simple_commands.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"

namespace skenvara {

namespace {

template <class Command>
std::unique_ptr<CCommand> Make() {
    return std::make_unique<Command>();
}

// Every command type, in type order: its code and how a new default one is made.
struct CommandKind {
    CommandType type;
    std::unique_ptr<CCommand> (*create)();
};

// MakeCommand indexes this array directly by type code, so each row must sit at the position of
// its own code.
constexpr CommandKind kCommandKinds[] = {
    {kCmdImageText, &Make<CImageText>}, {kCmdShow, &Make<CShow>},   {kCmdMove, &Make<CMove>},
    {kCmdHide, &Make<CHide>},           {kCmdWait, &Make<CWait>},   {kCmdCls, &Make<CCls>},
    {kCmdRepeat, &Make<CRepeat>},       {kCmdUntil, &Make<CUntil>}, {kCmdLine, &Make<CLine>},
    {kCmdMedia, &Make<CMedia>},         {kCmdPlay, &Make<CPlay>},   {kCmdStop, &Make<CStop>},
    {kCmdComment, &Make<CComment>},     {kCmdUrl, &Make<CUrl>},     {kCmdShowHtml, &Make<CShowHtml>},
    {kCmdHideHtml, &Make<CHideHtml>},
};

static_assert(HasOneRowPerCommandType(kCommandKinds));

}  // namespace

std::unique_ptr<CCommand> MakeCommand(int code) {
    if (code < 0 || code >= kCommandTypeCount) return nullptr;
    return kCommandKinds[code].create();
}

CCommandRegistry::CCommandRegistry(std::string options_path, EngineFlavour flavour)
    : options_path_(std::move(options_path)) {
    for (int code = 0; code < kCommandTypeCount; ++code) prototypes_[code] = MakeCommand(code);
    // Every item is made from this prototype (CreateNew), so all of them follow it.
    static_cast<CImageText&>(*prototypes_[kCmdImageText])
        .set_thumbnail_on_load(flavour == EngineFlavour::Builder);
    // The result is dropped. Without a path no options are read and CreateFonts is not called
    // here, so the row line heights stay 0 until a caller measures them.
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
    // Images are numbered code + 2, leaving 0 for the root; each child's data is the prototype
    // pointer that IndexOfPrototype and ReplacePrototype later match.
    for (int code = 0; code < kCommandTypeCount; ++code)
        tree.InsertItem(CommandTypeName(code), code + 2, code + 2, root, prototypes_[code].get());
    return 1;
}

std::unique_ptr<CCommand> CCommandRegistry::ReplacePrototype(PaletteTree::Item item, PaletteTree& tree) {
    const int code = IndexOfPrototype(tree.GetItemData(item));
    // The root item, or any item whose pointer is no longer in the table, yields -1 and nothing
    // changes.
    if (code < 0) return nullptr;
    std::unique_ptr<CCommand> old = std::move(prototypes_[code]);
    // The new prototype is made from the old one, so the palette keeps offering a command of the
    // same type, and the tree item never points at a command the caller now owns.
    prototypes_[code] = old->CreateNew();
    tree.SetItemData(item, prototypes_[code].get());
    return old;
}

}  // namespace skenvara
