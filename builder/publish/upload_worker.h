#pragma once
// The upload thread's procedure. It never touches a widget: status and progress reach the dialog as
// queued calls on the dialog's thread, and a call queued for a dialog that is gone is dropped.
namespace skenvara {

class CFtpUploadDlg;

// Runs one upload with the settings the dialog took when "Upload" was pressed; at the end (also after an
// exception) sets the finished and abort events and has the dialog enable its controls again.
void UploadWorker(CFtpUploadDlg* dialog);

}  // namespace skenvara
