#pragma once

#include "dataset/ClientDataSet.h"

#include <functional>
#include <memory>

// What a view of a record set (a grid) keeps of it: the subscription to one record set at a time, ended
// by the view's end, and the view's own cursor on that set's records (a clone), so that painting never
// moves the set. The link passes on every notification but the last; when the set is being destroyed,
// the link forgets it and drops the clone first, and then tells OnDropped. Giving it another record set,
// or destroying the link, ends the subscription.
class TDataSetLink final
{
public:
    TDataSetLink(TDataSetObserver OnNotify, std::function<void()> OnDropped);
    ~TDataSetLink();
    TDataSetLink(const TDataSetLink&) = delete;
    TDataSetLink& operator=(const TDataSetLink&) = delete;

    // The record set followed, or nullptr.
    TClientDataSet* DataSet() const noexcept { return FDataSet; }
    // Follows Value (nullptr: none), the clone to be renewed; false, changing nothing, when it is the one
    // followed already.
    bool SetDataSet(TClientDataSet* Value);
    // A record set is followed, active, and holds records.
    bool HasRecords() const;

    // The view's cursor on the followed set's records; always there, valid after RenewClone.
    TClientDataSet* Clone() const noexcept { return FClone.get(); }
    bool CloneValid() const noexcept { return FCloneValid; }
    // Clones the followed set's cursor again when its records changed since the last clone, when there
    // is no valid clone, or when Force; true when it did. A mere move of the set's cursor keeps the clone,
    // so following the cursor costs the same whatever the number of records. The set must hold records.
    bool RenewClone(bool Force = false);
    // Closes the clone until the next RenewClone.
    void DropClone();

private:
    TDataSetObserver FOnNotify;
    std::function<void()> FOnDropped;
    TClientDataSet* FDataSet = nullptr;
    int FSubscription = 0;
    std::unique_ptr<TClientDataSet> FClone = std::make_unique<TClientDataSet>();
    bool FCloneValid = false;
    quint64 FClonedGeneration = 0;
};
