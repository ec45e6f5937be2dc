#pragma once

#include "dMainVL.h"
#include "fStatusBar.h"

#include <memory>

class QFrame;
class TClientDataSet;
class TDataSetLink;
class TResBitBtn;
class TdmMain;
class TfrmBookmarkSetBrowser;

// "Manage bookmark sets": new, edit and delete sets in memory, then Save sends every change in one call
// and closes with the Yes result (QMessageBox::Yes). Sets whose code is below 100 (the default set) are
// neither edited nor deleted. Closing with unsaved changes asks whether to save them.
class TfrmBookmarkSetManager final : public TFrmStatusBar, public IColourSchemeClient
{
    Q_OBJECT

public:
    static constexpr int SavedResult = 6;

    // The sets of the connection of Main, which must outlive the dialog, in its colours.
    explicit TfrmBookmarkSetManager(TdmMain& Main, QWidget* Parent = nullptr);
    ~TfrmBookmarkSetManager() override;

    // The embedded browser's sets, as saved once the dialog answered SavedResult.
    TClientDataSet& GetDataset() const;
    TfrmBookmarkSetBrowser* Browser() const noexcept { return FBrowser; }
    void ApplyColourScheme() override;

    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnSaveClick();
    // Every close passes here (Exit, Esc, the close box, Save): unsaved changes are asked about first.
    void done(int Result) override;

    QFrame* paContainer = nullptr;
    QFrame* Bevel1 = nullptr;
    TResBitBtn* btnNew = nullptr;
    TResBitBtn* btnEdit = nullptr;
    TResBitBtn* btnDelete = nullptr;
    TResBitBtn* btnSave = nullptr;
    TResBitBtn* btnCancel = nullptr;

protected:
    void FormShow() override;

private:
    bool IsDefaultSet() const;
    bool HasChanges() const;
    void UpdateButtons();
    void Save();

    TdmMain& FMain;
    TfrmBookmarkSetBrowser* FBrowser = nullptr;
    std::unique_ptr<TDataSetLink> dsBookmarkSets;
};
