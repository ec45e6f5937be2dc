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
    // Always true; with false the category browser forbids moving categories.
    bool CanManageCategories() const;
    // Always true, without asking anything.
    bool Login();

private:
    int FCode;
    QString FName;
};

// The one user of the run: created and freed by the main data module, which sets this with a
// TCurrentUserScope; nullptr outside its life.
extern TUser* CurrentUser;
using TCurrentUserScope = TGlobalScope<CurrentUser>;
