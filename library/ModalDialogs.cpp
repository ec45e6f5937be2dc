#include "ModalDialogs.h"

#include "DialogRunner.h"

#include <QDialog>

int RunModal(QDialog& Dialog)
{
    // Held for the run: a runner uninstalled while the dialog shows lives until it ends.
    const std::shared_ptr<IDialogRunner> runner = DialogRunner;
    if (!runner)
        return Dialog.exec();
    return runner->Run(Dialog, [&Dialog] { return Dialog.exec(); });
}
