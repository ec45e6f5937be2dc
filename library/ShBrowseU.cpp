/*
 * Lets the user pick a folder in Qt's file dialog. SetOptions turns option numbers into the bits
 * of FFlags, and Execute reads them with the other settings when it builds the dialog, so all must
 * be set beforehand.
 */
#include "ShBrowseU.h"

#include "ModalDialogs.h"
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>

namespace {
constexpr int BifBrowseIncludeFiles = 0x4000;
}

int TShBrowse::OptionFlag(int Option)
{
    static constexpr int flags[15] = {0x1000, 0x2000, 0x4000, 0x80, 0x2, 0x10, 0x40, 0,
                                      0x8,    0x1,    0x8000, 0x4,  0,   0x40, 0x20};
    // A number outside 0 to 14 adds no bit; option 2 gives 0x4000, which also lists files.
    return Option >= 0 && Option < 15 ? flags[Option] : 0;
}

void TShBrowse::SetOptions(const QSet<int>& Value)
{
    FOptions = Value;
    FFlags = 0;
    for (const int option : FOptions)
        FFlags |= OptionFlag(option);
}

bool TShBrowse::Execute()
{
    QFileDialog dialog;
    // The button box searched for below exists only in Qt's own dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, (FFlags & BifBrowseIncludeFiles) == 0);
    if (!Caption.isEmpty())
        dialog.setWindowTitle(Caption);
    dialog.setLabelText(QFileDialog::LookIn, Title);
    if (!InitialFolder.isEmpty())
        dialog.setDirectory(InitialFolder);
    // Both must be nonzero: with Left 100 and Top 0 Qt chooses the place.
    if (Left != 0 && Top != 0)
        dialog.move(Left, Top);
    if (OnSelChange) {
        QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog,
                         [this, &dialog](const QString& Path) {
                             // Written at every change, so with a handler set Folder can differ
                             // even after a cancel.
                             Folder = QDir::cleanPath(Path);
                             const bool enable = OnSelChange(this, Folder);
                             if (auto* box = dialog.findChild<QDialogButtonBox*>())
                                 for (QAbstractButton* button : box->buttons())
                                     if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                                         button->setEnabled(enable);
                         });
    }
    DialogHandle = &dialog;
    const bool accepted = RunModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // The dialog is local, so the pointer is cleared before either return.
    DialogHandle = nullptr;
    if (!accepted)
        return false;
    Folder = QDir::cleanPath(dialog.selectedFiles().constFirst().trimmed());
    ImageIndex = 0;
    return true;
}
