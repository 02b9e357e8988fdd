#pragma once
// The upload's own words: what the FTP client and the upload run say as values (FtpNote), in the
// builder's texts.
#include <string>

#include "platform/ftp/ftp_note.h"

namespace skenvara {

std::string FtpNoteText(const FtpNote& note);

}  // namespace skenvara
