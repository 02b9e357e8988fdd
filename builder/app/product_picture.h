#pragma once
// The product picture of the splash window and the About box, and the program's icon. Drawn from code so
// that no picture file has to ship; the splash writes the build number at (10, 270), so the picture is
// taller than that.
#include <QIcon>
#include <QPixmap>

namespace skenvara {

QPixmap ProductPicture();
QIcon ProgramIcon();

}  // namespace skenvara
