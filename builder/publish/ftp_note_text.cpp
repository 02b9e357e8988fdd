/*
 * Turns an FtpNote value into the builder's text. The note's kind picks a string from the string
 * table. The connecting notes append the subject directly. Other kinds fill the subject and/or
 * detail into the string's placeholders through FillText, and the rest show the string alone. A
 * kind outside the switch yields an empty string.
 */
#include "builder/publish/ftp_note_text.h"

#include "platform/fill_text.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"

namespace skenvara {

std::string FtpNoteText(const FtpNote& note) {
    namespace ids = strings::builder;
    const auto text = [](int id) { return LoadString(id); };
    // The values fill the loaded string's placeholders in the order they are given.
    const auto fill = [](int id, std::initializer_list<std::string_view> values) {
        return FillText(LoadString(id), values);
    };
    switch (note.kind) {
        case FtpNoteKind::kConnecting:
            // Here there is no placeholder: the subject is simply concatenated after the loaded
            // text.
            return text(ids::kFtpConnecting) + note.subject;
        case FtpNoteKind::kConnectingProxy:
            return text(ids::kFtpConnectingProxy) + note.subject;
        case FtpNoteKind::kPassHidden:
            return text(ids::kFtpPassHidden);
        case FtpNoteKind::kChangingType:
            return text(ids::kFtpChangingType);
        case FtpNoteKind::kResuming:
            return text(ids::kFtpResuming);
        case FtpNoteKind::kNoReply:
            return fill(ids::kFtpNoReply, {note.detail});
        case FtpNoteKind::kAborted:
            return text(ids::kFtpAborted);
        case FtpNoteKind::kUnsafeName:
            return fill(ids::kFtpUnsafeName, {note.subject});
        case FtpNoteKind::kCannotOpen:
            // The detail is added in brackets only when present: subject "a.jpg" with detail
            // "denied" fills "a.jpg (denied)", and an empty detail fills "a.jpg".
            return fill(ids::kFtpCannotOpen,
                        {note.detail.empty() ? note.subject : note.subject + " (" + note.detail + ")"});
        case FtpNoteKind::kNotStored:
            return fill(ids::kFtpNotStored, {note.subject, note.detail});
        case FtpNoteKind::kTypeRefused:
            // A subject of exactly "A" is shown with the ASCII-type word; any other subject,
            // including an empty one, is shown with the binary-type word.
            return fill(ids::kFtpTypeRefused, {text(note.subject == "A" ? ids::kFtpAscii : ids::kFtpBinary)});
        case FtpNoteKind::kPassiveRefused:
            return text(ids::kFtpPassiveRefused);
        case FtpNoteKind::kPasvUnreadable:
            return text(ids::kFtpPasvUnreadable);
        case FtpNoteKind::kBadUrl:
            return text(ids::kFtpBadUrl);
        case FtpNoteKind::kBadMode:
            return fill(ids::kFtpBadMode, {note.subject});
        case FtpNoteKind::kFolderRefused:
            return fill(ids::kFtpFolderRefused, {note.subject, note.detail});
        case FtpNoteKind::kProxyRefused:
            return fill(ids::kFtpProxyRefused, {note.subject, note.detail});
        case FtpNoteKind::kLogonFailed:
            return text(ids::kFtpLogonFailed);
        case FtpNoteKind::kPageHeld:
            return fill(ids::kFtpPageHeld, {note.subject});
        case FtpNoteKind::kConnectionLost:
            return fill(ids::kFtpConnectionLost, {note.detail});
    }
    // Reached only for a kind value that none of the cases lists.
    return {};
}

}  // namespace skenvara
