// main() of every test program: a QApplication on the offscreen platform, so widgets are real
// without a display, then every GoogleTest case.
#include <QApplication>
#include <QStandardPaths>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("BrenholdSoftware"));
    QApplication::setApplicationName(QStringLiteral("Lorvane"));
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
