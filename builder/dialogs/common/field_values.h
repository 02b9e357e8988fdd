#pragma once
// The values behind the dialogs' number fields, free of widgets: parsing what the user typed, the
// validation texts, the arrow arithmetic and the conversions between what a field shows and what a
// command stores.
#include <optional>
#include <string>
#include <string_view>

namespace skenvara {

// The outcome of reading a field: the value, or the message that refuses the text.
template <class T>
struct FieldResult {
    std::optional<T> value;
    std::string error;
    bool ok() const { return value.has_value(); }
};

// `text` with "%1" and "%2" replaced by `first` and `second`.
std::string FormatFieldMessage(int string_id, std::string_view first, std::string_view second = {});

// A signed integer field validated to lo..hi: "Please enter an integer." for a text that is not one,
// "Please enter an integer between lo and hi." for one outside the range.
FieldResult<int> ReadIntegerField(std::string_view text, int lo, int hi);
// An unsigned integer field validated to lo..hi (lo >= 0): a negative number gets "Please enter a positive
// integer." in place of the range message.
FieldResult<int> ReadUnsignedField(std::string_view text, int lo, int hi);
// A text field of at most `max_chars` characters (UTF-8 code points).
FieldResult<std::string> ReadTextField(std::string_view text, size_t max_chars);

// A measurement: the first kMeasurementFieldChars characters of `text` read by ParseMeasurement (a
// number, optionally followed by blanks and exactly the unit), validated to lo..hi ("This is not a valid
// measurement." when it does not parse, "Please enter a number between lo and hi." outside).
inline constexpr size_t kMeasurementFieldChars = 32;
FieldResult<double> ReadMeasurementField(std::string_view text, std::string_view unit, double lo, double hi);
// The value with up to six significant digits, a blank and the unit: 2.5 gives "2.5 sec".
std::string FormatMeasurement(double value, std::string_view unit);
// The value with up to six significant digits and nothing after it: 0.29 gives "0.29".
std::string FormatSignificant(double value);

// The Wait field's arrows: the leading number of (at most the first 20 characters of) `text`, brought to
// the 0.01 grid (down for the up arrow, up for the down arrow), moved one hundredth and kept in 0..max.
// Returns the field's new text (nine significant digits, a blank and the unit).
std::string StepSecondsField(std::string_view text, bool up, double max_seconds, std::string_view unit);
// Seconds as the Wait command stores them: two decimals, then to the nearest millisecond.
int SecondsToMilliseconds(double seconds);

// An arrow control bound to an integer field: the field's integer (lo when it holds none) moved by one
// and kept in lo..hi.
int StepBoundInteger(std::string_view text, bool up, int lo, int hi);

// The Url dialog's scheme rule: "http://" goes in front of an address that starts with neither
// "http://" nor "https://" (compared without case). Surrounding blanks are dropped first.
std::string UrlWithScheme(std::string_view url);

}  // namespace skenvara
