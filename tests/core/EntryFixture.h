#pragma once

#include "EngineVL.h"
#include "FakeCoreUiServices.h"
#include "GatewayFixture.h"
#include "TestMainModule.h"
#include "dDB.h"
#include "dMainVL.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

// A form observing an entry: counts what it is told and may act on it.
class EntryForm final : public QObject, public IEntryObserver
{
    Q_OBJECT
    Q_INTERFACES(IEntryObserver)

public:
    void EntryChanged(TEntryData* Entry) override
    {
        ++Told;
        if (OnChanged)
            OnChanged(*Entry);
    }
    int Told = 0;
    std::function<void(TEntryData&)> OnChanged;
};

// A fresh database with its gateway, the main data module (its working folders below the test's
// LORVANE_HOME), the storage module and the strict user-interface fake.
class EntryTest : public GatewayTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new entry as the entry manager makes one: the empty packets, a new code, a title, a creation
    // date, a GUID and its working folder.
    std::unique_ptr<TEntryData> NewEntry(bool WatchFolder = false);
    // Writes Files (relative path -> contents; a path ending in "/" makes a folder) into the entry's
    // working folder, then scans it with every item selected.
    static void Fill(TEntryData& Entry, const QMap<QString, QByteArray>& Files);
    // Stores a new entry titled Title holding Files (all selected), protected by Password when one is
    // given; answers its code. Nothing stays in its folder and no message is kept.
    int StoreNew(const QMap<QString, QByteArray>& Files, const QString& Password = {},
                 const QString& Title = QStringLiteral("Stored"));
    // A stored entry extracted into a new TEntryData (all files).
    std::unique_ptr<TEntryData> Load(int Code);
    // An entry row written as another program would, with the file Archive as its archive.
    void AddEntryWithArchive(int Code, const QString& Archive, bool Protected,
                             const QStringList& FileNames = {});

    FakeCoreUiServices Ui;
    TdmDB DB{Gateway};
    TdmDBScope DBGlobal{&DB};
    TestMainModule Main;
};
