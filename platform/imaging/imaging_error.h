#pragma once
// Results of the imaging layer. Every reader, writer and resizer returns an ImagingStatus: a stable error
// number (callers test a few of them, e.g. NotPaletted when an 8-bit logo is asked of a true-colour file)
// and a short English text for logs. A failed call also records its status as the calling thread's last
// imaging error, for callers that only keep a null result and ask for the reason later.
#include <string>

namespace skenvara {

// The numbers are part of the interface: keep them, add new ones below 58.
enum class ImagingError : int {
    None = 0,
    OutOfMemory = 1,
    InvalidArgument = 2,
    FileOpen = 3,
    FileRead = 4,
    FileWrite = 5,
    UnknownFormat = 6,
    Truncated = 7,      // the data ends before the header or the pixels do
    BadHeader = 8,      // a header field is impossible (zero size, bad depth, offsets outside the data)
    BadData = 9,        // the pixel data is malformed (bad run, missing palette)
    TooLarge = 10,      // the image is bigger than the reader's limits
    Unsupported = 11,   // a valid variant that this layer does not read (e.g. embedded PNG in a BMP)
    CodecFailure = 12,  // libjpeg or libpng refused the data; the text is the library's
    Cancelled = 13,     // the caller's cancel check said stop before the pixels were complete
    NotPaletted = 28,   // 8-bit pixels were asked of an image with more than 256 colours
};

class [[nodiscard]] ImagingStatus {
public:
    ImagingStatus() = default;
    ImagingStatus(ImagingError code, std::string message) : code_(code), message_(std::move(message)) {}

    bool ok() const { return code_ == ImagingError::None; }
    explicit operator bool() const { return ok(); }
    ImagingError code() const { return code_; }
    const std::string& message() const { return message_; }

private:
    ImagingError code_ = ImagingError::None;
    std::string message_;
};

// Builds a failed status and records it as this thread's last imaging error.
ImagingStatus ImagingFail(ImagingError code, std::string message);

// The last failure recorded on this thread (None until one happens; a success does not clear it).
ImagingError LastImagingError();
const std::string& LastImagingErrorText();
void ClearLastImagingError();

}  // namespace skenvara
