/*
 * One built-in user passes the login and each right check; category management alone is
 * switchable.
 */
#include "UserMgrVL.h"

TUser* CurrentUser = nullptr;

TUser::TUser() : FCode(1), FName(QStringLiteral("DEFAULT")) {}

bool TUser::HasRight(int Right) const
{
    Q_UNUSED(Right);
    return true;
}

bool TUser::CanManageCategories() const
{
    return FCanManageCategories;
}

bool TUser::Login()
{
    return true;
}
