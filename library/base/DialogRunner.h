#pragma once

#include "GlobalScope.h"

#include <functional>
#include <memory>

class QObject;

// The seam every modal dialog of the forms passes, without widget code: a form runs a dialog with
// RunModal (ModalDialogs.h of the controls), which hands it to the installed runner, or runs its exec()
// when none is installed (the programs install none). A test installs its scripted fake, which answers
// each dialog from a queue.
class IDialogRunner
{
public:
    virtual ~IDialogRunner() = default;
    // Runs Dialog (a QDialog) modally: Exec runs its exec() and answers its result. Answers the
    // dialog's result, as exec() does.
    virtual int Run(QObject& Dialog, const std::function<int()>& Exec) = 0;
};

// The runner in force; empty when the dialogs run their exec() as they stand.
extern std::shared_ptr<IDialogRunner> DialogRunner;
using TDialogRunnerScope = TGlobalScope<DialogRunner>;
