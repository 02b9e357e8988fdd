#pragma once
// The builder's string table for the widgets, which take QString.
#include <QString>

namespace skenvara {

// The builder's text of string `id` (a strings::builder name) as a QString; empty for an id the table
// does not have.
QString BuilderString(int id);

}  // namespace skenvara
