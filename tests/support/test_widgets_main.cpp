// The main of every widget test program: a QApplication on the offscreen
// platform, so widget tests run without a display.
#include "tests/support/test_environment.h"

#include <QApplication>

#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    support::prepareEnvironment();
    ::testing::InitGoogleMock(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
