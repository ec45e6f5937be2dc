#pragma once

#include "system/SingleInstance.h"

#include <QString>

#include <memory>

class TfrmLorvaneDbInit;

// The program block of LorvaneDBInit: one wizard per user. A later start asks the running wizard to
// come to the front and ends; the wizard counts as running until its window is gone.
class TDbInitProgram final
{
public:
    // The name of the wizard's single-instance guard.
    static QString InstanceName();

    // RuntimeFolder: where the guard's lock lives (tests pass their own).
    explicit TDbInitProgram(QString RuntimeFolder = TSingleInstance::DefaultFolder());
    ~TDbInitProgram();
    TDbInitProgram(const TDbInitProgram&) = delete;
    TDbInitProgram& operator=(const TDbInitProgram&) = delete;

    // False when another wizard runs (it has been asked to come to the front); otherwise the wizard's
    // window shows and true.
    bool Start();
    // Start, then the message loop until the wizard's window closes; the exit code.
    int Run();

    // The wizard's window, null until Start made one.
    TfrmLorvaneDbInit* Form() const noexcept { return FForm.get(); }

private:
    TSingleInstance FInstance;
    std::unique_ptr<TfrmLorvaneDbInit> FForm;
};
