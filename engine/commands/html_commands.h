#pragma once
// ShowHTML shows a web page (a URL, or an HTML or MHT file kept in the scene) in a window over the scene;
// HideHTML closes it and can put back what was under it.
#include <string>
#include <vector>

#include "engine/model/command.h"
#include "engine/records/display_param.h"

namespace skenvara {

class CShowHtml : public CCommand {
public:
    CShowHtml();
    void CopyFrom(const CCommand& other) override;
    void Save(ArchiveWriter& ar) const override;
    void Load(ArchiveReader& ar) override;
    bool Check() override;
    void Describe(std::string& out) const override;
    bool Execute(DeviceContext& dc, int& position, CSceneThread& player) override;
    std::unique_ptr<CCommand> CreateNew() const override { return std::make_unique<CShowHtml>(); }
    void FreeHtmlData() { data.clear(); }
    // Embeds the page file at `path` whole and names the command after it. A file that cannot be read
    // leaves the command as it was; `failure` then gets the text for the user.
    bool LoadFile(const std::string& path, std::string* failure = nullptr);

    // Position from the modes; end x and end y are the window's width and height.
    CDisplayParam display;
    std::string name;  // the URL, or the embedded file's display name
    int32_t is_url = 0;
    int32_t fullscreen = 0;
    ByteBuffer data;
};

// The address a ShowHTML URL opens: at most 511 bytes (cut at a character's start), and in the runtime
// with "http://" in front of an address that names neither http nor https.
std::string PageAddress(const std::string& url, bool runtime);

class CHideHtml : public CCommand {
public:
    CHideHtml() : CCommand(kCmdHideHtml) {}
    void CopyFrom(const CCommand& other) override;
    void Save(ArchiveWriter& ar) const override;
    void Load(ArchiveReader& ar) override;
    bool Check() override { return true; }
    void Describe(std::string& out) const override;
    bool Execute(DeviceContext& dc, int& position, CSceneThread& player) override;
    std::unique_ptr<CCommand> CreateNew() const override { return std::make_unique<CHideHtml>(); }

    int32_t restore_background = 1;
};

}  // namespace skenvara
