#pragma once

// The settings update the layout's parts read and write their choices in: the side browser per user
// and computer, the task pane and the toolbar per user on every computer.

#include "bClasses.h"

#include <QString>

#include <memory>

enum class TLayoutScope
{
    ThisUserThisComputer,
    ThisUserAllComputers,
};

// Runs Body (given the store) in one settings update on Scope with Key open; nothing without a store.
template <class Body> void InLayoutSettings(TLayoutScope Scope, const QString& Key, Body&& body)
{
    const std::shared_ptr<ISettingsManager> store = SettingsManager;
    if (!store)
        return;
    InSettingsUpdate(*store, [&] {
        if (Scope == TLayoutScope::ThisUserThisComputer)
            store->UseThisUserThisComputer();
        else
            store->UseThisUserAllComputers();
        store->OpenKey(Key);
        body(*store);
    });
}
