#pragma once
// Reading the script page that the builder publishes: the block between its tags, the statements ending
// in ";", the comma-separated tokens of a statement, and the objects that an update has to fetch. Pages
// come from a web server and are read as untrusted: every search is bounded, and a page that does not
// have the shape the writer gives is refused. The escapes inside the fields are undone by
// saver_file/script_escape.h, where the writer's side of them lives too.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas/colour.h"
#include "saver_file/script_escape.h"

namespace skenvara {

// Why a page was refused.
enum class ScriptStatus {
    Ok = 0,
    Unreadable,   // the file could not be read
    MissingTags,  // no "<ZORV><!--" ... "--></ZORV>" block in the right order
    BadVersion,   // no VERSION statement first, or a version this runtime does not read
    BadObject,    // an object statement whose name is no plain file name
};

// The script versions this runtime reads.
bool IsKnownScriptVersion(int version);

// The decimal value at the start of `text`: leading white space skipped, an optional sign, then digits
// up to the first other character; 0 when there are none. Saturates instead of overflowing.
int ScriptInteger(std::string_view text);

// "rrr/ggg/bbb" (any one-character separators) to a colour; false unless the text has that shape.
bool ParseScriptColour(std::string_view text, ColorRef& colour);

class CScriptReader {
public:
    virtual ~CScriptReader() = default;

    // Reads the page (up to its first zero byte), keeps the block between the tags and, when
    // `output_path` is not empty, writes the block there.
    ScriptStatus ExtractBlock(const std::string& page_path, const std::string& output_path = {});
    // The same from a page in memory.
    ScriptStatus ExtractBlockFromText(std::string_view page);
    // Splits the block into statements at ";" (consumes the block). Always true.
    bool SplitStatements();
    // Splits a statement into its keyword and its comma-separated fields; returns the count.
    int Tokenize(std::string_view statement);
    // Token `index` of the last statement tokenised, "" outside the count.
    std::string GetToken(int index) const;
    // Fills the object list. Fails for a page whose first statement is no VERSION of a known version, and
    // for an object whose name is no plain file name.
    ScriptStatus CollectObjects();

    const std::vector<std::string>& statements() const { return statements_; }
    const std::string& block() const { return block_; }
    int script_version() const { return version_; }

    // The object list: one entry per object statement, the three arrays always the same length.
    std::vector<std::string> object_names;  // as written (escaped)
    std::vector<int32_t> object_sizes;
    std::vector<std::string> object_urls;
    int text_objects = 0;

private:
    void AddObject(std::string name, int32_t size, std::string url);

    std::vector<std::string> statements_;
    std::string block_;
    std::vector<std::string> tokens_;
    int version_ = 0;
};

}  // namespace skenvara
