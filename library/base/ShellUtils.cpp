/*
 * Opens files and addresses through the desktop, and passes the move and copy of an entry on to
 * ShellFiles. Opening goes in three steps: classify the name, ask the user if the target is a
 * program, then hand over the URL.
 */
#include "ShellUtils.h"

#include "FileOp.h"
#include "MessageDlg.h"

#include "shell/DesktopOpen.h"
#include "shell/FileOperations.h"

#include <QUrl>

bool ShellOpenFile(const QString& FileName)
{
    QUrl url;
    // Classify both judges FileName and fills url; the question and the opening below use that
    // url, not the original text.
    switch (DesktopOpen::Classify(FileName, url)) {
    case DesktopOpen::TOpenTarget::Refused:
        return false;
    case DesktopOpen::TOpenTarget::LocalProgram:
        // The question shows the local path of the classified URL, so the user confirms the very
        // target that would be opened. A No returns false, just like a refused target.
        if (!ConfirmYesNo(QStringLiteral("\"%1\" is a program or a desktop launcher; opening it may run it.\n"
                                         "Do you want to open it?")
                              .arg(url.toLocalFile())))
            return false;
        break;
    case DesktopOpen::TOpenTarget::WebAddress:
    case DesktopOpen::TOpenTarget::LocalFolder:
    case DesktopOpen::TOpenTarget::LocalDocument:
        break;
    }
    return DesktopOpen::OpenUrl(url);
}

bool ShellMoveFiles(const QString& SourceFolder, const QString& Name, const QString& DestinationFolder,
                    bool Overwrite, QString* Error)
{
    return ShellFiles::MoveEntry(SourceFolder, Name, DestinationFolder, Overwrite, Error);
}

bool ShellCopyFiles(const QString& SourceFolder, const QString& Name, const QString& DestinationFolder,
                    bool Overwrite, QString* Error)
{
    return ShellFiles::CopyEntry(SourceFolder, Name, DestinationFolder, Overwrite, Error);
}
