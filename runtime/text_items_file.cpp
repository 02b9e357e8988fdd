/*
 * Loads a text-items file and looks texts up by key. Load reads the file with a 64 MiB limit and
 * hands its bytes to LoadFromText, which keeps keys and texts in two parallel vectors in file
 * order for GetText to search.
 */
#include "runtime/text_items_file.h"

#include "platform/file_io.h"

namespace skenvara {
namespace {
constexpr size_t kMaxTextFileSize = size_t(64) << 20;
}

bool CTextItemsFile::Load(const std::string& path) {
    // State is reset before the read, so a file that cannot be read leaves the object unloaded.
    loaded_ = false;
    texts_.clear();
    keys_.clear();
    ByteBuffer bytes;
    if (!ReadFileBytes(path, bytes, nullptr, kMaxTextFileSize)) return false;
    return LoadFromText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool CTextItemsFile::LoadFromText(std::string_view text) {
    static constexpr std::string_view kOpen = "<ZORVText><!--", kClose = "</ZORVText>";
    static constexpr std::string_view kItem = "<TextItem=", kItemEnd = "</TextItem>";
    loaded_ = false;
    texts_.clear();
    keys_.clear();
    // Text after the first zero byte is ignored.
    text = text.substr(0, text.find('\0'));
    const size_t s = text.find(kOpen);
    if (s == std::string_view::npos) return false;
    const size_t e = text.find(kClose, s + kOpen.size());
    if (e == std::string_view::npos) return false;
    std::string_view rest = text.substr(s + kOpen.size(), e - (s + kOpen.size()));
    for (;;) {
        const size_t b = rest.find(kItem);
        if (b == std::string_view::npos) break;
        // The key is everything between "<TextItem=" and the next ">", kept as written, so an item
        // "<TextItem="3">Hi</TextItem>" gives the key "3" with its quotes and the text "Hi".
        const size_t c = rest.find('>', b + kItem.size());
        // An item missing its ">" or its end tag stops the scan; items found before it are kept.
        if (c == std::string_view::npos) break;
        const size_t d = rest.find(kItemEnd, c + 1);
        if (d == std::string_view::npos) break;
        keys_.emplace_back(rest.substr(b + kItem.size(), c - (b + kItem.size())));
        texts_.emplace_back(rest.substr(c + 1, d - (c + 1)));
        rest.remove_prefix(d + kItemEnd.size());
    }
    // The file counts as loaded only when at least one item was found.
    loaded_ = !keys_.empty();
    return loaded_;
}

std::string CTextItemsFile::GetText(std::string_view key) const {
    // With duplicate keys the first item wins.
    if (loaded_)
        for (size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == key) return texts_[i];
    return " ";
}

}  // namespace skenvara
