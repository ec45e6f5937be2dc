#pragma once

#include "GlobalScope.h"

#include <QList>
#include <QString>

class TClientDataSet;
class TdmConnection;
class TEntryData;
class TEntryFiles;

// Stores an entry into and extracts it from the database: the archive of its files in the Items
// column of its row, with its rows, through the gateway it is given. One instance lives from start-up to
// exit: made by the composition root after the gateway and handed to the main data module, through which
// the entry engine reaches it (TdmMain::Storage).
class TdmDB final
{
public:
    explicit TdmDB(TdmConnection& Connection); // Connection must outlive the module
    ~TdmDB();
    TdmDB(const TdmDB&) = delete;
    TdmDB& operator=(const TdmDB&) = delete;

    // Under the busy cursor. Without a selected file: the warning SMustStoreAtLeastOneFile and false.
    // When the entry's files, their selection or its password changed, the selected files are
    // compressed (an error: its warning and false), the archive is checked against what one entry can
    // hold (an error: its warning and false) and stored with the rows in one transaction; the built
    // archive is deleted (a failure: a warning, and the store still succeeds); the stored files then
    // leave the working folder when the entry says so. Otherwise only the rows are applied and the
    // stored archive stays. A database error reaches the caller; the entry then stays modified.
    bool StoreEntry(TEntryData& Entry);

    // Under the busy cursor: loads the entry's rows and writes its archive out (LoadEntryPackets); asks
    // the password of a protected entry (Cancel: EAbort) and empties its own working folder, so that
    // nothing left there can pass for this extraction; extracts everything (FileName empty and no
    // Files), the named file or folder (Kind), or the selected items of Files. A wrong password raises
    // Exception with SEntryCouldNotBeExtracted, as does an extraction that wrote nothing; any other
    // failure shows SErrorExtractingFiles and raises EAbort, so that no operation goes on with files
    // missing. Then the archive written out is deleted (a failure: a warning), the entry's lists are
    // refreshed and the entry is not modified.
    void ExtractEntry(TEntryData& Entry, const QString& FileName = {}, TEntryFiles* Files = nullptr,
                      quint8 Kind = 1);

    // The entry's packets from the gateway, loaded into the entry (which writes its archive out).
    void LoadEntryPackets(TEntryData& Entry);
    // The entry's change logs and its new archive (when LoadItemsFromZip named one) applied in one
    // transaction; errors are not caught.
    void ApplyEntry(TEntryData& Entry);
    // True when a record set holds a change log with a change or is being edited with changes.
    static bool HasPendingChanges(const QList<TClientDataSet*>& DataSets);

private:
    TdmConnection& FConnection;
};

// The storage module while it exists: set and cleared by a TdmDBScope where the module is made (the
// program's start-up, a test's world). The core does not read it.
extern TdmDB* dmDB;
using TdmDBScope = TGlobalScope<dmDB>;
