#pragma once

// What the tests of the file grids and the shared popup menus stand on: a fresh database with its
// gateway, the main data module over it, the shared menus, the strict user-interface fake, real
// folders of files, and a recorder of the files opened.

#include "EngineVL.h"
#include "FakeCoreUiServices.h"
#include "TestMainModule.h"
#include "dConnectionVL.h"
#include "dMainMenus.h"
#include "dMainVL.h"

#include "TestDatabase.h"
#include "TestEnv.h"
#include "TestFiles.h"

#include <QDesktopServices>
#include <QDir>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// Takes the files handed to the desktop to be opened, while it lives.
class FileOpenRecorder final : public QObject
{
    Q_OBJECT

public:
    FileOpenRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~FileOpenRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QList<QUrl> Opened;

public slots:
    void Open(const QUrl& Url) { Opened.append(Url); }
};

class FileListWorld : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        Main.Make(Gateway);
        ASSERT_TRUE(Main->IsInitialized());
        Menus = std::make_unique<TdmMainMenus>(*Main);
        MenusGlobal.emplace(Menus.get());
    }
    void TearDown() override
    {
        MenusGlobal.reset();
        Menus.reset();
        Main.reset();
    }

    // A folder below the test's tree holding Names (name -> size in bytes), with a trailing "/".
    QString MakeFolder(const QList<QPair<QString, int>>& Names,
                       const QString& Under = QStringLiteral("files"))
    {
        const QString folder = Env.Root() + QLatin1Char('/') + Under + QLatin1Char('/');
        QDir().mkpath(folder);
        for (const auto& [name, size] : Names)
            WriteFile(folder + name, QByteArray(size, 'x'));
        return folder;
    }

    // The names of the selected items, in list order.
    static QStringList SelectedNames(const TGenericFiles& Files)
    {
        QStringList names;
        for (int i = 0; i < Files.Count(); ++i)
            if (Files.IsSelected(i))
                names.append(Files.GetItem(i)->FName);
        return names;
    }

    FakeCoreUiServices Ui;
    const QString FileName = TestDatabase::MakeFresh();
    TdmConnection Gateway{nullptr, FileName};
    TestMainModule Main;
    std::unique_ptr<TdmMainMenus> Menus;
    std::optional<TdmMainMenusScope> MenusGlobal;
};
