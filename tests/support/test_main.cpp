// The main of every test program without widgets.
#include "tests/support/test_environment.h"

#include <QCoreApplication>

#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    support::prepareEnvironment();
    ::testing::InitGoogleMock(&argc, argv);
    QCoreApplication app(argc, argv); // events, timers and codecs need an application
    return RUN_ALL_TESTS();
}
