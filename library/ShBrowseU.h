#pragma once

#include <QSet>
#include <QString>

#include <functional>

class QFileDialog;

// The folder picker, over Qt's own folder dialog (not the desktop's native one, so that the caption
// and the title apply everywhere and tests can drive it).
class TShBrowse
{
public:
    // Answers whether the OK button is enabled for the folder now selected.
    using TSelChangeEvent = std::function<bool(TShBrowse* Sender, const QString& Folder)>;

    // Browse flags of the option numbers 0..14 (7 and 12 have none).
    static int OptionFlag(int Option);

    QString Caption = QStringLiteral("Browse for Folder"); // window caption
    QString Title = QStringLiteral("Select folder");       // text above the folder list
    QString InitialFolder;                                 // folder selected when the dialog opens
    QString Folder;                                        // the chosen folder
    int Left = 0;                                          // position; centred when either is 0
    int Top = 0;
    int ImageIndex = 0; // no system image list here: always 0
    TSelChangeEvent OnSelChange;
    QFileDialog* DialogHandle = nullptr; // the dialog while it is open

    const QSet<int>& Options() const { return FOptions; }
    // Replaces the options and rebuilds the flags word from them.
    void SetOptions(const QSet<int>& Value);
    int Flags() const { return FFlags; }

    // Shows the dialog modally; true with Folder set when the user confirmed a folder. Of the flags,
    // "include files" (0x4000) shows files too; the others describe what Qt's dialog always does
    // (edit box, new-folder button, resizable) or have no meaning here (computers, printers, URLs).
    bool Execute();

private:
    QSet<int> FOptions;
    int FFlags = 0;
};
