// The settings upload at the end of a run: 300 new key rows sent through the gateway in its one
// transaction, beside the anchor, the floor of any upload: the same rows written in one transaction
// with one prepared statement, on the same connection to a real database file, in paired rounds.
#include "BenchFigures.h"
#include "BenchPairs.h"
#include "DatabaseCreator.h"
#include "dConnectionVL.h"

#include "dataset/ClientDataSet.h"
#include "db/SqlDatabase.h"
#include "system/AppPaths.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {
// Builds one packet of pending inserts while the fixture is set up, then has each round write
// those 300 rows by two routes: direct SQL as the floor, and the gateway's ApplySettingRows. Both
// routes use the gateway's own connection and the same keys and values, so they differ only in the
// work done around the inserts. The table is emptied by the same step for both, because they
// insert identical keys. main prints the resulting counters.
constexpr int RowCount = 300;

struct Fixture
{
    Fixture()
    {
        // Must come before DatabaseFileName() is asked, so that the database is created inside the
        // temporary folder.
        qputenv("LORVANE_HOME", Home.path().toUtf8());
        DatabaseCreator::CreateDatabase(AppPaths::DatabaseFileName());
        Gateway = std::make_unique<TdmConnection>();
        // The fetched packet gives the data set its columns; the rows appended below are its only
        // changes.
        TClientDataSet rows;
        rows.SetData(Gateway->FetchSettingRows(QStringLiteral("DEFAULT"), QStringLiteral("MYPC"))
                         .value(0)
                         .value<TDataPacket>());
        for (int i = 0; i < RowCount; ++i) {
            rows.Append();
            rows.FieldByName(u"_User")->SetAsString(QStringLiteral("DEFAULT"));
            rows.FieldByName(u"Computer")->SetAsString(QStringLiteral("MYPC"));
            // For i = 7 the key is LORVANE\Forms\TfrmForm7\, so no two rows share one.
            rows.FieldByName(u"_Key")->SetAsString(QStringLiteral("LORVANE\\Forms\\TfrmForm%1\\").arg(i));
            rows.FieldByName(u"_Values")->SetAsString(QStringLiteral("Left=10\r\nTop=20\r\nWidth=640\r\n"));
            rows.Post();
        }
        // Taken once here, which keeps building the rows out of the rounds.
        Delta = rows.Delta();
    }

    void Clear() { Gateway->GetConnection().Execute(QStringLiteral("DELETE FROM Settings")); }

    // Declared before Gateway and so destroyed after it: the folder goes only once the gateway is
    // gone.
    QTemporaryDir Home;
    std::unique_ptr<TdmConnection> Gateway;
    TDataPacket Delta;
};
Fixture* TheFixture = nullptr;

void BM_Upload(benchmark::State& State)
{
    Fixture& f = *TheFixture;
    SqlDatabase& db = f.Gateway->GetConnection();
    const auto clear = [&f] { f.Clear(); };
    BenchPairs::RunRounds(
        State,
        {{"floor",
          [&] {
              SqlTransaction transaction(db);
              SqlStatement insert(db, QStringLiteral("INSERT INTO Settings (_User, Computer, _Key, _Values) "
                                                     "VALUES (?1, ?2, ?3, ?4)"));
              for (int i = 0; i < RowCount; ++i) {
                  insert.Bind(1, QStringLiteral("DEFAULT"))
                      .Bind(2, QStringLiteral("MYPC"))
                      .Bind(3, QStringLiteral("LORVANE\\Forms\\TfrmForm%1\\").arg(i))
                      .Bind(4, QStringLiteral("Left=10\r\nTop=20\r\nWidth=640\r\n"));
                  insert.Exec();
                  // The statement is prepared once, so it has to be reset before the next row can
                  // be bound.
                  insert.Reset(true);
              }
              transaction.Commit();
          },
          clear},
         {"upload", [&] { f.Gateway->ApplySettingRows(f.Delta); }, clear}});
}
BENCHMARK(BM_Upload)->Unit(benchmark::kMillisecond)->Iterations(4 * BenchPairs::MinRounds);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TheFixture, [](TFigureReporter& reporter) {
        const auto counter = [&](const char* name) {
            // The 20 is the iteration count registered above, 4 * BenchPairs::MinRounds; the two
            // have to change together.
            return reporter.Counters[std::string("BM_Upload/iterations:20/") + name];
        };
        std::printf("anchor settings_upload_floor_ms = %.2f ms\n", counter("floor_ms"));
        std::printf("figure settings_upload_300_ms = %.2f ms\n", counter("upload_ms"));
        std::printf("figure settings_upload_ratio = %.2f x\n", counter("upload_ratio"));
    });
}
