#pragma once
// The product picture of the splash window and the About box, and the program's icon. Drawn from code so
// that no picture file has to ship; the splash writes the build number at (10, 270), so the picture is
// taller than that.
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace skenvara {

QPixmap ProductPicture();
QIcon ProgramIcon();

// "Skenvara Version 5.15 (build 261214)": the About box's version line and the support mail's subject.
QString VersionLine(const QString& build_number);
// The support mail link (its subject the version line, percent-encoded).
QString SupportMailLink(const QString& build_number);

}  // namespace skenvara
