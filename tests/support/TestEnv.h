#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A fresh world for one test: LORVANE_HOME and XDG_CONFIG_HOME point to new temporary folders
// (with a blank and non-ASCII letters in their names), restored when the test ends.
class TestEnv
{
public:
    TestEnv();
    ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    // The root of this test's temporary tree ("data данные" below a temporary folder).
    QString Root() const { return FRoot; }
    QString DataFolder() const { return FRoot + QStringLiteral("/home"); }
    QString ConfigFolder() const { return FRoot + QStringLiteral("/config"); }

private:
    QTemporaryDir FTemp;
    QString FRoot;
    QByteArray FOldHome;
    QByteArray FOldConfig;
    bool FHadHome = false;
    bool FHadConfig = false;
};

// A fixture that gives every test its TestEnv.
class FreshEnvTest : public ::testing::Test
{
protected:
    TestEnv Env;
};
