#pragma once

#include "bClasses.h"

#include <QString>

class TClientDataSet;
class TdmConnection;
class TUser;
struct TColourScheme;

// The MRU-list provider of the program: the lists and their texts are the rows of MRULists and
// MRUListItems, reached through the gateway; the drop-down takes the colours of the colour scheme in
// force (the main data module's).
// List names and texts compare ignoring letter case and accents ("Recent searches" finds the seeded
// "Recent Searches").
class TMRUListProvider final : public IMRUListProvider
{
public:
    // Connection and Colours must outlive the provider; Colours is read whenever a drop-down is coloured.
    // The texts it adds are User's (its code is kept: the user need not outlive the provider).
    TMRUListProvider(TdmConnection& Connection, const TColourScheme& Colours, const TUser& User);

    // TdmConnection::AddMRUItem for the provider's user (UserCode is not passed on). A text longer than
    // the column allows (80 characters) is refused by the database and raises.
    void AddItem(int UserCode, int ListCode, const QString& Text) override;
    // The grid's highlight gradient and the size grip's colour (the form background) from Colours; an
    // object that is not an IMRUListForm raises Exception.
    void StyleListForm(QObject* Form) override;
    // Every user's items of the list ListName whose text begins with Prefix as typed (its "%", "_" and
    // "[" are plain characters), ordered by text; answers the list's code, 0 (and no items) when there
    // is no list of that name.
    int LoadItems(const QString& ListName, const QString& Prefix, TClientDataSet& DataSet) override;
    // The code of the provider's user.
    int GetUserCode() override;

private:
    TdmConnection& FConnection;
    const TColourScheme& FColours;
    const int FUserCode;
};
