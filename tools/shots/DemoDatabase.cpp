/*
 * Creates the database file with fixed sample rows. MakeDemoDatabase hands AddDemoRows to the
 * creator as the step that fills the new database; it inserts the two tables below, adds details
 * to one entry and moves the code counters on. Codes and dates are constants and the identifiers
 * are derived from constants, so other picture code can name a row by number, such as category
 * 1005.
 */
#include "DemoDatabase.h"

#include "DatabaseCreator.h"
#include "db/SqlDatabase.h"
#include "system/AppPaths.h"
#include "system/ConfigKeys.h"

#include <QUuid>

namespace {
// Parent holds the Code of another row, or 0 for a category at the top level.
struct TDemoCategory
{
    int Code;
    const char* Name;
    const char* Description;
    int Parent;
};

// Category holds the Code of a category. Created is bound as text to both date columns, so a demo
// entry looks unmodified since it was made.
struct TDemoEntry
{
    int Code;
    const char* Title;
    const char* Keywords;
    int Category;
    const char* Created;
    const char* Source;
    const char* Comments;
};

// A parent stands before its children: Italy (1005) follows Travel (1004). The codes run from 1001
// without a gap, which the counter set in AddDemoRows relies on.
const TDemoCategory Categories[] = {
    {1001, "Projects", "Work in progress", 0}, {1002, "Lorvane", "The knowledge base itself", 1001},
    {1003, "Recipes", "Tried and liked", 0},   {1004, "Travel", "Plans, tickets and maps", 0},
    {1005, "Italy", "Spring trip", 1004},
};

// These codes also run from 1001 without a gap. They are numbered apart from the categories, so
// entry 1005 and category 1005 are unrelated rows.
const TDemoEntry Entries[] = {
    {1001, "Welcome to Lorvane", "welcome; start", 1, "2024-03-01 09:00:00", "Lorvane", "Drop files here."},
    {1002, "Release checklist", "release; build; test", 1002, "2024-03-02 14:30:00", "Notes", ""},
    {1003, "Meeting notes, 3 March", "meeting; plans", 1001, "2024-03-03 10:00:00", "Meeting", "Next steps."},
    {1004, "Risotto alla milanese", "rice; saffron", 1003, "2024-03-04 19:15:00", "Cookbook", ""},
    {1005, "Train times Milan - Venice", "train; timetable", 1005, "2024-03-05 08:45:00", "Web", ""},
    {1006, "Hotels in Venice", "hotel; booking", 1005, "2024-03-05 21:10:00", "Web", "Two to compare."},
};

// A fixed identifier per row, so every run makes the same database.
QString DemoGuid(const char* Table, int Code)
{
    static const QUuid demo(QStringLiteral("6d1f0c3e-2b7a-4e55-9a61-4c0b8f1e2d37"));
    // A version 5 identifier is a hash of the namespace and a name. The table is part of the name,
    // so Categories/1001 and Entries/1001 get different identifiers.
    return QUuid::createUuidV5(demo, QStringLiteral("%1/%2").arg(QLatin1String(Table)).arg(Code))
        .toString(QUuid::WithoutBraces)
        .toUpper();
}

void AddDemoRows(SqlDatabase& Db)
{
    SqlStatement category(Db, QStringLiteral("INSERT INTO Categories (Code, GUID, Name, Description, Parent)"
                                             " VALUES (?, ?, ?, ?, ?)"));
    for (const TDemoCategory& c : Categories) {
        // One statement serves all rows; every parameter is bound again in each round, so nothing
        // of the previous row is left over.
        category.Bind(1, c.Code)
            .Bind(2, DemoGuid("Categories", c.Code))
            .Bind(3, QString::fromUtf8(c.Name))
            .Bind(4, QString::fromUtf8(c.Description))
            .Bind(5, c.Parent);
        category.Exec();
    }
    SqlStatement entry(Db, QStringLiteral("INSERT INTO Entries (Code, GUID, DateCreated, DateModified, Title,"
                                          " Keywords, Category, Source, Comments)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const TDemoEntry& e : Entries) {
        const QString created = QString::fromUtf8(e.Created);
        entry.Bind(1, e.Code)
            .Bind(2, DemoGuid("Entries", e.Code))
            .Bind(3, created)
            .Bind(4, created)
            .Bind(5, QString::fromUtf8(e.Title))
            .Bind(6, QString::fromUtf8(e.Keywords))
            .Bind(7, e.Category)
            .Bind(8, QString::fromUtf8(e.Source))
            .Bind(9, QString::fromUtf8(e.Comments));
        entry.Exec();
    }
    // The train times are protected and list two stored files (the rows only: no archive is needed to
    // show them).
    Db.Execute(QStringLiteral("UPDATE Entries SET PasswordProtected = 1 WHERE Code = 1005"));
    Db.Execute(QStringLiteral("INSERT INTO EntryFiles (Code, Entry, Type, Name) VALUES "
                              "(1001, 1005, 1, 'Timetable.pdf'), (1002, 1005, 1, 'Tickets.html')"));
    // The counters hand out codes after the demo's own.
    SqlStatement counter(Db, QStringLiteral("UPDATE s_TableIDs SET LastId = ? WHERE Tablename = ?"));
    // The last code in use is 1000 plus the number of rows: five categories give 1005, six entries
    // give 1006. A gap in the codes would break this sum.
    counter.Bind(1, static_cast<int>(std::size(Categories)) + 1000).Bind(2, QStringLiteral("Categories"));
    counter.Exec();
    counter.Bind(1, static_cast<int>(std::size(Entries)) + 1000).Bind(2, QStringLiteral("Entries"));
    counter.Exec();
    // Written by hand to match the two file rows above; a third row with code 1003 needs 1003
    // here.
    counter.Bind(1, 1002).Bind(2, QStringLiteral("EntryFiles"));
    counter.Exec();
}
} // namespace

QString MakeDemoDatabase()
{
    const QString fileName = AppPaths::DatabaseFileName();
    DatabaseCreator::CreateDatabase(fileName, {}, AddDemoRows);
    // Set after CreateDatabase has returned, so a creation that throws does not leave the flag
    // claiming a database.
    ConfigKeys::SetDatabaseInitialized(true);
    return fileName;
}
