/*
 * Turns a help context number into a page file and opens that file on the desktop. ShowFor climbs
 * from a widget through its parents to find a context, then Show falls back from a missing page to
 * the contents and from there to a warning.
 */
#include "uHelp.h"

#include "MessageDlg.h"
#include "StrLib.h"
#include "StringResources.h"

#include "shell/DesktopOpen.h"

#include <QFileInfo>
#include <QUrl>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {
QString& FolderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

namespace Help {
QString Folder()
{
    const QString& folder = FolderOverride();
    if (!folder.isEmpty())
        return folder.endsWith(u'/') ? folder : folder + u'/';
    return GetAppFolder() + u"help/"_s;
}

void SetFolder(const QString& Folder)
{
    FolderOverride() = Folder;
}

QString PageFile(int Context)
{
    return Folder() + QString::number(Context) + u".html"_s;
}

int ContextOf(const QWidget* Widget)
{
    // toInt gives 0 for a property that is absent or not a number, so such a widget is passed
    // over, as is one with a negative context.
    for (const QWidget* widget = Widget; widget; widget = widget->parentWidget()) {
        const int context = widget->property("HelpContext").toInt();
        if (context > 0)
            return context;
    }
    return 0;
}

void Show(int Context)
{
    QString page = PageFile(Context);
    if (!QFileInfo(page).isFile())
        page = PageFile(Contents);
    if (!QFileInfo(page).isFile()) {
        // page names the contents by now, so the path is built again from the context asked for.
        MessageDlg(StringResources::SHelpPageMissing().arg(PageFile(Context)), TMsgDlgType::mtWarning,
                   TMsgDlgBtn::mbOK);
        return;
    }
    DesktopOpen::OpenUrl(QUrl::fromLocalFile(page));
}

void ShowFor(const QWidget* Focused)
{
    const int context = ContextOf(Focused);
    Show(context > 0 ? context : Contents);
}
} // namespace Help
