// What an FTP server sends, on arbitrary bytes: the reply reader takes the input as lines and must end a
// reply within its bounds; the PASV, EPSV and PWD readers must accept only what they promise.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ftp/ftp_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace skenvara;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    FtpReplyAssembler reply;
    size_t lines = 0, start = 0;
    FtpReplyAssembler::Step step = FtpReplyAssembler::Step::kMore;
    while (start <= input.size() && step == FtpReplyAssembler::Step::kMore) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        step = reply.AddLine(input.substr(start, end - start));
        ++lines;
        start = end + 1;
    }
    if (lines > kMaxFtpReplyLines + 1) __builtin_trap();
    if (step == FtpReplyAssembler::Step::kDone) {
        if (reply.code() < 100 || reply.code() > 599) __builtin_trap();
        if (reply.text().size() > kMaxFtpReplyLines * (kMaxFtpReplyLine + 2)) __builtin_trap();
    }

    std::string host;
    int port = 0;
    if (ParsePasvNumbers(input, &host, &port)) {
        if (port < 1 || port > 65535 || host.size() < 7 || host.size() > 15) __builtin_trap();
        if (host.find_first_not_of("0123456789.") != std::string::npos) __builtin_trap();
    }
    if (const auto epsv = ParseEpsvPort(input); epsv && (*epsv < 1 || *epsv > 65535)) __builtin_trap();
    if (const auto folder = ParsePwdFolder(input); folder && (folder->empty() || !IsSafeFtpArgument(*folder)))
        __builtin_trap();
    return 0;
}
