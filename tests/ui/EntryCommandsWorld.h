#pragma once

// What the tests of the entry browser's commands and of the HTML export stand on: a fresh database
// with its gateway, the storage and main data modules, the main window with its layout (stand-in side
// browsers that list the category or bookmark set they are given), stored entries with files, and the
// strict user-interface fake.

#include "EngineVL.h"
#include "FakeCoreUiServices.h"
#include "LorvaneProgram.h"
#include "TestMainModule.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainVL.h"
#include "fEntryBrowser.h"
#include "fMain.h"
#include "uMainLayout.h"

#include "TestDatabase.h"
#include "TestEnv.h"
#include "TestFiles.h"
#include "TestPrinters.h"

#include "dataset/ClientDataSet.h"
#include "db/SqlDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A side browser that lists the category or bookmark set it is given and keeps it as its current one.
class TStandInSideBrowser final : public ISideBrowserForm
{
public:
    TStandInSideBrowser(QWidget* Parent, TGenericBrowser& Host, int Kind)
        : FHost(Host), FWidget(new QLabel(Parent)), FKind(Kind)
    {
    }
    QWidget* Widget() override { return FWidget; }
    int CurrentCode() const override { return FCode; }
    void SelectCode(int Code) override
    {
        FCode = Code;
        if (Code == -1)
            return;
        FKind == sbCategories ? FHost.BrowseCategory(Code) : FHost.BrowseBookmarkSet(Code);
    }

private:
    TGenericBrowser& FHost;
    QLabel* FWidget;
    int FKind;
    int FCode = -1;
};

class EntryCommandsWorld : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        Main.Make(Gateway, TLorvaneProgram::MainModuleHooks());
        ASSERT_TRUE(Main->IsInitialized());
        Main->FNotifyEntryChanges = true;
        Main->FEditMultipleEntries = true; // editors embedded in their host window stay open
        Main->SearchOptions().FSearchAllCategories = true;
        TMainWindowParts parts;
        parts.CreateLayout = [this](TfrmLorvaneMain& Owner) -> std::unique_ptr<IMainWindowLayout> {
            TMainLayoutParts layoutParts;
            for (int kind : {int(sbCategories), int(sbBookmarkSets)})
                layoutParts.SideBrowsers[kind] = [kind](QWidget* Parent, TGenericBrowser& Host) {
                    return std::make_unique<TStandInSideBrowser>(Parent, Host, kind);
                };
            return std::make_unique<TMainLayoutManager>(Owner, *Main, std::move(layoutParts));
        };
        Window = std::make_unique<TfrmLorvaneMain>(*Main, std::move(parts));
        Window->resize(900, 600);
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        Ui.ClearMessages();
    }
    void TearDown() override
    {
        Window.reset();
        Main.reset();
    }

    TMainLayoutManager& Layout() const { return static_cast<TMainLayoutManager&>(*Window->LayoutManager); }
    TfrmEntryBrowser& Browser() const { return *Layout().EntryBrowser(); }

    void Exec(const QString& Sql) { Gateway.GetConnection().Execute(Sql); }
    int Count(const QString& Sql)
    {
        SqlStatement count(Gateway.GetConnection(), Sql);
        return count.Step() ? count.Value(0).toInt() : -1;
    }

    // Stores a new entry in category 1 holding Files (all selected), protected by Password when one is
    // given; answers its code. Nothing stays in its folder and no message is kept.
    int StoreNew(const QString& Title, const QMap<QString, QByteArray>& Files, const QString& Password = {},
                 const QString& Comments = {})
    {
        std::unique_ptr<TEntryData> entry = Main->EntryManager()->CreateEntry(false);
        entry->SetTitle(Title);
        entry->SetComments(Comments);
        entry->SetCategory(1);
        for (auto it = Files.cbegin(); it != Files.cend(); ++it)
            WriteFile(entry->GetFolder() + it.key(), it.value());
        entry->FolderFiles().ScanFolder(entry->GetFolder());
        entry->FolderFiles().SelectAll();
        if (!Password.isEmpty()) {
            entry->SetPasswordProtected(true);
            entry->SetPassword(Password);
        }
        EXPECT_TRUE(entry->Save());
        entry->EmptyWorkingFolder();
        Ui.ClearMessages();
        return entry->Code();
    }

    // Entries From .. To titled "Entry <code>", in category 1, without files.
    void AddEntries(int From, int To)
    {
        Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                            "INSERT INTO Entries (Code, GUID, Title, Category, DateCreated, DateModified) "
                            "SELECT i, 'G', 'Entry ' || i, 1, '2024-03-01 10:00:00', '2024-03-01 10:00:00' "
                            "FROM n")
                 .arg(From)
                 .arg(To));
    }

    // Every entry in creation order.
    TfrmEntryBrowser& Listed()
    {
        TfrmEntryBrowser& browser = Browser();
        browser.acEN_SortByXXXExecute(1);
        browser.edSearch->clear();
        browser.btnSearchClick();
        return browser;
    }

    // The balloons shown, in order.
    QStringList Balloons() const
    {
        QStringList texts;
        for (const FakeUiServices::Shown& shown : Ui.Messages())
            if (shown.What == FakeUiServices::Shown::Balloon)
                texts.append(shown.Text);
        return texts;
    }

    FakeCoreUiServices Ui;
    const QString FileName = TestDatabase::MakeFresh();
    TdmConnection Gateway{nullptr, FileName};
    TdmDB DB{Gateway};
    TdmDBScope DBGlobal{&DB};
    TestMainModule Main;
    std::unique_ptr<TfrmLorvaneMain> Window;
};
