#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>

#include <functional>

class QFileInfo;

// The program's list of file-type icons: one index per file type, shared by a small and a large list
// so that both index the same icons. A type is the MIME type of the name (by its extension; the file
// need not exist), or "inode/directory" for a folder. Its icon comes from the desktop's icon theme;
// when the theme has none, from the provider of standard icons the user interface installs (its
// style's file and folder icons, asked once for files and once for folders); without that, a plain
// page or folder drawn here. Icons are added on first use and keep their index for the life of the
// list.
class TSystemImageList final
{
public:
    // The standard icon of a file (Folder false) or a folder; a null icon when there is none.
    using TStandardIconProvider = std::function<QIcon(bool Folder)>;

    explicit TSystemImageList(TStandardIconProvider StandardIcon = {});

    // The index of the icon for a file or folder of that name.
    int IconIndex(const QString& FileName, bool Folder);

    // While one lives, the index of each file name asked is kept: the lists of one entry (its stored
    // files and its folder) hold the same names, and the type of a name takes longer to find than its
    // index to look up. A null list is no list.
    class TNameMemo final
    {
    public:
        explicit TNameMemo(TSystemImageList* List);
        ~TNameMemo();
        TNameMemo(const TNameMemo&) = delete;
        TNameMemo& operator=(const TNameMemo&) = delete;

    private:
        TSystemImageList* FList;
    };
    int Count() const { return int(FIcons.size()); }
    // The icon at Index; a null icon outside the list.
    QIcon Icon(int Index) const;

private:
    int TypeIconIndex(const QString& FileName, bool Folder);
    QIcon MakeIcon(const QString& IconName, const QString& GenericIconName, bool Folder) const;

    TStandardIconProvider FStandardIcon;
    mutable QIcon FStandardIcons[2]; // of a file and of a folder, once asked
    QHash<QString, int> FIndexOfType;
    int FMemos = 0;                   // the living name memos
    QHash<QString, int> FIndexOfName; // file name -> index, while a memo lives
    QList<QIcon> FIcons;
};

// One size of the shared list (the small and the large icons of the file lists).
class TImageList final
{
public:
    TImageList(TSystemImageList& Shared, int Extent) : FShared(Shared), FExtent(Extent) {}

    int Width() const noexcept { return FExtent; }
    int Height() const noexcept { return FExtent; }
    int Count() const { return FShared.Count(); }
    // The icon at Index in this size; a null pixmap outside the list.
    QPixmap GetBitmap(int Index) const;

private:
    TSystemImageList& FShared;
    int FExtent;
};

// The kind given to GetShellIconIndex for a folder; any other kind is a file.
inline constexpr int IconKindFolder = 2;

// The index in Images (a main data module's icon lists) of the icon for a file of that name (Kind
// IconKindFolder: a folder of that name); -1 without Images (before the module made its lists).
int GetShellIconIndex(TSystemImageList* Images, const QString& FileName, int Kind);
// The same for a file or folder found in a folder walk (a folder when the entry is one).
int GetSearchRecIconIndex(TSystemImageList* Images, const QFileInfo& Found);
