#pragma once

#include "fEntryBrowser.h"
#include "fStatusBar.h"

#include <QPointer>

class QFrame;
class TResBitBtn;
class TdmMain;

// The entry picker: a full entry browser with its search bar, in which the user searches for and
// highlights one stored entry, but opens, edits, marks and drags none (its view commands and marking
// are off, its files panel starts hidden). Select is enabled while the result holds a row. Its search
// is the key search of the search bar, whatever the main window browses. An entry it must refuse (the
// entry that files to be moved come from) cannot be selected: Select then says so and the picker stays.
class TFrmSelectEntry final : public TFrmStatusBar, public IEntryPickerHost
{
    Q_OBJECT

public:
    // Main: the main data module whose entries it shows. WindowHost: the host of the program's main
    // window, looked up at every call; none without.
    explicit TFrmSelectEntry(TdmMain& Main, QWidget* Parent = nullptr,
                             std::function<IEntryBrowserHost*()> WindowHost = {});
    ~TFrmSelectEntry() override;

    // The highlighted entry; 0 without one.
    int GetSelectedEntryCode() const;
    // The entry Select refuses; 0 none.
    void SetRefusedEntry(int Code) { FRefusedEntry = Code; }
    int RefusedEntry() const noexcept { return FRefusedEntry; }
    TfrmEntryBrowser& Browser() const noexcept { return *FBrowser; }

    void EntryPickerDataChanged() override;

    // ---- components, each named as its member
    QFrame* paBrowse = nullptr;
    TResBitBtn* btnSelect = nullptr;
    TResBitBtn* btnCancel = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void hideEvent(QHideEvent* Event) override;
    // Select on the refused entry stays.
    void done(int Result) override;

private:
    TdmMain& FMain;
    // What the picker's entry browser asks of the main window.
    std::unique_ptr<IEntryBrowserHost> FWindowHost;
    TfrmEntryBrowser* FBrowser = nullptr; // owned through paBrowse
    int FRefusedEntry = 0;
};

// The picker kept between calls while "Persistent entry selection search results" is on; empty at
// start and whenever the picker is freed.
extern QPointer<TFrmSelectEntry> FrmSelectEntry;

// Shows the picker of the entries of Main modally over Owner (the main window, which owns a kept picker);
// a picker it makes asks the main window's host through WindowHost. True on
// Select, with the entry's code in Code; false on Cancel, leaving Code as it was. Refused (0: none)
// cannot be selected. With the setting off every call makes a fresh picker and frees it afterwards,
// also when showing fails; with it on, the picker of the previous call shows again with its result,
// its highlighted entry and its placement.
bool SelectEntryDialog(TdmMain& Main, int& Code, int Refused = 0, QWidget* Owner = nullptr,
                       std::function<IEntryBrowserHost*()> WindowHost = {});
