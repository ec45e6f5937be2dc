#include "db/SchemaUpgrade.h"

#include "db/SqlDatabase.h"

#include <QScopeGuard>

#include <sqlite3.h>

namespace SchemaUpgrade {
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
