#pragma once

#include "dataset/ClientDataSet.h"

#include <functional>

// The subscription of one owner (a grid, an observer) to one record set at a time, ended by its owner's
// end. The link follows the record set it is given and passes on every notification but the last; when
// that record set is being destroyed, the link forgets it first and then tells OnDropped. Giving it
// another record set, or destroying the link, ends the subscription.
class TDataSetLink final
{
public:
    TDataSetLink(TDataSetObserver OnNotify, std::function<void()> OnDropped);
    ~TDataSetLink();
    TDataSetLink(const TDataSetLink&) = delete;
    TDataSetLink& operator=(const TDataSetLink&) = delete;

    // The record set followed, or nullptr.
    TClientDataSet* DataSet() const noexcept { return FDataSet; }
    // Follows Value (nullptr: none); false, changing nothing, when it is the one followed already.
    bool SetDataSet(TClientDataSet* Value);

private:
    TDataSetObserver FOnNotify;
    std::function<void()> FOnDropped;
    TClientDataSet* FDataSet = nullptr;
    int FSubscription = 0;
};
