#pragma once

#include "uMainLayout.h"

#include <QPointer>

// A side browser form as the host drives it, through the form's own operations: the code of its current
// item and making a code current, and those of the category browser (the selection lock and the
// rebuild) and of the bookmark-set browser (its record set let go, taken back and reloaded) where the
// form has them. The host deletes the form's widget; this only refers to it.
template <class TForm, int (TForm::*CurrentCodeOf)() const, void (TForm::*Select)(int)>
class TSideBrowserForm final : public ISideBrowserForm
{
public:
    explicit TSideBrowserForm(TForm* Form) : FForm(Form) {}
    QWidget* Widget() override { return FForm; }
    int CurrentCode() const override { return FForm ? (FForm.data()->*CurrentCodeOf)() : -1; }
    void SelectCode(int Code) override
    {
        if (FForm)
            (FForm.data()->*Select)(Code);
    }

    void LockSelection() override
    {
        if constexpr (requires(TForm & Form) { Form.LockSelection(); })
            if (FForm)
                FForm->LockSelection();
    }
    void RebuildTree() override
    {
        if constexpr (requires(TForm & Form) { Form.RebuildTree(); })
            if (FForm)
                FForm->RebuildTree();
    }
    void UnlockSelection() override
    {
        if constexpr (requires(TForm & Form) { Form.UnlockSelection(); })
            if (FForm)
                FForm->UnlockSelection();
    }
    void DetachDataset() override
    {
        if constexpr (requires(TForm & Form) { Form.DetachDataset(); })
            if (FForm)
                FForm->DetachDataset();
    }
    void AttachDataset() override
    {
        if constexpr (requires(TForm & Form) { Form.AttachDataset(); })
            if (FForm)
                FForm->AttachDataset();
    }
    void ReloadFrom(const TClientDataSet& Data) override
    {
        if constexpr (requires(TForm & Form) { Form.ReloadFrom(Data); })
            if (FForm)
                FForm->ReloadFrom(Data);
    }

private:
    QPointer<TForm> FForm;
};
