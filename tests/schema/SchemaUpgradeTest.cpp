// The numbered upgrade steps: all or nothing, ending with the version, on small databases of each
// version.
#include "SchemaUpgrade.h"

#include "TestEnv.h"

#include "db/SqlDatabase.h"

#include <QFile>

namespace {
class SchemaUpgradeTest : public FreshEnvTest
{
protected:
    QString FileName() const { return Env.Root() + QStringLiteral("/test.db"); }
};

TEST_F(SchemaUpgradeTest, SchemaUpgradesRunAllOrNothingAndEndWithTheVersion)
{
    using Step = SchemaUpgrade::Step;
    // The second step needs the table made by the first, so running it alone must fail; from
    // version 1 both run and the version becomes 1 + 2 = 3.
    const Step good[] = {{"CREATE TABLE a (x)"}, {"INSERT INTO a VALUES (1); CREATE TABLE b (y)"}};
    const Step failing[] = {{"CREATE TABLE a (x)"}, {"INSERT INTO missing VALUES (1)"}};
    // The table parent stays empty, so 7 refers to no row: the statement itself is well formed and
    // only the foreign key is broken.
    const Step dangling[] = {{"CREATE TABLE a (x)"}, {"INSERT INTO child VALUES (7)"}};
    struct Case
    {
        const char* name;
        std::span<const Step> steps;
        int from;
        bool raises;
        int version;      // afterwards
        const char* kept; // the tables there afterwards
    } cases[] = {
        {"from version 1", good, 1, false, 3, "a,b,child,parent"},
        {"from version 2", {good + 1, 1}, 2, false, 2, "child,parent"}, // one step: version 2 is the latest
        {"the last step only", good, 2, true, 2, "child,parent"},       // no table a to insert into
        {"a failing step", failing, 1, true, 1, "child,parent"},
        {"a broken reference", dangling, 1, true, 1, "child,parent"},
        {"a newer database", good, 9, false, 9, "child,parent"},
        {"not ours", good, 0, false, 0, "child,parent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty file; tables left by the case before would make CREATE TABLE
        // parent fail.
        QFile::remove(FileName());
        SqlDatabase db;
        db.Open(FileName(), SqlDatabase::OpenMode::Create);
        db.Execute(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY);"
                                  "CREATE TABLE child (p INTEGER REFERENCES parent (id));"
                                  "PRAGMA user_version = %1")
                       .arg(c.from));
        if (c.raises)
            EXPECT_THROW(SchemaUpgrade::Upgrade(db, c.steps), EDatabaseError);
        else
            EXPECT_NO_THROW(SchemaUpgrade::Upgrade(db, c.steps));
        EXPECT_FALSE(db.InTransaction());
        EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA user_version")).toInt(), c.version);
        // The inner ORDER BY puts the names in a fixed order. After a failing second step, table a
        // must be gone too, although its own step succeeded.
        EXPECT_EQ(
            db.QueryValue(QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_schema "
                                         "WHERE type = 'table' ORDER BY name)"))
                .toString(),
            QString::fromLatin1(c.kept));
        // Enforcement must be on after a failure as well as after a success.
        EXPECT_EQ(db.QueryValue(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    }
    // Each step raises the version by one, so a new step must come with a higher LatestVersion.
    EXPECT_EQ(SchemaUpgrade::LatestVersion,
              SchemaUpgrade::FirstVersion + int(std::size(SchemaUpgrade::Steps)));
}
} // namespace
