// skenvara: the builder. Opens the project file named on the command line (in a running builder when
// "Reuse" is on); "/u" removes the builder's registrations and settings.
#include <QApplication>

#include "builder/app/builder_app.h"
#include "builder/app/product_picture.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Skenvara"));
    QApplication::setWindowIcon(skenvara::ProgramIcon());
    int code;
    {
        skenvara::CBuilderApp app;
        code = app.InitInstance(QApplication::arguments().mid(1)) ? QApplication::exec() : app.exit_code();
    }
    return code;
}
