#pragma once
// Fills the printf-style slots of a text from the string tables ("%s", "%d", "%%") with values in order.
// A table text is data, never a format string handed to printf.
#include <initializer_list>
#include <string>
#include <string_view>

namespace skenvara {

// Each "%s" or "%d" takes the next value (missing values leave the slot empty); "%%" becomes "%".
std::string FillText(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace skenvara
