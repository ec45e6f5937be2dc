// The settings upload at the end of a run: 300 new key rows sent through the gateway in its one
// transaction, beside the anchor, the same rows applied one by one without a transaction around them
// (one commit, and so one disk sync, per row), on a real database file.
#include "BenchFigures.h"
#include "DatabaseCreator.h"
#include "dConnectionVL.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataSetProvider.h"
#include "db/SqlDatabase.h"
#include "system/AppPaths.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {
constexpr int RowCount = 300;

struct Fixture
{
    Fixture()
    {
        qputenv("LORVANE_HOME", Home.path().toUtf8());
        DatabaseCreator::CreateDatabase(AppPaths::DatabaseFileName());
        Gateway = std::make_unique<TdmConnection>();
        TClientDataSet rows;
        rows.SetData(Gateway->FetchSettingRows(QStringLiteral("DEFAULT"), QStringLiteral("MYPC"))
                         .value(0)
                         .value<TDataPacket>());
        for (int i = 0; i < RowCount; ++i) {
            rows.Append();
            rows.FieldByName(u"_User")->SetAsString(QStringLiteral("DEFAULT"));
            rows.FieldByName(u"Computer")->SetAsString(QStringLiteral("MYPC"));
            rows.FieldByName(u"_Key")->SetAsString(QStringLiteral("LORVANE\\Forms\\TfrmForm%1\\").arg(i));
            rows.FieldByName(u"_Values")->SetAsString(QStringLiteral("Left=10\r\nTop=20\r\nWidth=640\r\n"));
            rows.Post();
        }
        Delta = rows.Delta();
    }

    void Clear() { Gateway->GetConnection().Execute(QStringLiteral("DELETE FROM Settings")); }

    QTemporaryDir Home;
    std::unique_ptr<TdmConnection> Gateway;
    TDataPacket Delta;
};
Fixture* TheFixture = nullptr;

void BM_UploadInOneTransaction(benchmark::State& State)
{
    for (auto _ : State) {
        TheFixture->Gateway->ApplySettingRows(TheFixture->Delta);
        State.PauseTiming();
        TheFixture->Clear();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_UploadInOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_UploadOneCommitPerRow(benchmark::State& State)
{
    for (auto _ : State) {
        TDataSetProvider(TheFixture->Gateway->GetConnection(), QStringLiteral("Settings"))
            .ApplyUpdates(TheFixture->Delta);
        State.PauseTiming();
        TheFixture->Clear();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_UploadOneCommitPerRow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TheFixture, [](TFigureReporter& reporter) {
        std::printf("anchor settings_upload_one_commit_per_row_ms = %.2f ms\n",
                    reporter.Ms["BM_UploadOneCommitPerRow/iterations:3"]);
        std::printf("figure settings_upload_300_ms = %.2f ms\n",
                    reporter.Ms["BM_UploadInOneTransaction/iterations:20"]);
    });
}
