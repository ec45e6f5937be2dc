#include "SchemaUpgrade.h"

#include "db/SqlDatabase.h"

#include <QScopeGuard>

#include <sqlite3.h>

namespace SchemaUpgrade {
// Version 4's search index: the searched texts of the entries and the names of their files, folded as
// every comparison folds them (lv_fold keeps trailing blanks), in trigram indexes that keep no
// positions, only which column of which row holds a trigram. A search takes from them the rows that can
// match and checks each with its exact condition. The indexes hold no copy of the texts (their content
// is the view beside them); the triggers keep them in the transaction of every write, so a write from a
// connection without lv_fold fails like one without the collation. The step builds the index from the
// rows there are; the creation routine makes new files with it too.
// The index of the entry files by entry grows to hold every column, in the order a search result
// shows them: the files of the entries found are then read from it alone.
const char AddSearchIndex[] = R"(
DROP INDEX IX_EntryFiles_Entry;
CREATE INDEX IX_EntryFiles_Entry ON EntryFiles (Entry, Type, Name, Code, FileSize);
CREATE VIEW EntrySearchTexts AS
    SELECT Code, lv_fold(Title) AS Title, lv_fold(Keywords) AS Keywords, lv_fold(Comments) AS Comments,
           lv_fold(Source) AS Source
    FROM Entries;
CREATE VIRTUAL TABLE EntrySearchIndex USING fts5 (Title, Keywords, Comments, Source,
    content = 'EntrySearchTexts', content_rowid = 'Code', tokenize = 'trigram case_sensitive 1',
    detail = column, columnsize = 0);
CREATE TRIGGER TR_Entries_SearchIndex_Insert AFTER INSERT ON Entries BEGIN
    INSERT INTO EntrySearchIndex (rowid, Title, Keywords, Comments, Source)
    VALUES (new.Code, lv_fold(new.Title), lv_fold(new.Keywords), lv_fold(new.Comments), lv_fold(new.Source));
END;
CREATE TRIGGER TR_Entries_SearchIndex_Delete AFTER DELETE ON Entries BEGIN
    INSERT INTO EntrySearchIndex (EntrySearchIndex, rowid, Title, Keywords, Comments, Source)
    VALUES ('delete', old.Code, lv_fold(old.Title), lv_fold(old.Keywords), lv_fold(old.Comments),
            lv_fold(old.Source));
END;
CREATE TRIGGER TR_Entries_SearchIndex_Update AFTER UPDATE OF Code, Title, Keywords, Comments, Source
    ON Entries BEGIN
    INSERT INTO EntrySearchIndex (EntrySearchIndex, rowid, Title, Keywords, Comments, Source)
    VALUES ('delete', old.Code, lv_fold(old.Title), lv_fold(old.Keywords), lv_fold(old.Comments),
            lv_fold(old.Source));
    INSERT INTO EntrySearchIndex (rowid, Title, Keywords, Comments, Source)
    VALUES (new.Code, lv_fold(new.Title), lv_fold(new.Keywords), lv_fold(new.Comments), lv_fold(new.Source));
END;
CREATE VIEW EntryFileSearchNames AS SELECT Code, lv_fold(Name) AS Name FROM EntryFiles;
CREATE VIRTUAL TABLE EntryFileSearchIndex USING fts5 (Name,
    content = 'EntryFileSearchNames', content_rowid = 'Code', tokenize = 'trigram case_sensitive 1',
    detail = column, columnsize = 0);
CREATE TRIGGER TR_EntryFiles_SearchIndex_Insert AFTER INSERT ON EntryFiles BEGIN
    INSERT INTO EntryFileSearchIndex (rowid, Name) VALUES (new.Code, lv_fold(new.Name));
END;
CREATE TRIGGER TR_EntryFiles_SearchIndex_Delete AFTER DELETE ON EntryFiles BEGIN
    INSERT INTO EntryFileSearchIndex (EntryFileSearchIndex, rowid, Name)
    VALUES ('delete', old.Code, lv_fold(old.Name));
END;
CREATE TRIGGER TR_EntryFiles_SearchIndex_Update AFTER UPDATE OF Code, Name ON EntryFiles BEGIN
    INSERT INTO EntryFileSearchIndex (EntryFileSearchIndex, rowid, Name)
    VALUES ('delete', old.Code, lv_fold(old.Name));
    INSERT INTO EntryFileSearchIndex (rowid, Name) VALUES (new.Code, lv_fold(new.Name));
END;
INSERT INTO EntrySearchIndex (EntrySearchIndex) VALUES ('rebuild');
INSERT INTO EntryFileSearchIndex (EntryFileSearchIndex) VALUES ('rebuild');
)";

// Version 5's counts: the number of entries of each category, one row per category that has entries
// (a count that falls to 0 takes its row along), kept by the triggers in the transaction of every
// write to the entries (an insert, a delete, a move to another category), so reading the counts of
// the category tree costs the same whatever the number of entries. Built from the rows there are.
const char AddCategoryEntryCounts[] = R"(
CREATE TABLE CategoryEntryCounts (
    Category INTEGER NOT NULL CONSTRAINT PK_CategoryEntryCounts PRIMARY KEY,
    Entries INTEGER NOT NULL
);
CREATE TRIGGER TR_Entries_CategoryCount_Insert AFTER INSERT ON Entries WHEN new.Category IS NOT NULL
BEGIN
    INSERT INTO CategoryEntryCounts (Category, Entries) VALUES (new.Category, 1)
        ON CONFLICT (Category) DO UPDATE SET Entries = Entries + 1;
END;
CREATE TRIGGER TR_Entries_CategoryCount_Delete AFTER DELETE ON Entries WHEN old.Category IS NOT NULL
BEGIN
    UPDATE CategoryEntryCounts SET Entries = Entries - 1 WHERE Category = old.Category;
    DELETE FROM CategoryEntryCounts WHERE Category = old.Category AND Entries <= 0;
END;
CREATE TRIGGER TR_Entries_CategoryCount_Update AFTER UPDATE OF Category ON Entries
    WHEN old.Category IS NOT new.Category BEGIN
    UPDATE CategoryEntryCounts SET Entries = Entries - 1 WHERE Category = old.Category;
    DELETE FROM CategoryEntryCounts WHERE Category = old.Category AND Entries <= 0;
    INSERT INTO CategoryEntryCounts (Category, Entries) SELECT new.Category, 1 WHERE new.Category IS NOT NULL
        ON CONFLICT (Category) DO UPDATE SET Entries = Entries + 1;
END;
INSERT INTO CategoryEntryCounts (Category, Entries)
    SELECT Category, count(*) FROM Entries WHERE Category IS NOT NULL GROUP BY Category;
)";

namespace {
int Version(SqlDatabase& db)
{
    return db.QueryValue(QStringLiteral("PRAGMA user_version")).toInt();
}
} // namespace

void Upgrade(SqlDatabase& db)
{
    Upgrade(db, Steps);
}

void Upgrade(SqlDatabase& db, std::span<const Step> steps)
{
    const int latest = FirstVersion + int(steps.size());
    const int found = Version(db);
    if (found == latest || found < FirstVersion || found > latest)
        return;
    // PRAGMA foreign_keys does nothing inside a transaction: it is switched before and after.
    db.Execute(QStringLiteral("PRAGMA foreign_keys=OFF"));
    const auto keysOn = qScopeGuard([&db] {
        try {
            db.Execute(QStringLiteral("PRAGMA foreign_keys=ON"));
        } catch (const EDatabaseError&) {
            // The connection is failing already; its next statement reports it.
        }
    });
    SqlTransaction transaction(db);
    // Read again under the write lock: another program may have upgraded the file meanwhile.
    for (int version = Version(db); version >= FirstVersion && version < latest; ++version)
        db.Execute(QString::fromUtf8(steps[size_t(version - FirstVersion)].Sql));
    if (db.QueryValue(QStringLiteral("PRAGMA foreign_key_check")).isValid())
        throw EDatabaseError(
            QStringLiteral("The schema upgrade would leave rows that refer to missing rows."),
            SQLITE_CONSTRAINT_FOREIGNKEY);
    db.Execute(QStringLiteral("PRAGMA user_version = %1").arg(latest));
    transaction.Commit();
}
} // namespace SchemaUpgrade
