/*
 * Gives files and folders an index into a list of icons, one entry per MIME type, and turns an
 * index back into an icon or pixmap. A lookup resolves the name to a type, and the first name of a
 * type makes its icon and appends it. Entries are only appended here, so an index already handed
 * out keeps its icon. While a TNameMemo lives, file names are remembered too, which spares
 * repeated names the type lookup.
 */
#include "uSystemImageList.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {
const QString FolderType = QStringLiteral("inode/directory");

// A plain page with a folded corner, or a folder, drawn at Extent pixels.
QPixmap DrawPlainIcon(bool Folder, int Extent)
{
    QPixmap pixmap(Extent, Extent);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal e = Extent;
    painter.setPen(QPen(QColor(96, 96, 96), 1.0));
    if (Folder) {
        QPainterPath tab;
        tab.addRect(QRectF(0.08 * e, 0.18 * e, 0.36 * e, 0.14 * e));
        painter.fillPath(tab, QColor(222, 184, 92));
        painter.drawPath(tab);
        const QRectF body(0.08 * e, 0.28 * e, 0.84 * e, 0.58 * e);
        painter.fillRect(body, QColor(240, 204, 112));
        painter.drawRect(body);
    } else {
        // At 32 pixels the page spans 5.76 to 26.24 across, with a fold of 7.68.
        const qreal left = 0.18 * e, top = 0.06 * e, right = 0.82 * e, bottom = 0.94 * e, fold = 0.24 * e;
        const QPolygonF page({QPointF(left, top), QPointF(right - fold, top), QPointF(right, top + fold),
                              QPointF(right, bottom), QPointF(left, bottom)});
        painter.setBrush(Qt::white);
        painter.drawPolygon(page);
        painter.drawPolyline(QPolygonF(
            {QPointF(right - fold, top), QPointF(right - fold, top + fold), QPointF(right, top + fold)}));
    }
    return pixmap;
}
} // namespace

TSystemImageList::TSystemImageList(TStandardIconProvider StandardIcon)
    : FStandardIcon(std::move(StandardIcon))
{
}

// Tries the theme's specific icon, its generic one, the standard provider, then a drawn picture,
// so the result is not null even without an icon theme.
QIcon TSystemImageList::MakeIcon(const QString& IconName, const QString& GenericIconName, bool Folder) const
{
    QIcon icon = QIcon::fromTheme(IconName);
    if (icon.isNull() && !GenericIconName.isEmpty())
        icon = QIcon::fromTheme(GenericIconName);
    if (icon.isNull() && FStandardIcon) {
        // Asked once per kind: a style makes its icon anew, reading each of its pictures, every time.
        QIcon& standard = FStandardIcons[Folder ? 1 : 0];
        if (standard.isNull())
            standard = FStandardIcon(Folder);
        icon = standard;
    }
    if (icon.isNull()) {
        icon.addPixmap(DrawPlainIcon(Folder, 16));
        icon.addPixmap(DrawPlainIcon(Folder, 32));
    }
    return icon;
}

// Memos may nest or overlap: the names are dropped when the last one goes. A null List is allowed;
// any other must outlive the memo.
TSystemImageList::TNameMemo::TNameMemo(TSystemImageList* List) : FList(List)
{
    if (FList)
        ++FList->FMemos;
}

TSystemImageList::TNameMemo::~TNameMemo()
{
    if (FList && --FList->FMemos == 0)
        FList->FIndexOfName = {};
}

int TSystemImageList::IconIndex(const QString& FileName, bool Folder)
{
    // Folders bypass the memo because its key is the name alone, and a file of the same name would
    // get the folder's index.
    if (FMemos > 0 && !Folder) {
        if (const auto found = FIndexOfName.constFind(FileName); found != FIndexOfName.cend())
            return *found;
        const int index = TypeIconIndex(FileName, false);
        FIndexOfName.insert(FileName, index);
        return index;
    }
    return TypeIconIndex(FileName, Folder);
}

int TSystemImageList::TypeIconIndex(const QString& FileName, bool Folder)
{
    static const QMimeDatabase database;
    // MatchExtension goes by the name alone, so the file is not opened and need not exist.
    const QMimeType type = Folder ? database.mimeTypeForName(FolderType)
                                  : database.mimeTypeForFile(FileName, QMimeDatabase::MatchExtension);
    const QString name = Folder ? FolderType : type.name();
    if (const auto found = FIndexOfType.constFind(name); found != FIndexOfType.cend())
        return *found;
    const QString iconName = type.isValid() ? type.iconName() : QStringLiteral("text-x-generic");
    const QString genericIconName = type.isValid() ? type.genericIconName() : QString();
    FIcons.append(MakeIcon(iconName, genericIconName, Folder));
    // The new icon is last: the third type seen gets index 2.
    const int index = int(FIcons.size()) - 1;
    FIndexOfType.insert(name, index);
    return index;
}

QIcon TSystemImageList::Icon(int Index) const
{
    // An index outside the list, such as the -1 GetShellIconIndex answers without a list, gives a
    // null icon, which GetBitmap turns into a null pixmap.
    return Index >= 0 && Index < Count() ? FIcons[Index] : QIcon();
}

QPixmap TImageList::GetBitmap(int Index) const
{
    const QIcon icon = FShared.Icon(Index);
    return icon.isNull() ? QPixmap() : icon.pixmap(FExtent, FExtent);
}

int GetShellIconIndex(TSystemImageList* Images, const QString& FileName, int Kind)
{
    return Images ? Images->IconIndex(FileName, Kind == IconKindFolder) : -1;
}

int GetSearchRecIconIndex(TSystemImageList* Images, const QFileInfo& Found)
{
    return GetShellIconIndex(Images, Found.fileName(), Found.isDir() ? IconKindFolder : 0);
}
