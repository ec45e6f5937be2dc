#pragma once

#include "bClasses.h"

#include <QString>

class TClientDataSet;
class TdmConnection;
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
    TMRUListProvider(TdmConnection& Connection, const TColourScheme& Colours);

    // TdmConnection::AddMRUItem for the current user (UserCode is not passed on). A text longer than
    // the column allows (80 characters) is refused by the database and raises.
    void AddItem(int UserCode, int ListCode, const QString& Text) override;
    // The grid's highlight gradient and the size grip's colour (the form background) from Colours; an
    // object that is not an IMRUListForm raises Exception.
    void StyleListForm(QObject* Form) override;
    // Every user's items of the list ListName whose text begins with Prefix as typed (its "%", "_" and
    // "[" are plain characters), ordered by text; answers the list's code, 0 (and no items) when there
    // is no list of that name.
    int LoadItems(const QString& ListName, const QString& Prefix, TClientDataSet& DataSet) override;
    // The code of CurrentUser; raises Exception when there is none.
    int GetUserCode() override;

private:
    TdmConnection& FConnection;
    const TColourScheme& FColours;
};
