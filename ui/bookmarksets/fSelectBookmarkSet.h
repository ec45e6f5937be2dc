#pragma once

#include "fStatusBar.h"

class QFrame;
class TResBitBtn;
class TdmMain;
class TfrmBookmarkSetBrowser;

// Picks one bookmark set from the list of every set; Select is offered only while there is a set.
class TFrmSelectBookmarkSet final : public TFrmStatusBar
{
    Q_OBJECT

public:
    // The sets of the connection of Main, which must outlive the dialog.
    explicit TFrmSelectBookmarkSet(TdmMain& Main, QWidget* Parent = nullptr);

    // The highlighted set's code; -1 without one.
    int GetSelectedSetCode() const;
    TfrmBookmarkSetBrowser* Browser() const noexcept { return FBrowser; }

    QFrame* paBrowse = nullptr;
    TResBitBtn* btnSelect = nullptr;
    TResBitBtn* btnCancel = nullptr;

protected:
    void FormShow() override;

private:
    TfrmBookmarkSetBrowser* FBrowser = nullptr;
};

// The select dialog over Owner (the main window) on the sets of Main: true with the chosen set's code in
// Code; false when cancelled, Code left as it was.
bool SelectBookmarkSetDialog(TdmMain& Main, int& Code, QWidget* Owner);
