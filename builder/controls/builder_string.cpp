/*
 * Fetches builder string-table entries by id and converts their UTF-8 bytes to QString.
 */
#include "builder/controls/builder_string.h"

#include "platform/string_table.h"

namespace skenvara {

QString BuilderString(int id) {
    const std::string_view text = LoadString(StringTable::Builder, id);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace skenvara
