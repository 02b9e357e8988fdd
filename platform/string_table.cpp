#include "platform/string_table.h"

#include <algorithm>

namespace skenvara {
namespace strings_data {
extern const StringEntry builder[];
extern const int builder_count;
extern const StringEntry runtime[];
extern const int runtime_count;
}  // namespace strings_data

std::string_view LoadString(StringTable table, int id) {
    const StringEntry* first = table == StringTable::Builder ? strings_data::builder : strings_data::runtime;
    const int count =
        table == StringTable::Builder ? strings_data::builder_count : strings_data::runtime_count;
    const StringEntry* last = first + count;
    const StringEntry* it =
        std::lower_bound(first, last, id, [](const StringEntry& e, int value) { return e.id < value; });
    if (it == last || it->id != id) return {};
    return it->text;
}

}  // namespace skenvara
