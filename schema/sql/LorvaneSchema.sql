-- The Lorvane database: tables, keys, defaults and seed rows.
--
-- The creation routine runs this text on a connection that has registered the collation LV_CI_AI
-- (every text column uses it: names, keys and texts compare ignoring letter case and accents, and
-- the programs rely on that), in one transaction, batch by batch: a batch ends at a line that holds
-- only GO. The export templates follow in their own script, then the search index over the
-- entries' texts and the file names and the number of entries of each category, as the schema
-- upgrades that brought them make them (one definition for new and upgraded files). The routine then stamps the file with its application id and schema
-- version.
--
-- Types: int and smallint are INTEGER; char(n) and nvarchar(n) are TEXT whose length is held by a
-- CHECK constraint named CK_<table>_<column>, so an over-long text is refused, never cut; text and
-- ntext (memos) are CLOB; image is BLOB. Dates are DATETEXT holding "yyyy-MM-dd hh:mm:ss" with the
-- plain binary collation: they are not names, and that text sorts and compares as the dates do.
-- CLOB and DATETEXT store text like TEXT (SQLite's affinity rules); the declared names let record
-- sets tell memos and dates from short texts.
-- Codes handed out by the counters of s_TableIDs are "INT NOT NULL PRIMARY KEY": not the rowid, so a
-- row inserted without its code fails instead of getting one. Identity columns are
-- "INTEGER PRIMARY KEY AUTOINCREMENT": like identity values, a code is never handed out twice, even
-- after the row that held the highest one was deleted.
-- Names: primary keys PK_<table>, defaults DF_<table>_<column>, unique indexes IX_<table>, foreign
-- keys FK_<table>_<referenced table>; indexes on the referring columns that cascades and joins walk
-- are IX_<table>_<column>. A foreign key without an ON DELETE action refuses the delete of a row
-- that others still refer to.

CREATE TABLE BookmarkSets (
    Code INT NOT NULL CONSTRAINT PK_BookmarkSets PRIMARY KEY, -- from the counter "BookmarkSets"
    GUID TEXT NOT NULL COLLATE LV_CI_AI CONSTRAINT CK_BookmarkSets_GUID CHECK (length(GUID) <= 36),
    Name TEXT NOT NULL COLLATE LV_CI_AI CONSTRAINT CK_BookmarkSets_Name CHECK (length(Name) <= 100),
    Description TEXT COLLATE LV_CI_AI CONSTRAINT CK_BookmarkSets_Description CHECK (length(Description) <= 180)
);
GO

CREATE TABLE Books (
    Code INTEGER NOT NULL CONSTRAINT PK_Books PRIMARY KEY AUTOINCREMENT,
    Name TEXT NOT NULL COLLATE LV_CI_AI CONSTRAINT CK_Books_Name CHECK (length(Name) <= 120),
    Description CLOB COLLATE LV_CI_AI
);
GO

CREATE TABLE Categories (
    Code INT NOT NULL CONSTRAINT PK_Categories PRIMARY KEY, -- from the counter "Categories"
    GUID TEXT NOT NULL COLLATE LV_CI_AI CONSTRAINT CK_Categories_GUID CHECK (length(GUID) <= 36),
    Name TEXT NOT NULL COLLATE LV_CI_AI CONSTRAINT CK_Categories_Name CHECK (length(Name) <= 60),
    Description TEXT COLLATE LV_CI_AI CONSTRAINT CK_Categories_Description CHECK (length(Description) <= 255),
    -- Self-referential. Parent = 0 means a top-level category (no foreign key: nothing keeps it consistent).
    Parent INTEGER NOT NULL CONSTRAINT DF_Categories_Parent DEFAULT 0
);
GO

-- Character sets offered for HTML pages; no key (one name is listed twice).
CREATE TABLE CharSets (
    Name TEXT COLLATE LV_CI_AI CONSTRAINT CK_CharSets_Name CHECK (length(Name) <= 50), -- display name
    Usercode TEXT COLLATE LV_CI_AI CONSTRAINT CK_CharSets_Usercode CHECK (length(Usercode) <= 50), -- the label written into HTML
    IEVersion TEXT COLLATE LV_CI_AI CONSTRAINT CK_CharSets_IEVersion CHECK (length(IEVersion) <= 20),
    MinOS TEXT COLLATE LV_CI_AI CONSTRAINT CK_CharSets_MinOS CHECK (length(MinOS) <= 20),
    CodePage INTEGER, -- Windows code page of the charset
    FamilyCodePage INTEGER -- Windows code page of its family
);
GO

CREATE TABLE MRULists (
    code INTEGER NOT NULL CONSTRAINT PK_MRULists PRIMARY KEY AUTOINCREMENT,
    Name TEXT NOT NULL COLLATE LV_CI_AI CONSTRAINT CK_MRULists_Name CHECK (length(Name) <= 100)
);
GO

-- Settings keys per user and computer. Code is the identity (the rowid); there is no other key or index.
CREATE TABLE Settings (
    Code INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    _User TEXT NOT NULL COLLATE LV_CI_AI CONSTRAINT CK_Settings__User CHECK (length(_User) <= 64), -- user name or "ALL"
    Computer TEXT NOT NULL COLLATE LV_CI_AI CONSTRAINT CK_Settings_Computer CHECK (length(Computer) <= 64), -- computer name or "ALL"
    _Key TEXT NOT NULL COLLATE LV_CI_AI CONSTRAINT CK_Settings__Key CHECK (length(_Key) <= 255), -- settings key path
    Comment CLOB COLLATE LV_CI_AI, -- never written
    _Values CLOB COLLATE LV_CI_AI -- one line per value: name, equals sign, value
);
GO

-- Texts the programs fill in (HTML export); no key.
CREATE TABLE Templates (
    ID TEXT NOT NULL COLLATE LV_CI_AI CONSTRAINT CK_Templates_ID CHECK (length(ID) <= 40),
    Text CLOB NOT NULL COLLATE LV_CI_AI
);
GO

-- "Permit_xxx" fields are DEFAULT permissions.
CREATE TABLE Users (
    Code INTEGER NOT NULL CONSTRAINT PK_Users PRIMARY KEY AUTOINCREMENT,
    GUID TEXT NOT NULL COLLATE LV_CI_AI CONSTRAINT CK_Users_GUID CHECK (length(GUID) <= 36),
    Name TEXT NOT NULL COLLATE LV_CI_AI CONSTRAINT CK_Users_Name CHECK (length(Name) <= 60),
    Password TEXT NOT NULL COLLATE LV_CI_AI CONSTRAINT CK_Users_Password CHECK (length(Password) <= 15),
    IsAdmin INTEGER NOT NULL,
    Permit_Entry_List INTEGER NOT NULL,
    Permit_Entry_View INTEGER NOT NULL,
    Permit_Entry_Edit INTEGER NOT NULL,
    Permit_Entry_Add INTEGER NOT NULL,
    Permit_Entry_Delete INTEGER NOT NULL,
    Permit_Book_List INTEGER NOT NULL,
    Permit_Book_View INTEGER NOT NULL,
    Permit_Book_Edit INTEGER NOT NULL,
    Permit_Book_Add INTEGER NOT NULL,
    Permit_Book_Delete INTEGER NOT NULL
);
GO

-- The record-code counters: one row per table, LastId the last code handed out. A code is drawn with
-- one UPDATE ... SET LastId = LastId + n WHERE Tablename = ? RETURNING LastId; Tablename compares
-- ignoring case and accents, so "entries" finds "Entries". No key.
CREATE TABLE s_TableIDs (
    Tablename TEXT COLLATE LV_CI_AI CONSTRAINT CK_s_TableIDs_Tablename CHECK (length(Tablename) <= 50),
    LastId INTEGER
);
GO

CREATE TABLE BookUsers (
    aUser INTEGER NOT NULL CONSTRAINT FK_BookUsers_Users REFERENCES Users (Code),
    Book INTEGER NOT NULL CONSTRAINT FK_BookUsers_Books REFERENCES Books (Code),
    Permit_List INTEGER NOT NULL,
    Permit_View INTEGER NOT NULL,
    Permit_Edit INTEGER NOT NULL,
    Permit_Add INTEGER NOT NULL,
    Permit_Delete INTEGER NOT NULL
);
CREATE UNIQUE INDEX IX_BookUsers ON BookUsers (aUser, Book);
GO

CREATE TABLE Entries (
    Code INT NOT NULL CONSTRAINT PK_Entries PRIMARY KEY, -- from the counter "Entries"
    GUID TEXT NOT NULL COLLATE LV_CI_AI CONSTRAINT CK_Entries_GUID CHECK (length(GUID) <= 36),
    DateCreated DATETEXT, -- "yyyy-MM-dd hh:mm:ss"
    DateModified DATETEXT, -- "yyyy-MM-dd hh:mm:ss"
    Title TEXT NOT NULL COLLATE LV_CI_AI CONSTRAINT CK_Entries_Title CHECK (length(Title) <= 140),
    Keywords TEXT COLLATE LV_CI_AI CONSTRAINT CK_Entries_Keywords CHECK (length(Keywords) <= 140),
    Category INTEGER CONSTRAINT FK_Entries_Categories REFERENCES Categories (Code),
    PasswordProtected INTEGER CONSTRAINT DF_Entries_PasswordProtected DEFAULT 0,
    Items BLOB, -- left NULL: the zip archive of the entry's files is kept in EntryItems
    Source TEXT COLLATE LV_CI_AI CONSTRAINT CK_Entries_Source CHECK (length(Source) <= 30),
    Comments CLOB COLLATE LV_CI_AI
);
CREATE INDEX IX_Entries_Category ON Entries (Category);
GO

CREATE TABLE MRUListItems (
    code INTEGER NOT NULL CONSTRAINT PK_MRUListItems PRIMARY KEY AUTOINCREMENT,
    MRUList INTEGER NOT NULL CONSTRAINT FK_MRUListItems_MRULists REFERENCES MRULists (code) ON DELETE CASCADE,
    aUser INTEGER CONSTRAINT FK_MRUListItems_Users REFERENCES Users (Code) ON DELETE CASCADE,
    Text TEXT NOT NULL COLLATE LV_CI_AI CONSTRAINT CK_MRUListItems_Text CHECK (length(Text) <= 80)
);
CREATE INDEX IX_MRUListItems_MRUList ON MRUListItems (MRUList);
GO

-- No primary key.
CREATE TABLE BookEntries (
    Book INTEGER NOT NULL CONSTRAINT FK_BookEntries_Books REFERENCES Books (Code),
    Entry INTEGER CONSTRAINT FK_BookEntries_Entries REFERENCES Entries (Code),
    Caption TEXT NOT NULL COLLATE LV_CI_AI CONSTRAINT CK_BookEntries_Caption CHECK (length(Caption) <= 120),
    Ordering INTEGER NOT NULL,
    -- Self-referential. Parent = 0 means a top-level book entry.
    Parent INTEGER NOT NULL CONSTRAINT DF_BookEntries_Parent DEFAULT 0,
    Text CLOB COLLATE LV_CI_AI
);
GO

CREATE TABLE Bookmarks (
    Code INTEGER NOT NULL CONSTRAINT PK_Bookmarks PRIMARY KEY AUTOINCREMENT,
    BookmarkSet INTEGER NOT NULL CONSTRAINT FK_Bookmarks_BookmarkSets REFERENCES BookmarkSets (Code)
        ON DELETE CASCADE ON UPDATE CASCADE,
    Entry INTEGER NOT NULL CONSTRAINT FK_Bookmarks_Entries REFERENCES Entries (Code) ON DELETE CASCADE,
    Ordering INTEGER NOT NULL CONSTRAINT DF_Bookmarks_Ordering DEFAULT 1
);
CREATE INDEX IX_Bookmarks_BookmarkSet ON Bookmarks (BookmarkSet);
CREATE INDEX IX_Bookmarks_Entry ON Bookmarks (Entry);
GO

CREATE TABLE EntryFiles (
    Code INT NOT NULL CONSTRAINT PK_EntryFiles PRIMARY KEY, -- from the counter "EntryFiles"
    Entry INTEGER NOT NULL CONSTRAINT FK_EntryFiles_Entries REFERENCES Entries (Code) ON DELETE CASCADE,
    Type INTEGER NOT NULL, -- File = 1, Folder = 2, URL = 3
    Name TEXT NOT NULL COLLATE LV_CI_AI CONSTRAINT CK_EntryFiles_Name CHECK (length(Name) <= 150),
    FileSize INTEGER
);
-- The search index step widens this index to cover every column of the entry files.
CREATE INDEX IX_EntryFiles_Entry ON EntryFiles (Entry);
GO

-- The zip archive of an entry's files, one row per entry, its rowid the entry's code. Kept out of the
-- entry's row: SQLite reads and writes a whole row again with each update of one of its columns, so an
-- archive there would travel through memory whenever a title changed.
CREATE TABLE EntryItems (
    Entry INTEGER NOT NULL CONSTRAINT PK_EntryItems PRIMARY KEY
        CONSTRAINT FK_EntryItems_Entries REFERENCES Entries (Code) ON DELETE CASCADE,
    Items BLOB NOT NULL
);
GO

-- No primary key.
CREATE TABLE EntryKeywords (
    Text TEXT NOT NULL COLLATE LV_CI_AI CONSTRAINT CK_EntryKeywords_Text CHECK (length(Text) <= 100),
    Entry INTEGER NOT NULL CONSTRAINT FK_EntryKeywords_Entries REFERENCES Entries (Code) ON DELETE CASCADE
);
GO

CREATE TABLE EntryUsers (
    aUser INTEGER NOT NULL CONSTRAINT FK_EntryUsers_Users REFERENCES Users (Code),
    Entry INTEGER NOT NULL CONSTRAINT FK_EntryUsers_Entries REFERENCES Entries (Code),
    Permit_List INTEGER NOT NULL,
    Permit_View INTEGER NOT NULL,
    Permit_Edit INTEGER NOT NULL,
    Permit_Add INTEGER NOT NULL,
    Permit_Delete INTEGER NOT NULL
);
CREATE UNIQUE INDEX IX_EntryUsers ON EntryUsers (aUser, Entry);
GO

CREATE TABLE MRUEntries (
    aUser INTEGER NOT NULL CONSTRAINT FK_MRUEntries_Users REFERENCES Users (Code),
    Entry INTEGER NOT NULL CONSTRAINT FK_MRUEntries_Entries REFERENCES Entries (Code),
    aDate DATETEXT NOT NULL -- "yyyy-MM-dd hh:mm:ss"
);
CREATE UNIQUE INDEX IX_MRUEntries ON MRUEntries (aUser, Entry);
GO

-- Seed rows.

-- 119 rows in this order; "IBM EBCDIC (Finland-Sweden-Euro)" is listed twice. The second form of
-- IEVersion is "IE5," followed by a no-break space (character 160) and "IE4".
INSERT INTO CharSets (Name, Usercode, IEVersion, MinOS, CodePage, FamilyCodePage) VALUES
    ('Arabic (ASMO 708)', 'ASMO-708', 'IE5', 'Win95', 708, 1256),
    ('Arabic (DOS)', 'DOS-720', 'IE5', 'Win95', 720, 1256),
    ('Arabic (ISO)', 'iso-8859-6', 'IE5,' || char(160) || 'IE4', 'Win95', 28596, 1256),
    ('Arabic (Mac)', 'x-mac-arabic', 'IE5', 'Win2000', 10004, 1256),
    ('Arabic (Windows)', 'windows-1256', 'IE5', 'Win95', 1256, 1256),
    ('Baltic (DOS)', 'ibm775', 'IE5', 'Win2000', 775, 1257),
    ('Baltic (ISO)', 'iso-8859-4', 'IE5', 'Win95', 28594, 1257),
    ('Baltic (Windows)', 'windows-1257', 'IE5', 'Win95', 1257, 1257),
    ('Central European (DOS)', 'ibm852', 'IE5,' || char(160) || 'IE4', 'Win95', 852, 1250),
    ('Central European (ISO)', 'iso-8859-2', 'IE5,' || char(160) || 'IE4', 'Win95', 28592, 1250),
    ('Central European (Mac)', 'x-mac-ce', 'IE5', 'Win2000', 10029, 1250),
    ('Central European (Windows)', 'windows-1250', 'IE5', 'Win95', 1250, 1250),
    ('Chinese Simplified (EUC)', 'EUC-CN', 'IE5', 'Win2000', 51936, 936),
    ('Chinese Simplified (GB2312)', 'gb2312', 'IE5,' || char(160) || 'IE4', 'Win95', 936, 936),
    ('Chinese Simplified (HZ)', 'hz-gb-2312', 'IE5,' || char(160) || 'IE4', 'Win95', 52936, 936),
    ('Chinese Simplified (Mac)', 'x-mac-chinesesimp', 'IE5', 'Win2000', 10008, 936),
    ('Chinese Traditional (Big5)', 'big5', 'IE5,' || char(160) || 'IE4', 'Win95', 950, 950),
    ('Chinese Traditional (CNS)', 'x-Chinese-CNS', 'IE5', 'Win2000', 20000, 950),
    ('Chinese Traditional (Eten)', 'x-Chinese-Eten', 'IE5', 'Win2000', 20002, 950),
    ('Chinese Traditional (Mac)', 'x-mac-chinesetrad', 'IE5', 'Win2000', 10002, 950),
    ('Cyrillic (DOS)', 'cp866', 'IE5,' || char(160) || 'IE4', 'Win95', 866, 1251),
    ('Cyrillic (ISO)', 'iso-8859-5', 'IE5,' || char(160) || 'IE4', 'Win95', 28595, 1251),
    ('Cyrillic (KOI8-R)', 'koi8-r', 'IE5,' || char(160) || 'IE4', 'Win95', 20866, 1251),
    ('Cyrillic (KOI8-U)', 'koi8-u', 'IE5', 'Win95', 21866, 1251),
    ('Cyrillic (Mac)', 'x-mac-cyrillic', 'IE5', 'Win2000', 10007, 1251),
    ('Cyrillic (Windows)', 'windows-1251', 'IE5', 'Win95', 1251, 1251),
    ('Europa', 'x-Europa', 'IE5', 'n.a.', 29001, 1252),
    ('German (IA5)', 'x-IA5-German', 'IE5', 'Win2000', 20106, 1252),
    ('Greek (DOS)', 'ibm737', 'IE5', 'Win2000', 737, 1253),
    ('Greek (ISO)', 'iso-8859-7', 'IE5,' || char(160) || 'IE4', 'Win95', 28597, 1253),
    ('Greek (Mac)', 'x-mac-greek', 'IE5', 'Win2000', 10006, 1253),
    ('Greek (Windows)', 'windows-1253', 'IE5', 'Win95', 1253, 1253),
    ('Greek, Modern (DOS)', 'ibm869', 'IE5', 'Win2000', 869, 1253),
    ('Hebrew (DOS)', 'DOS-862', 'IE5', 'Win95', 862, 1255),
    ('Hebrew (ISO-Logical)', 'iso-8859-8-i', 'IE5,' || char(160) || 'IE4', 'Win95', 38598, 1255),
    ('Hebrew (ISO-Visual)', 'iso-8859-8', 'IE5,' || char(160) || 'IE4', 'Win95', 28598, 1255),
    ('Hebrew (Mac)', 'x-mac-hebrew', 'IE5', 'Win2000', 10005, 1255),
    ('Hebrew (Windows)', 'windows-1255', 'IE5', 'Win95', 1255, 1255),
    ('IBM EBCDIC (Arabic)', 'x-EBCDIC-Arabic', 'IE5', 'Win2000', 20420, 1256),
    ('IBM EBCDIC (Cyrillic Russian)', 'x-EBCDIC-CyrillicRussian', 'IE5', 'Win2000', 20880, 1251),
    ('IBM EBCDIC (Cyrillic Serbian-Bulgarian)', 'x-EBCDIC-CyrillicSerbianBulgarian', 'IE5', 'Win2000', 21025, 1251),
    ('IBM EBCDIC (Denmark-Norway)', 'x-EBCDIC-DenmarkNorway', 'IE5', 'Win2000', 20277, 1252),
    ('IBM EBCDIC (Denmark-Norway-Euro)', 'x-ebcdic-denmarknorway-euro', 'IE5', 'Win2000', 1142, 1252),
    ('IBM EBCDIC (Finland-Sweden)', 'x-EBCDIC-FinlandSweden', 'IE5', 'Win2000', 20278, 1252),
    ('IBM EBCDIC (Finland-Sweden-Euro)', 'x-ebcdic-finlandsweden-euro', 'IE5', 'Win2000', 1143, 1252),
    ('IBM EBCDIC (Finland-Sweden-Euro)', 'x-ebcdic-finlandsweden-euro', 'IE5', 'Win2000', 1143, 1252),
    ('IBM EBCDIC (France-Euro)', 'x-ebcdic-france-euro', 'IE5', 'Win2000', 1147, 1252),
    ('IBM EBCDIC (Germany)', 'x-EBCDIC-Germany', 'IE5', 'Win2000', 20273, 1252),
    ('IBM EBCDIC (Germany-Euro)', 'x-ebcdic-germany-euro', 'IE5', 'Win2000', 1141, 1252),
    ('IBM EBCDIC (Greek Modern)', 'x-EBCDIC-GreekModern', 'IE5', 'Win2000', 875, 1253),
    ('IBM EBCDIC (Greek)', 'x-EBCDIC-Greek', 'IE5', 'Win2000', 20423, 1253),
    ('IBM EBCDIC (Hebrew)', 'x-EBCDIC-Hebrew', 'IE5', 'Win2000', 20424, 1255),
    ('IBM EBCDIC (Icelandic)', 'x-EBCDIC-Icelandic', 'IE5', 'Win2000', 20871, 1252),
    ('IBM EBCDIC (Icelandic-Euro)', 'x-ebcdic-icelandic-euro', 'IE5', 'Win2000', 1149, 1252),
    ('IBM EBCDIC (International-Euro)', 'x-ebcdic-international-euro', 'IE5', 'Win2000', 1148, 1252),
    ('IBM EBCDIC (Italy)', 'x-EBCDIC-Italy', 'IE5', 'Win2000', 20280, 1252),
    ('IBM EBCDIC (Italy-Euro)', 'x-ebcdic-italy-euro', 'IE5', 'Win2000', 1144, 1252),
    ('IBM EBCDIC (Japanese and Japanese Katakana)', 'x-EBCDIC-JapaneseAndKana', 'IE5', 'Win2000', 50930, 932),
    ('IBM EBCDIC (Japanese and Japanese-Latin)', 'x-EBCDIC-JapaneseAndJapaneseLatin', 'IE5', 'Win2000', 50939, 932),
    ('IBM EBCDIC (Japanese and US-Canada)', 'x-EBCDIC-JapaneseAndUSCanada', 'IE5', 'Win2000', 50931, 932),
    ('IBM EBCDIC (Japanese katakana)', 'x-EBCDIC-JapaneseKatakana', 'IE5', 'Win2000', 20290, 932),
    ('IBM EBCDIC (Korean and Korean Extended)', 'x-EBCDIC-KoreanAndKoreanExtended', 'IE5', 'Win2000', 50933, 949),
    ('IBM EBCDIC (Korean Extended)', 'x-EBCDIC-KoreanExtended', 'IE5', 'Win2000', 20833, 949),
    ('IBM EBCDIC (Multilingual Latin-2)', 'CP870', 'IE5', 'Win2000', 870, 1250),
    ('IBM EBCDIC (Simplified Chinese)', 'x-EBCDIC-SimplifiedChinese', 'IE5', 'Win2000', 50935, 936),
    ('IBM EBCDIC (Spain)', 'X-EBCDIC-Spain', 'IE5', 'Win2000', 20284, 1252),
    ('IBM EBCDIC (Spain-Euro)', 'x-ebcdic-spain-euro', 'IE5', 'Win2000', 1145, 1252),
    ('IBM EBCDIC (Thai)', 'x-EBCDIC-Thai', 'IE5', 'Win2000', 20838, 874),
    ('IBM EBCDIC (Traditional Chinese)', 'x-EBCDIC-TraditionalChinese', 'IE5', 'Win2000', 50937, 950),
    ('IBM EBCDIC (Turkish Latin-5)', 'CP1026', 'IE5', 'Win2000', 1026, 1254),
    ('IBM EBCDIC (Turkish)', 'x-EBCDIC-Turkish', 'IE5', 'Win2000', 20905, 1254),
    ('IBM EBCDIC (UK)', 'x-EBCDIC-UK', 'IE5', 'Win2000', 20285, 1252),
    ('IBM EBCDIC (UK-Euro)', 'x-ebcdic-uk-euro', 'IE5', 'Win2000', 1146, 1252),
    ('IBM EBCDIC (US-Canada)', 'ebcdic-cp-us', 'IE5', 'Win2000', 37, 1252),
    ('IBM EBCDIC (US-Canada-Euro)', 'x-ebcdic-cp-us-euro', 'IE5', 'Win2000', 1140, 1252),
    ('Icelandic (DOS)', 'ibm861', 'IE5', 'Win2000', 861, 1252),
    ('Icelandic (Mac)', 'x-mac-icelandic', 'IE5', 'Win2000', 10079, 1252),
    ('ISCII Assamese', 'x-iscii-as', 'IE5', 'Win2000', 57006, 57006),
    ('ISCII Bengali', 'x-iscii-be', 'IE5', 'Win2000', 57003, 57003),
    ('ISCII Devanagari', 'x-iscii-de', 'IE5', 'Win2000', 57002, 57002),
    ('ISCII Gujarathi', 'x-iscii-gu', 'IE5', 'Win2000', 57010, 57010),
    ('ISCII Kannada', 'x-iscii-ka', 'IE5', 'Win2000', 57008, 57008),
    ('ISCII Malayalam', 'x-iscii-ma', 'IE5', 'Win2000', 57009, 57009),
    ('ISCII Oriya', 'x-iscii-or', 'IE5', 'Win2000', 57007, 57007),
    ('ISCII Panjabi', 'x-iscii-pa', 'IE5', 'Win2000', 57011, 57011),
    ('ISCII Tamil', 'x-iscii-ta', 'IE5', 'Win2000', 57004, 57004),
    ('ISCII Telugu', 'x-iscii-te', 'IE5', 'Win2000', 57005, 57005),
    ('Japanese (EUC)', 'euc-jp', 'IE5,' || char(160) || 'IE4', 'Win95', 51932, 932),
    ('Japanese (JIS)', 'iso-2022-jp', 'IE5,' || char(160) || 'IE4', 'Win95', 50220, 932),
    ('Japanese (JIS-Allow 1 byte Kana - SO/SI)', 'iso-2022-jp', 'IE5', 'Win95', 50222, 932),
    ('Japanese (JIS-Allow 1 byte Kana)', 'csISO2022JP', 'IE5', 'Win95', 50221, 932),
    ('Japanese (Mac)', 'x-mac-japanese', 'IE5', 'Win2000', 10001, 932),
    ('Japanese (Shift-JIS)', 'shift_jis', 'IE5,' || char(160) || 'IE4', 'Win95', 932, 932),
    ('Korean', 'ks_c_5601-1987', 'IE5', 'Win95', 949, 949),
    ('Korean (EUC)', 'euc-kr', 'IE5', 'Win95', 51949, 949),
    ('Korean (ISO)', 'iso-2022-kr', 'IE5', 'Win95', 50225, 949),
    ('Korean (Johab)', 'Johab', 'IE5', 'Win2000', 1361, 1361),
    ('Korean (Mac)', 'x-mac-korean', 'IE5', 'Win2000', 10003, 949),
    ('Latin 3 (ISO)', 'iso-8859-3', 'IE5,' || char(160) || 'IE4', 'Win95', 28593, 1254),
    ('Latin 9 (ISO)', 'iso-8859-15', 'IE5', 'Win95', 28605, 1252),
    ('Norwegian (IA5)', 'x-IA5-Norwegian', 'IE5', 'Win2000', 20108, 1252),
    ('OEM United States', 'IBM437', 'IE5', 'Win2000', 437, 1252),
    ('Swedish (IA5)', 'x-IA5-Swedish', 'IE5', 'Win2000', 20107, 1252),
    ('Thai (Windows)', 'windows-874', 'IE5,' || char(160) || 'IE4', 'Win95', 874, 874),
    ('Turkish (DOS)', 'ibm857', 'IE5', 'Win2000', 857, 1254),
    ('Turkish (ISO)', 'iso-8859-9', 'IE5', 'Win95', 28599, 1254),
    ('Turkish (Mac)', 'x-mac-turkish', 'IE5', 'Win2000', 10081, 1254),
    ('Turkish (Windows)', 'windows-1254', 'IE5', 'Win95', 1254, 1254),
    ('Unicode', 'unicode', 'IE5,' || char(160) || 'IE4', 'Win95', 1200, 1200),
    ('Unicode (Big-Endian)', 'unicodeFFFE', 'IE5,' || char(160) || 'IE4', 'Win95', 1201, 1200),
    ('Unicode (UTF-7)', 'utf-7', 'IE5,' || char(160) || 'IE4', 'Win95', 65000, 1200),
    ('Unicode (UTF-8)', 'utf-8', 'IE5,' || char(160) || 'IE4', 'Win95', 65001, 1200),
    ('US-ASCII', 'us-ascii', 'IE5', 'Win95', 20127, 1252),
    ('Vietnamese (Windows)', 'windows-1258', 'IE5,' || char(160) || 'IE4', 'Win95', 1258, 1258),
    ('Western European (DOS)', 'ibm850', 'IE5', 'Win2000', 850, 1252),
    ('Western European (IA5)', 'x-IA5', 'IE5', 'Win2000', 20105, 1252),
    ('Western European (ISO)', 'iso-8859-1', 'IE5', 'Win95', 28591, 1252),
    ('Western European (Mac)', 'macintosh', 'IE5', 'Win2000', 10000, 1252),
    ('Western European (Windows)', 'Windows-1252', 'IE5', 'Win95', 1252, 1252);
GO

-- The default bookmark set (sets with codes below 100 cannot be edited or deleted in the program).
INSERT INTO BookmarkSets (Code, GUID, Name, Description)
VALUES (1, 'F3BB0A2C-55AF-4BE7-973F-655C8C3FFF85', '[Default]',
        'This is the default bookmark set, automatically created by the application');
GO

-- The default category, so that one always exists.
INSERT INTO Categories (Code, GUID, Name, Description, Parent)
VALUES (1, '3626C965-8A65-4101-B59A-B244C50C298F', '[Default category]',
        'This is the default category, automatically created by the application', 0);
GO

-- The three most-recently-used lists, codes 1, 2 and 3; the programs find them by name.
INSERT INTO MRULists (Name) VALUES ('Source');
INSERT INTO MRULists (Name) VALUES ('Keywords');
INSERT INTO MRULists (Name) VALUES ('Recent Searches');
GO

-- The counters start at 1000: the first code handed out is 1001, never the seeded code 1.
INSERT INTO s_TableIDs (Tablename, LastId) VALUES ('Entries', 1000);
INSERT INTO s_TableIDs (Tablename, LastId) VALUES ('Categories', 1000);
INSERT INTO s_TableIDs (Tablename, LastId) VALUES ('EntryFiles', 1000);
INSERT INTO s_TableIDs (Tablename, LastId) VALUES ('BookmarkSets', 1000);
GO

-- The one user, code 1, with every permission. Nothing reads the password, so none is stored.
INSERT INTO Users (GUID, Name, Password, IsAdmin,
                   Permit_Entry_List, Permit_Entry_View, Permit_Entry_Edit, Permit_Entry_Add, Permit_Entry_Delete,
                   Permit_Book_List, Permit_Book_View, Permit_Book_Edit, Permit_Book_Add, Permit_Book_Delete)
VALUES ('22F5CCD1-4985-4146-A055-DEDFB695CC2F', 'DEFAULT', '', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
GO
