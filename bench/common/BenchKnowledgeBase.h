#pragma once

#include "dataset/DataPacket.h"

#include <QList>
#include <QString>
#include <QStringList>

// A knowledge base of realistic size and texts for the benchmarks: a real Lorvane database made by the
// wizard's creation routine, filled with entries whose titles, keywords, comments and sources mix
// plain English with accented French, German, Spanish, Polish, Czech, Scandinavian and other words,
// about three entry files per entry (files, folders and web links with such names) and a tree of
// categories. The same options give the same database on every run.
namespace BenchKnowledgeBase {
struct Options
{
    int Entries = 100000;
    int Categories = 3000;    // the seeded default category included
    int MaxFilesPerEntry = 5; // 1 .. Max, so (1 + Max) / 2 on average
    // The size of each entry's archive (in EntryItems): random bytes, as compressed files are; 0 stores
    // none.
    int ItemsBytes = 0;
    unsigned Seed = 20240601;
};

struct Made
{
    QString FileName;
    int Entries = 0;
    int EntryFiles = 0;
    int Categories = 0;
    // The titles of the entries in code order, with every letter replaced by its plain ASCII letter
    // (the case kept): the same titles as an ASCII-only knowledge base would hold them.
    QStringList AsciiTitles;
};

// Creates the database file (which must not exist) and fills it in one transaction.
Made Create(const QString& fileName, const Options& options = {});

// A text with every letter replaced by its plain ASCII letter, as Made::AsciiTitles holds the titles.
QString AsciiText(const QString& text);

// The knowledge base of these options kept between runs in the cache folder (LORVANE_BENCH_CACHE, or
// bench-data in the build folder): made once (in a temporary file moved into place when complete) and
// used again while the options and the schema version are the same. Its AsciiTitles stay empty.
// A benchmark that writes to it must leave its rows as they were.
Made Cached(const Options& options = {});

// Whether the benchmarks over 1 000 000 entries are asked for: LORVANE_BENCH_MILLION set and not 0.
bool MillionAsked();

// The two statements of a search without keys, as the search request builds them: every entry with the
// standard select list, and every entry file; and the types of the computed fields.
QString SearchEntriesSql();
QString SearchEntryFilesSql();
QList<TFieldDef> SearchFieldTypes();
// Every category with its number of entries, as the category tree is fetched.
QString CategoriesSql();
QList<TFieldDef> CategoryFieldTypes();
} // namespace BenchKnowledgeBase
