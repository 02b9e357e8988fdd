#pragma once
// The programs' own texts by id, in place of the resource string tables. The builder and the runtime
// each have a table; an id may mean different texts in the two.
#include <initializer_list>
#include <string>
#include <string_view>

namespace skenvara {

struct StringEntry {
    int id;
    const char* text;
};

enum class StringTable { Builder, Runtime };

// The text of `id` in `table`, or an empty view when the table has no such id.
std::string_view LoadString(StringTable table, int id);

// The builder's text of `id` (most callers are in the builder or shared with it).
inline std::string LoadString(int id) {
    return std::string(LoadString(StringTable::Builder, id));
}

// `text` with each mark %1 to %9 replaced by the value in that place of `values`, read from `text` only:
// a value that holds a mark (a path with "%2" in it, say) is taken as it stands. Marks beyond `values` stay.
std::string FillMarks(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace skenvara
