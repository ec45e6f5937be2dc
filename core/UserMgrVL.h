#pragma once

#include "GlobalScope.h"

#include <QString>

// The current user. Lorvane has one user: code 1, name "DEFAULT", with every right; no login dialog
// exists. The code goes with MRU items and search requests, the name with the settings rows.
class TUser final
{
public:
    TUser();

    int Code() const noexcept { return FCode; }
    const QString& Name() const noexcept { return FName; }

    // Callers pass 3 (create entries); always true.
    bool HasRight(int Right) const;
    // True unless withdrawn with SetCanManageCategories; without it the category browser forbids moving
    // categories and the category manager shows the tree only.
    bool CanManageCategories() const;
    // The one user has every right; the category forms are tried without this one through it.
    void SetCanManageCategories(bool Value) { FCanManageCategories = Value; }
    // Always true, without asking anything.
    bool Login();

private:
    int FCode;
    QString FName;
    bool FCanManageCategories = true;
};

// The one user of the run: created and freed by the main data module; set with a TCurrentUserScope by
// the composition root that made the module, while the module runs; nullptr outside that time.
extern TUser* CurrentUser;
using TCurrentUserScope = TGlobalScope<CurrentUser>;
