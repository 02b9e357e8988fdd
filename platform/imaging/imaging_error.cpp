/*
 * Keeps each thread's last imaging failure in thread-local storage. Only ImagingFail sets it, and
 * only ClearLastImagingError resets it.
 */
#include "platform/imaging/imaging_error.h"

namespace skenvara {
namespace {

thread_local ImagingError t_last_error = ImagingError::None;
thread_local std::string t_last_text;

}  // namespace

ImagingStatus ImagingFail(ImagingError code, std::string message) {
    t_last_error = code;
    // Copied before `message` is moved into the status, so both keep the text.
    t_last_text = message;
    return ImagingStatus(code, std::move(message));
}

ImagingError LastImagingError() {
    return t_last_error;
}

const std::string& LastImagingErrorText() {
    return t_last_text;
}

void ClearLastImagingError() {
    t_last_error = ImagingError::None;
    t_last_text.clear();
}

}  // namespace skenvara
