/*
 * Looks up texts by id in one of two id-sorted tables, and fills numbered marks in a text from a
 * list of values.
 */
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
    // Binary search: each table must be sorted by ascending id, or ids that are present can be
    // missed.
    const StringEntry* it =
        std::lower_bound(first, last, id, [](const StringEntry& e, int value) { return e.id < value; });
    if (it == last || it->id != id) return {};
    return it->text;
}

std::string FillMarks(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const bool mark = text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9';
        // A non-mark gets place values.size(), which is never used. Example: "%3" with two values
        // gives place 2, which is not below 2, so "%" is copied and "3" follows on the next pass,
        // and the mark stays. "%0" is never a mark.
        const size_t place = mark ? size_t(text[i + 1] - '1') : values.size();
        if (place < values.size()) {
            out += *(values.begin() + place);
            // Steps over the digit, so it is not copied as well.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace skenvara
