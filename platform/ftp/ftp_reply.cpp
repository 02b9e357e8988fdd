/*
 * Reads the text an FTP server sends, apart from any socket. FtpReplyCode takes the three-digit
 * code off a line. FtpReplyAssembler is fed one line at a time and uses that code to find where a
 * multi-line reply ends. The PASV, EPSV and PWD parsers then pull an address, a port or a folder
 * out of a finished reply's text. ParseNumber, shared by the PASV and EPSV parsers, accepts only a
 * short decimal field within given bounds, and the PWD parser returns only a folder that
 * IsSafeFtpArgument accepts.
 */
#include "platform/ftp/ftp_reply.h"

#include <charconv>

namespace skenvara {
namespace {

// Blanks around the field are allowed, so "(10, 0, 0, 1, 4, 1)" reads too. More than five
// characters after trimming fails before from_chars runs, and so does a value outside low..high.
// On failure *value is left as it was.
bool ParseNumber(std::string_view text, int low, int high, int* value) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty() || text.size() > 5) return false;
    int v = 0;
    // `end` must reach the last character, so "12a" fails rather than giving 12.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
    *value = v;
    return true;
}

}  // namespace

std::optional<int> FtpReplyCode(std::string_view line) {
    if (line.size() < 3) return std::nullopt;
    int code = 0;
    // Each of the first three characters must be a digit; "2x0" gives nothing.
    for (int i = 0; i < 3; ++i) {
        if (line[i] < '0' || line[i] > '9') return std::nullopt;
        code = code * 10 + (line[i] - '0');
    }
    // A leading 0 gives a code below 100, which is refused: "099 text" is no reply.
    if (code < 100 || code > 599) return std::nullopt;
    // "2000 ..." is no reply line: the code is followed by a blank, a hyphen or nothing.
    if (line.size() > 3 && line[3] != ' ' && line[3] != '-') return std::nullopt;
    return code;
}

// Every line counts toward kMaxFtpReplyLines, the first included. The shown members never lower
// lines_, so one assembler serves one reply.
FtpReplyAssembler::Step FtpReplyAssembler::AddLine(std::string_view line) {
    if (++lines_ > kMaxFtpReplyLines || line.size() > kMaxFtpReplyLine) return Step::kBad;
    if (lines_ == 1) {
        const auto code = FtpReplyCode(line);
        if (!code) return Step::kBad;
        code_ = *code;
        // A hyphen in the fourth place opens a multi-line reply. "220 ready" or a bare "220" ends
        // at once, with the line as the whole text.
        multi_ = line.size() > 3 && line[3] == '-';
        if (!multi_) {
            text_.assign(line);
            return Step::kDone;
        }
    }
    // The first line of a multi-line reply also reaches here, so it becomes part of the text.
    text_.append(line);
    text_.append("\r\n");
    const auto code = FtpReplyCode(line);
    // Only a later line with the same code followed by a blank ends the reply. For "211-Features",
    // " EPSV", "211 End", the middle line has no code and the last one ends the reply. "211-more",
    // "212 x" or a bare "211" inside keeps it going.
    return lines_ > 1 && code == code_ && line.size() >= 4 && line[3] == ' ' ? Step::kDone : Step::kMore;
}

bool ParsePasvNumbers(std::string_view reply, std::string* host, int* port) {
    const size_t open = reply.find('(');
    if (open == std::string_view::npos) return false;
    const size_t close = reply.find(')', open);
    if (close == std::string_view::npos) return false;
    std::string_view inside = reply.substr(open + 1, close - open - 1);
    int n[6];
    for (int i = 0; i < 6; ++i) {
        const size_t comma = inside.find(',');
        // The first five fields must each end at a comma and the sixth must not, so there are
        // exactly five commas. "(1,2,3,4,5)" and "(1,2,3,4,5,6,7)" both fail.
        if ((i < 5) == (comma == std::string_view::npos)) return false;
        if (!ParseNumber(inside.substr(0, comma), 0, 255, &n[i])) return false;
        inside = i < 5 ? inside.substr(comma + 1) : std::string_view();
    }
    const int p = n[4] * 256 + n[5];
    // Port 0 is refused; the highest, 255 * 256 + 255, is 65535.
    if (p == 0) return false;
    *host = std::to_string(n[0]) + "." + std::to_string(n[1]) + "." + std::to_string(n[2]) + "." +
            std::to_string(n[3]);
    *port = p;
    return true;
}

// For "229 Entering Extended Passive Mode (|||6446|)" the delimiter is '|'. The first three
// characters and the last must all be that delimiter, and "6446" between them must lie in
// 1..65535.
std::optional<int> ParseEpsvPort(std::string_view reply) {
    const size_t open = reply.find('(');
    if (open == std::string_view::npos) return std::nullopt;
    const size_t close = reply.find(')', open);
    // At least five characters must lie inside the brackets: three delimiters, one digit and a
    // closing delimiter. This also keeps the index reads below in range.
    if (close == std::string_view::npos || close - open < 6) return std::nullopt;
    const std::string_view inside = reply.substr(open + 1, close - open - 1);
    // Four equal delimiters: d d d port d.
    const char d = inside[0];
    // The delimiter must be a printable ASCII character that is not a digit, so it cannot be read
    // as part of the port.
    if (d < 33 || d > 126 || (d >= '0' && d <= '9') || inside[1] != d || inside[2] != d || inside.back() != d)
        return std::nullopt;
    int port = 0;
    // This drops the three leading delimiters and the trailing one.
    if (!ParseNumber(inside.substr(3, inside.size() - 4), 1, 65535, &port)) return std::nullopt;
    return port;
}

// The folder starts after the first quote. A doubled quote stands for one quote, and the next
// single quote ends the folder: "257 "a""b" is current" gives a"b. A missing closing quote, an
// empty folder, or one holding CR, LF or NUL gives nothing.
std::optional<std::string> ParsePwdFolder(std::string_view reply) {
    const size_t open = reply.find('"');
    if (open == std::string_view::npos) return std::nullopt;
    std::string folder;
    for (size_t i = open + 1; i < reply.size(); ++i) {
        if (reply[i] != '"') {
            folder += reply[i];
        } else if (i + 1 < reply.size() && reply[i + 1] == '"') {
            folder += '"';
            ++i;
        } else {
            if (folder.empty() || !IsSafeFtpArgument(folder)) return std::nullopt;
            return folder;
        }
    }
    return std::nullopt;
}

bool IsSafeFtpArgument(std::string_view text) {
    // The explicit length of 3 keeps the NUL byte in the set, which the literal alone would cut
    // off.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

}  // namespace skenvara
