#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    // Always offscreen: also when the test list is read at build time.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
