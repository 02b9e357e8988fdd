// The builder's calibration record: measured once per machine signature, read back afterwards.
#include <gtest/gtest.h>

#include "builder/app/calibration_record.h"
#include "tests/support/builder_test_services.h"

namespace skenvara {
namespace {

class CalibrationTest : public ::testing::Test {
protected:
    TestServices services_;
};

TEST_F(CalibrationTest, MeasuresOnlyWhenTheRecordIsMissingOrStale) {
    const uint32_t first = LoadOrMeasureCalibration(services_.settings(), "4096,1,2,3", 100);
    EXPECT_GT(first, 0u);
    EXPECT_EQ(GetProfileString(services_.settings(), "Settings", "SysInfo"), QStringLiteral("4096,1,2,3"));
    EXPECT_EQ(GetProfileInt(services_.settings(), "Settings", "Times", 0), static_cast<int>(first));
    // Same machine: the stored count, nothing measured.
    WriteProfileInt(services_.settings(), "Settings", "Times", 1234);
    EXPECT_EQ(LoadOrMeasureCalibration(services_.settings(), "4096,1,2,3", 100), 1234u);
    // Another signature, or a count of 0, measures again.
    EXPECT_NE(LoadOrMeasureCalibration(services_.settings(), "4096,1,2,4", 100), 1234u);
    EXPECT_EQ(GetProfileString(services_.settings(), "Settings", "SysInfo"), QStringLiteral("4096,1,2,4"));
    WriteProfileInt(services_.settings(), "Settings", "Times", 0);
    EXPECT_GT(LoadOrMeasureCalibration(services_.settings(), "4096,1,2,4", 100), 0u);
}

}  // namespace
}  // namespace skenvara
