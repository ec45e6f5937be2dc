// main() of every test program: the application object on the offscreen platform (a QApplication in
// the programs that test widgets, so they are real without a display), then every GoogleTest case.
// Programs above the platform run under a FakeUiServices that expects no box, so an unscripted box
// fails the running test instead of waiting for a click; the core's programs also get their services.
#include <QStandardPaths>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef LORVANE_TEST_WIDGETS
#include <QApplication>
using TTestApplication = QApplication;
#else
#include <QGuiApplication>
using TTestApplication = QGuiApplication;
#endif
#ifdef LORVANE_TEST_UI_FAKE
#include "FakeUiServices.h"
#endif
#ifdef LORVANE_TEST_CORE
#include "CoreUiServices.h"
#endif

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    TTestApplication app(argc, argv);
    TTestApplication::setOrganizationName(QStringLiteral("BrenholdSoftware"));
    TTestApplication::setApplicationName(QStringLiteral("Lorvane"));
#ifdef LORVANE_TEST_UI_FAKE
    FakeUiServices noBoxExpected;
#endif
#ifdef LORVANE_TEST_CORE
    const TUiServicesScope services(std::make_shared<TCoreUiServices>());
#endif
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
