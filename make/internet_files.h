#pragma once
// The web form of a scene: the script page (one record per command), the text-items file, the update
// configuration and the object files that the records name, written into a local folder from which they
// are uploaded. The runtime reads them back and compiles them into a scene.
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/model/command_list.h"

namespace skenvara {

class CImageText;
class CMedia;

// What a make run decides for the web files.
struct InternetMakeSettings {
    std::string url;             // the screen saver URL as the user typed it
    std::string local_folder;    // where every file is written
    std::string scr_file_name;   // the screen saver file's name; its title names renamed objects
    bool rename_output = false;  // name objects after the screen saver file
    bool version_400 = false;    // write the older format (no text-items lines, no Flash)
    int interval_type = 0;       // 0 minutes, 1 hours, 2 days
    int interval_value = 0;
};

// Record writers: each appends one record, ending in ";" and CR LF, to `out`.
void WriteWait(std::string& out, const CCommand& command, bool version_400);
void WriteCls(std::string& out, const CCommand& command, bool version_400);
void WriteRepeat(std::string& out, const CCommand& command, bool version_400);
void WriteUntil(std::string& out, const CCommand& command, bool version_400);
void WriteLine(std::string& out, const CCommand& command, bool version_400);
void WriteUrl(std::string& out, const CCommand& command, bool version_400);
void WriteComment(std::string& out, const CCommand& command, bool version_400);
void WriteShowHtml(std::string& out, const CCommand& command, bool version_400);
void WriteHideHtml(std::string& out, const CCommand& command, bool version_400);

// The text-items line of a text item.
void WriteTextItem(std::string& out, const CImageText& item, int number);

class InternetFilesMaker {
public:
    // Writes every file into the settings' local folder and fills the upload list. On failure the user
    // has been told (through the notifier), `error` says why, and the upload list is empty.
    bool GenerateInternetFiles(const CCommandList& scene, const InternetMakeSettings& settings,
                               std::string* error = nullptr);

    // Full paths in upload order: every object file in command order, the text-items file, the
    // configuration, and the script page last, after everything it names.
    const std::vector<std::string>& upload_list() const { return upload_; }

    // The position of a command among the written definitions, -1 when it was not written.
    int FindObjectDef(const CCommand* item) const;
    int FindMediaDef(const CCommand* media) const;

    // The file names of the last run.
    const std::string& script_name() const { return script_name_; }
    std::string TextFileName() const;
    std::string ConfigFileName() const;

    // The records that refer to definitions.
    void WriteShow(std::string& out, const CCommand& command, bool version_400) const;
    void WriteMove(std::string& out, const CCommand& command, bool version_400) const;
    void WriteHide(std::string& out, const CCommand& command, bool version_400) const;
    void WritePlay(std::string& out, const CCommand& command, bool version_400) const;
    void WriteStop(std::string& out, const CCommand& command, bool version_400) const;

    // The configuration file's text.
    static std::string ConfigText(const InternetMakeSettings& settings);

private:
    friend struct InternetFilesWriters;

    bool Fail(const std::string& message, std::string* error);
    // A base name for an object, unique among the names of this run (ignoring case).
    std::string UniqueName(std::string name);
    std::string ObjectFileName(const std::string& own_name, int number, char no_extension_letter,
                               bool has_own_url, const InternetMakeSettings& settings);
    std::string ObjectReference(const std::string& own_url, const std::string& file_name,
                                const InternetMakeSettings& settings) const;
    bool WriteObjectFile(const std::string& name, std::span<const uint8_t> bytes,
                         const InternetMakeSettings& settings, std::string* error);

    std::vector<const CCommand*> object_defs_;
    std::vector<const CCommand*> media_defs_;
    std::vector<std::string> upload_;
    std::set<std::string> used_names_;
    std::string script_name_;
};

}  // namespace skenvara
