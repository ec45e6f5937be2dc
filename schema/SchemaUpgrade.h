#pragma once

#include <iterator>
#include <span>

class SqlDatabase;

// The steps that bring a Lorvane database of an older schema up to this program's: step n takes the
// schema from version n to n + 1. A new step is one line at the end of Steps; the schema version
// (LatestVersion, stamped by the creation routine and checked at connect) follows from it.
namespace SchemaUpgrade {
struct Step
{
    const char* Sql; // statements without parameters, run as one script
};

// The longer steps, spelled in SchemaUpgrade.cpp.
extern const char AddSearchIndex[];
extern const char AddCategoryEntryCounts[];

inline constexpr Step Steps[] = {
    {"REINDEX LV_CI_AI"}, // 1 -> 2: the text fold changed; indexes over LV_CI_AI texts are built anew
    // 2 -> 3: entry archives move out of the entries' rows into a table of their own.
    {"CREATE TABLE IF NOT EXISTS EntryItems ("
     " Entry INTEGER NOT NULL CONSTRAINT PK_EntryItems PRIMARY KEY"
     " CONSTRAINT FK_EntryItems_Entries REFERENCES Entries (Code) ON DELETE CASCADE,"
     " Items BLOB NOT NULL);"
     "INSERT OR REPLACE INTO EntryItems (Entry, Items) SELECT Code, Items FROM Entries WHERE Items IS NOT "
     "NULL;"
     "UPDATE Entries SET Items = NULL WHERE Items IS NOT NULL;"},
    {AddSearchIndex},         // 3 -> 4: the search index over the searched texts and file names, filled
    {AddCategoryEntryCounts}, // 4 -> 5: the number of entries of each category, kept by triggers
};

// The steps whose schema objects the creation routine makes after its script, as the upgrade makes
// them, so new and upgraded files agree: each later step that adds objects rather than changing rows.
inline constexpr const char* CreationSteps[] = {AddSearchIndex, AddCategoryEntryCounts};

inline constexpr int FirstVersion = 1;
inline constexpr int LatestVersion = FirstVersion + int(std::size(Steps));

// Runs the steps the open database lacks, in one BEGIN IMMEDIATE transaction that ends with the version
// bump, so a failing step leaves the database as it was (the error passes on). Foreign keys are off
// while the steps run (a step may rebuild a table) and must hold when they end. A database of the latest
// version, or of a version outside FirstVersion .. latest, is left alone: the caller's check refuses it.
void Upgrade(SqlDatabase& db);
// The same with other steps (steps[0] takes FirstVersion to FirstVersion + 1).
void Upgrade(SqlDatabase& db, std::span<const Step> steps);
} // namespace SchemaUpgrade
