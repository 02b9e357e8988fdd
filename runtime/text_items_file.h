#pragma once
// The text-items file: the texts of a page's TEXT statements, each in a tagged item keyed by its quoted
// number. Texts stay escaped; the caller undoes the escapes.
#include <string>
#include <string_view>
#include <vector>

namespace skenvara {

class CTextItemsFile {
public:
    virtual ~CTextItemsFile() = default;

    // False when the file cannot be read, lacks its tags or holds no item.
    bool Load(const std::string& path);
    bool LoadFromText(std::string_view text);
    // The text of the first item with exactly this key; a single blank when there is none.
    std::string GetText(std::string_view key) const;

    bool loaded() const { return loaded_; }
    const std::vector<std::string>& keys() const { return keys_; }
    const std::vector<std::string>& texts() const { return texts_; }

private:
    bool loaded_ = false;
    std::vector<std::string> texts_;
    std::vector<std::string> keys_;
};

}  // namespace skenvara
