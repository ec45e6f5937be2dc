#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

void WriteFile(const QString& Path, const QByteArray& Data)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile file(Path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << Path.toStdString();
    ASSERT_EQ(file.write(Data), Data.size()) << Path.toStdString();
}

QByteArray ReadFile(const QString& Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

FakeHome::FakeHome(const QString& Folder) : FOld(qgetenv("HOME"))
{
    QDir().mkpath(Folder);
    qputenv("HOME", QFile::encodeName(Folder));
}

FakeHome::~FakeHome()
{
    qputenv("HOME", FOld);
}
