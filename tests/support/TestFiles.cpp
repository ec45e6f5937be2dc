#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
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

QMap<QString, QByteArray> FolderTree(const QString& Folder)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(Folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(Folder).relativeFilePath(path);
        if (it.fileInfo().isSymLink())
            tree[relative] = "<link>";
        else
            tree[relative] = it.fileInfo().isDir() ? QByteArray("<folder>") : ReadFile(path);
    }
    return tree;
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
