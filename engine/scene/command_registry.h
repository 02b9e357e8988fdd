#pragma once
// The one object that holds a scene: its command list and one prototype per command type, from which
// every new command is made (palette insert, archive load, paste).
#include <array>
#include <memory>
#include <string>

#include "engine/base/environment.h"
#include "engine/model/command_list.h"
#include "engine/scene/builder_options.h"

namespace skenvara {

// The command palette as the registry fills it: any tree that keeps one command pointer per item.
class PaletteTree {
public:
    using Item = void*;
    virtual ~PaletteTree() = default;
    // Appends an item under `parent` (null: the top level) and returns it.
    virtual Item InsertItem(const std::string& text, int image, int selected_image, Item parent,
                            CCommand* data) = 0;
    virtual CCommand* GetItemData(Item item) const = 0;
    virtual void SetItemData(Item item, CCommand* data) = 0;
};

class CCommandRegistry {
public:
    // Without an options file (the runtime, tools, tests) the options keep their defaults; with one (the
    // builder) they are loaded from it. `flavour` is the program whose scenes it holds: the builder's
    // Image/Text items make their thumbnails as they are read, the runtime's do not.
    explicit CCommandRegistry(std::string options_path = {}, EngineFlavour flavour = EngineFlavour::Builder);
    ~CCommandRegistry();
    CCommandRegistry(const CCommandRegistry&) = delete;
    CCommandRegistry& operator=(const CCommandRegistry&) = delete;

    // The prototype of type `code`, or null outside 0..15.
    CCommand* GetPrototype(int code) const;
    CCommandList& GetCommandList() { return commands_; }
    CBuilderOptions& GetOptions() { return options_; }
    const CBuilderOptions& GetOptions() const { return options_; }
    // Reads (load) or writes the options file; see LoadSaveOptions.
    bool LoadSaveOptions(bool load, FontHeightMeasurer* measurer = nullptr, std::string* error = nullptr);
    const CCommandList& GetCommandList() const { return commands_; }
    // A new default command of type `code`, or null outside 0..15.
    std::unique_ptr<CCommand> CreateCommand(int code) const;
    // The type slot that holds exactly `command`, or -1.
    int IndexOfPrototype(const CCommand* command) const;

    // A root item "Commands" and one child per type, each holding its prototype.
    int FillCommandPalette(PaletteTree& tree) const;
    // When `item` holds a prototype, a fresh default command takes its place (in the table and in the
    // item) and the old prototype is handed to the caller, who inserts it into the scene.
    std::unique_ptr<CCommand> ReplacePrototype(PaletteTree::Item item, PaletteTree& tree);

private:
    std::array<std::unique_ptr<CCommand>, kCommandTypeCount> prototypes_;
    CCommandList commands_;
    CBuilderOptions options_;
    std::string options_path_;
};

// A new default command of type `code`, or null outside 0..15.
std::unique_ptr<CCommand> MakeCommand(int code);

}  // namespace skenvara
