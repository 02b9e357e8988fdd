#pragma once
// The pieces of the FTP protocol that read what a server sends, kept apart from the sockets so that they
// can be tested and fuzzed on their own: reply assembly, the PASV and EPSV answers, the PWD folder, and
// the check that keeps line breaks out of commands.
#include <optional>
#include <string>
#include <string_view>

namespace skenvara {

// Limits on one reply: a server that sends more is not answering sensibly.
constexpr size_t kMaxFtpReplyLine = 8192;
constexpr size_t kMaxFtpReplyLines = 200;

// Collects the lines of one reply. The first line gives the code; "123-" opens a multi-line reply that
// ends with a line "123 ". A single-line reply's text is the line; a multi-line reply's text is every line
// followed by CR LF.
class FtpReplyAssembler {
public:
    enum class Step { kMore, kDone, kBad };
    Step AddLine(std::string_view line);
    int code() const { return code_; }
    const std::string& text() const { return text_; }

private:
    int code_ = 0;
    std::string text_;
    size_t lines_ = 0;
    bool multi_ = false;
};

// The three-digit code at the start of a line, or nothing when it does not start with one (100..599).
std::optional<int> FtpReplyCode(std::string_view line);

// "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)": the text between the first "(" and the next ")" must
// be six decimal numbers 0..255. Sets host to "h1.h2.h3.h4" and port to p1 * 256 + p2 (1..65535).
bool ParsePasvNumbers(std::string_view reply, std::string* host, int* port);

// "229 Entering Extended Passive Mode (|||port|)": the port (1..65535) between the delimiters.
std::optional<int> ParseEpsvPort(std::string_view reply);

// "257 "/home/u" is the current directory": the quoted folder with "" undoubled.
std::optional<std::string> ParsePwdFolder(std::string_view reply);

// False when the text holds CR, LF or NUL: such a name would end the command line and start another.
bool IsSafeFtpArgument(std::string_view text);

}  // namespace skenvara
