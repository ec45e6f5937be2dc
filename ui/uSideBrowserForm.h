#pragma once

#include "uMainLayout.h"

#include <QPointer>

// A side browser form as the host drives it, through two of the form's own operations: the code of its
// current item and making a code current. The host deletes the form's widget; this only refers to it.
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

private:
    QPointer<TForm> FForm;
};
