/*
 * Fills a database with random but repeatable categories, entries, archives and entry files, and
 * keeps it on disk for later runs. Cached looks for a file named after the options; if there is
 * none, Create builds one under a temporary name with texts drawn from a Maker, and Cached renames
 * it and reads the row counts back. Maker hands out one random sequence, so a draw added, dropped
 * or moved changes what follows it. The statement texts at the end go with their lists of field
 * types, whose names must match the column aliases.
 */
#include "BenchKnowledgeBase.h"

#include "DatabaseCreator.h"
#include "SchemaUpgrade.h"
#include "db/SqlDatabase.h"
#include "db/TextFold.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <random>

namespace BenchKnowledgeBase {
namespace {
// Words as people file them: English next to the accented words of their own languages.
const char16_t* const Plain[] = {
    u"report", u"meeting", u"budget",    u"project", u"notes",    u"invoice",  u"recipe",  u"travel",
    u"garden", u"summary", u"draft",     u"review",  u"letter",   u"contract", u"plan",    u"photos",
    u"data",   u"backup",  u"server",    u"network", u"manual",   u"guide",    u"minutes", u"quarterly",
    u"annual", u"tax",     u"insurance", u"school",  u"holiday",  u"house",    u"car",     u"family",
    u"health", u"music",   u"book",      u"article", u"research", u"thesis",   u"slides",  u"agenda",
    u"Berlin", u"Paris",   u"London",    u"Madrid",  u"Warsaw",   u"Prague",   u"Oslo",    u"Lisbon",
};
const char16_t* const Accented[] = {
    u"été",        u"café",      u"élève",       u"crème",     u"forêt",     u"hôpital", u"théâtre",
    u"naïve",      u"garçon",    u"façade",      u"rôle",      u"fenêtre",   u"œuvre",   u"cœur",
    u"Noël",       u"déjà",      u"château",     u"réseau",    u"école",     u"église",  u"français",
    u"Straße",     u"Größe",     u"Müller",      u"Bücher",    u"Übersicht", u"Prüfung", u"schön",
    u"für",        u"Mädchen",   u"Fußball",     u"Äpfel",     u"Öffnung",   u"Zürich",  u"Köln",
    u"München",    u"Gebäude",   u"año",         u"niño",      u"España",    u"corazón", u"canción",
    u"mañana",     u"señor",     u"información", u"México",    u"música",    u"pequeño", u"Łódź",
    u"Kraków",     u"Gdańsk",    u"źródło",      u"żółw",      u"święto",    u"książka", u"łąka",
    u"Dvořák",     u"čeština",   u"příliš",      u"žluťoučký", u"kůň",       u"Ærø",     u"Øresund",
    u"smørrebrød", u"Malmö",     u"Göteborg",    u"Århus",     u"blåbær",    u"fjäll",   u"Đakovo",
    u"São Paulo",  u"coração",   u"ação",        u"pão",       u"Reykjavík", u"Ísland",  u"İzmir",
    u"Čakovec",    u"Ljubljana", u"Škofja",
};
const char16_t* const Sources[] = {
    u"Le Monde",        u"Süddeutsche Zeitung", u"El País",
    u"Gazeta Wyborcza", u"Dagens Nyheter",      u"web",
    u"E-mail",          u"Clipboard",           u"Lidové noviny",
    u"Público",         u"The Times",           u"Frankfurter Allgemeine",
    u"notes",           u"Politiken",           u"Aftenposten",
};
const char16_t* const Extensions[] = {u".pdf", u".docx", u".txt", u".html",
                                      u".jpg", u".xlsx", u".odt", u".png"};

QString Text(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Every letter as its plain ASCII letter, the case kept ("Straße" -> "Strasse", "Łódź" -> "Lodz").
QString Ascii(const QString& text)
{
    QString out;
    for (QChar ch : text) {
        if (ch.unicode() < 0x80) {
            out.append(ch);
            continue;
        }
        // One character may fold to several, as ß does to ss; only the first is raised again for a
        // capital.
        QString folded = TextFold::Fold(QStringView(&ch, 1));
        if (ch.isUpper() && !folded.isEmpty())
            folded[0] = folded[0].toUpper();
        // What is still not ASCII after the fold is dropped, so the result holds ASCII alone.
        for (QChar f : std::as_const(folded))
            if (f.unicode() < 0x80)
                out.append(f);
    }
    return out;
}

// Each call draws a new text, so a caller that needs one twice must keep it, as Create does with
// the title.
class Maker
{
public:
    explicit Maker(unsigned seed) : FRandom(seed) {}

    // Gives 0 to n - 1; n must be above 0. The standard fixes the output of mt19937, and the
    // modulo keeps the numbers equal with any standard library, which a standard distribution
    // would not.
    int Below(int n) { return int(FRandom() % unsigned(n)); }
    bool Chance(int percent) { return Below(100) < percent; }

    QString Word()
    {
        // About two words in five carry letters beyond ASCII.
        return Chance(40) ? Text(Accented[Below(int(std::size(Accented)))])
                          : Text(Plain[Below(int(std::size(Plain)))]);
    }
    QString Words(int count, const QString& separator)
    {
        QStringList words;
        for (int i = 0; i < count; ++i)
            words.append(Word());
        return words.join(separator);
    }
    QString Title()
    {
        // 3 to 8 words, so the title has a first character to raise below.
        QString title = Words(3 + Below(6), QStringLiteral(" "));
        if (Chance(25))
            title += QStringLiteral(" %1").arg(2000 + Below(25));
        title[0] = title[0].toUpper();
        return title.left(140);
    }
    QString Keywords() { return Words(1 + Below(5), QStringLiteral(", ")).left(140); }
    QString Comments()
    {
        // Three in ten are empty, which Create stores as NULL; the others have 1 to 4 sentences of
        // 5 to 16 words.
        if (Chance(30))
            return QString();
        QStringList sentences;
        for (int s = 1 + Below(4); s > 0; --s) {
            QString sentence = Words(5 + Below(12), QStringLiteral(" "));
            sentence[0] = sentence[0].toUpper();
            sentences.append(sentence + QLatin1Char('.'));
        }
        return sentences.join(QLatin1Char(' '));
    }
    QString Source() { return Text(Sources[Below(int(std::size(Sources)))]); }
    QString FileName()
    {
        return Words(1 + Below(3), QStringLiteral("_")) + Text(Extensions[Below(int(std::size(Extensions)))]);
    }
    QString Guid()
    {
        static const char* const hex = "0123456789ABCDEF";
        QString g;
        // 32 hex digits grouped 8-4-4-4-12, without braces; nothing but chance keeps two from
        // being equal.
        for (int i = 0; i < 32; ++i) {
            if (i == 8 || i == 12 || i == 16 || i == 20)
                g.append(QLatin1Char('-'));
            g.append(QLatin1Char(hex[Below(16)]));
        }
        return g;
    }
    QString Moment(const QDateTime& after)
    {
        // A whole number of minutes after the given moment, less than three years of 365 days.
        const QDateTime m = after.addSecs(60LL * Below(60 * 24 * 365 * 3));
        return SqlDateTimeText(m);
    }

private:
    std::mt19937 FRandom;
};

// Placeholders count from 1, list items from 0. The statements are reused row after row, so
// callers pass a value for each placeholder, an empty QVariant standing for NULL.
void Run(SqlStatement& statement, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        statement.Bind(i + 1, values[i]);
    statement.Exec();
}
} // namespace

Made Create(const QString& fileName, const Options& options)
{
    DatabaseCreator::CreateDatabase(fileName);
    SqlDatabase db;
    db.Open(fileName);
    Maker make(options.Seed);
    Made made;
    made.FileName = fileName;

    // One commit for all rows: outside a transaction SQLite would commit each insert on its own,
    // which is very slow for some 400 000 of them.
    SqlTransaction transaction(db);
    // Categories: the default one (code 1) and the others under it or each other, a few dozen on top.
    SqlStatement category(db, QStringLiteral("INSERT INTO Categories (Code, GUID, Name, Description, Parent) "
                                             "VALUES (?1, ?2, ?3, ?4, ?5)"));
    // Code 1 is already in the new database and counts towards options.Categories, so the loop
    // makes one fewer.
    QList<int> categoryCodes{1};
    for (int i = 1; i < options.Categories; ++i) {
        const int code = 1000 + i;
        // The first 40 have parent 0. Later ones pick a category made before them, so no cycle can
        // arise; index 0, the default category, is left out. At i = 41 the list has 41 codes,
        // Below(40) gives 0 to 39, and the parent is one of 1001 to 1040.
        const int parent = (i <= 40) ? 0 : categoryCodes[1 + make.Below(int(categoryCodes.size()) - 1)];
        QString name = make.Words(1 + make.Below(2), QStringLiteral(" "));
        name[0] = name[0].toUpper();
        // Items in braces are evaluated left to right, so the draws inside them keep a fixed
        // order.
        Run(category, {code, make.Guid(), name.left(60),
                       make.Chance(50) ? QVariant(make.Title()) : QVariant(), parent});
        categoryCodes.append(code);
    }
    made.Categories = int(categoryCodes.size());

    SqlStatement entry(db,
                       QStringLiteral("INSERT INTO Entries (Code, GUID, DateCreated, DateModified, Title, "
                                      "Keywords, Category, PasswordProtected, Source, Comments) "
                                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"));
    // The archives, in their own table as the program stores them: random bytes, different for each
    // entry (a compressed zip looks random).
    SqlStatement archive(db, QStringLiteral("INSERT INTO EntryItems (Entry, Items) VALUES (?1, ?2)"));
    // A generator of its own: the size of the archives does not shift the draws of the texts,
    // which stay the same for any ItemsBytes.
    std::mt19937_64 bytes(options.Seed);
    QByteArray items(options.ItemsBytes, Qt::Uninitialized);
    const auto nextItems = [&]() -> QVariant {
        // data() detaches the buffer if a QVariant from an earlier call still shares it, so that
        // value is not overwritten.
        auto* words = reinterpret_cast<unsigned char*>(items.data());
        // Eight bytes a step, the last step only what is left: 20 bytes are filled as 8, 8 and 4.
        for (qsizetype at = 0; at < items.size(); at += 8) {
            const std::uint64_t word = bytes();
            std::memcpy(words + at, &word, size_t(std::min<qsizetype>(8, items.size() - at)));
        }
        return QVariant(items);
    };
    SqlStatement file(db, QStringLiteral("INSERT INTO EntryFiles (Code, Entry, Type, Name, FileSize) "
                                         "VALUES (?1, ?2, ?3, ?4, ?5)"));
    const QDateTime start(QDate(2005, 1, 1), QTime(8, 0));
    int fileCode = 1000;
    made.AsciiTitles.reserve(options.Entries);
    for (int i = 1; i <= options.Entries; ++i) {
        const int code = 1000 + i;
        const QString title = make.Title();
        made.AsciiTitles.append(Ascii(title));
        // The base date moves evenly over 7000 days: entry 50 000 of 100 000 starts from day 3500.
        // Moment adds up to three years, so dates follow the codes only roughly. The product needs
        // 64 bits, as 1 000 000 entries reach 7 000 000 000.
        const QString created = make.Moment(start.addDays(i * 7000LL / options.Entries));
        // Six in ten were never modified; for the others the text is read back as a date, so the
        // change cannot come before the creation.
        const QString modified = make.Chance(60) ? created : make.Moment(SqlDateTimeFromText(created));
        const QString comments = make.Comments();
        Run(entry, {code, make.Guid(), created, modified, title,
                    make.Chance(80) ? QVariant(make.Keywords()) : QVariant(),
                    categoryCodes[make.Below(int(categoryCodes.size()))], make.Chance(5) ? 1 : 0,
                    make.Chance(70) ? QVariant(make.Source()) : QVariant(),
                    comments.isEmpty() ? QVariant() : QVariant(comments)});
        if (!items.isEmpty())
            Run(archive, {code, nextItems()});
        // The count is drawn once, when the loop starts; MaxFilesPerEntry must be at least 1,
        // since Below divides by it.
        for (int f = 1 + make.Below(options.MaxFilesPerEntry); f > 0; --f) {
            const int kind = make.Below(10);
            // Of ten kinds, 0 to 7 give type 1, 8 gives type 2 and 9 gives type 3, the web links.
            // Only type 1 gets a file size.
            const int type = kind < 8 ? 1 : (kind == 8 ? 2 : 3);
            const QString name = type == 3
                                     ? QStringLiteral("https://example.org/") + make.FileName()
                                     : (type == 2 ? make.Words(2, QStringLiteral(" ")) : make.FileName());
            Run(file, {++fileCode, code, type, name.left(150),
                       type == 1 ? QVariant(make.Below(5000000)) : QVariant()});
            ++made.EntryFiles;
        }
    }
    made.Entries = options.Entries;
    // Brings the counters up to the codes inserted above. With the default options the entries end
    // at 101000, and the categories at 3999 under a counter of 4000.
    SqlStatement counter(db, QStringLiteral("UPDATE s_TableIDs SET LastId = ?1 WHERE Tablename = ?2"));
    Run(counter, {1000 + options.Entries, QStringLiteral("Entries")});
    Run(counter, {fileCode, QStringLiteral("EntryFiles")});
    Run(counter, {1000 + options.Categories, QStringLiteral("Categories")});
    transaction.Commit();
    // Moves the rows from the write-ahead log into the database file, the only one Cached renames.
    // It has to follow the commit, as SQLite refuses a checkpoint inside an open transaction.
    db.Execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return made;
}

QString AsciiText(const QString& text)
{
    return Ascii(text);
}

Made Cached(const Options& options)
{
    // A variable that is set but empty counts as not set.
    QString folder = qEnvironmentVariable("LORVANE_BENCH_CACHE");
    if (folder.isEmpty())
        folder = QStringLiteral(LORVANE_BENCH_CACHE_DIR);
    QDir().mkpath(folder);
    // Each option that changes the content has to be in the name, or two sets of options would
    // share a file. A change to what Create writes does not alter the name, so a file kept from
    // before is still used.
    const QString name = QStringLiteral("kb-v%1-%2e-%3c-%4f-%5b-%6.db")
                             .arg(SchemaUpgrade::LatestVersion)
                             .arg(options.Entries)
                             .arg(options.Categories)
                             .arg(options.MaxFilesPerEntry)
                             .arg(options.ItemsBytes)
                             .arg(options.Seed);
    const QString fileName = QDir(folder).filePath(name);
    Made made;
    if (!QFileInfo::exists(fileName)) {
        // Whatever an interrupted run left under this name goes first, as Create needs a new file.
        // The final name appears only after Create has returned, so finding it means the database
        // is complete.
        const QString making = fileName + QStringLiteral(".making");
        for (const QString& file : SqlDatabase::FilesOf(making))
            QFile::remove(file);
        Create(making, options);
        // QFile::rename does not replace an existing file; it returns false.
        if (!QFile::rename(making, fileName))
            throw EDatabaseError(QStringLiteral("The knowledge base cannot be kept as %1.").arg(fileName), 1);
    }
    made.FileName = fileName;
    SqlDatabase db;
    db.Open(fileName);
    // Counted in the file, so the numbers come out the same way for a database just made and one
    // used again.
    made.Entries = db.QueryValue(QStringLiteral("SELECT count(*) FROM Entries")).toInt();
    made.EntryFiles = db.QueryValue(QStringLiteral("SELECT count(*) FROM EntryFiles")).toInt();
    made.Categories = db.QueryValue(QStringLiteral("SELECT count(*) FROM Categories")).toInt();
    return made;
}

bool MillionAsked()
{
    const QByteArray value = qgetenv("LORVANE_BENCH_MILLION");
    // Only the exact text 0 turns it off; "no" or "00" still asks for the large one.
    return !value.isEmpty() && value != "0";
}

QString SearchEntriesSql()
{
    // The two negated columns put the newest entries first when sorted in ascending order.
    return QStringLiteral("SELECT Entries.Code, DateCreated, DateModified, Category, Title, Keywords, "
                          "PasswordProtected, Source, Comments, -Entries.Code AS ReverseCreationOrder, "
                          "-julianday(DateModified) AS ReverseDateModified FROM Entries");
}

QString SearchEntryFilesSql()
{
    return QStringLiteral("SELECT * FROM EntryFiles");
}

QList<TFieldDef> SearchFieldTypes()
{
    // SQLite gives computed columns no declared type, so theirs are named here.
    return {{QStringLiteral("ReverseCreationOrder"), TFieldType::Integer, 0},
            {QStringLiteral("ReverseDateModified"), TFieldType::Float, 0}};
}

QString CategoriesSql()
{
    // The left join keeps categories without a row of counts, and coalesce turns their NULL into
    // 0.
    return QStringLiteral("SELECT Categories.*, coalesce(CategoryEntryCounts.Entries, 0) AS Occurences FROM "
                          "Categories LEFT JOIN CategoryEntryCounts ON CategoryEntryCounts.Category = "
                          "Categories.Code");
}

QList<TFieldDef> CategoryFieldTypes()
{
    return {{QStringLiteral("Occurences"), TFieldType::Integer, 0}};
}
} // namespace BenchKnowledgeBase
