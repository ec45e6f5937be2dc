/*
 * Builds a temporary tree, points two environment variables into it and puts the old values back
 * at the end. The variables belong to the whole process, so objects whose lives overlap must end
 * in reverse order.
 */
#include "TestEnv.h"

#include <QDir>
#include <QFile>

#include <filesystem>
#include <system_error>

TestEnv::TestEnv()
{
    FRoot = FTemp.path() + QStringLiteral("/data данные");
    QDir().mkpath(FRoot + QStringLiteral("/home"));
    QDir().mkpath(FRoot + QStringLiteral("/config"));
    // Kept beside the value, so that an empty variable comes back empty and an absent one is
    // removed.
    FHadHome = qEnvironmentVariableIsSet("LORVANE_HOME");
    FHadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    FOldHome = qgetenv("LORVANE_HOME");
    FOldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("LORVANE_HOME", DataFolder().toUtf8());
    qputenv("XDG_CONFIG_HOME", ConfigFolder().toUtf8());
}

TestEnv::~TestEnv()
{
    // By the names' bytes first: names that are not UTF-8 are out of QTemporaryDir's reach.
    std::error_code ignored;
    std::filesystem::remove_all(QFile::encodeName(FTemp.path()).toStdString(), ignored);
    if (FHadHome)
        qputenv("LORVANE_HOME", FOldHome);
    else
        qunsetenv("LORVANE_HOME");
    if (FHadConfig)
        qputenv("XDG_CONFIG_HOME", FOldConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
}
