/*
 * Ties a view to one record set at a time and uses that set's generation number to tell whether
 * the view's clone is out of date. SetDataSet and the Destroying event both reset the pointer, the
 * subscription and the valid flag together. RenewClone goes straight through the followed set, so
 * ask HasRecords first.
 */
#include "dataset/DataSetLink.h"

TDataSetLink::TDataSetLink(TDataSetObserver OnNotify, std::function<void()> OnDropped)
    : FOnNotify(std::move(OnNotify)), FOnDropped(std::move(OnDropped))
{
}

TDataSetLink::~TDataSetLink()
{
    SetDataSet(nullptr);
}

bool TDataSetLink::SetDataSet(TClientDataSet* Value)
{
    if (Value == FDataSet)
        return false;
    // The old set still exists here, because one being destroyed clears FDataSet through its
    // Destroying event.
    if (FDataSet && FSubscription)
        FDataSet->Unsubscribe(FSubscription);
    FDataSet = Value;
    FSubscription = 0;
    FCloneValid = false;
    if (FDataSet)
        FSubscription = FDataSet->Subscribe([this](TDataSetEvent Event, TField* Field) {
            if (Event != TDataSetEvent::Destroying) {
                if (FOnNotify)
                    FOnNotify(Event, Field);
                return;
            }
            FDataSet = nullptr;
            FSubscription = 0;
            FCloneValid = false;
            FClone->Close();
            if (FOnDropped)
                FOnDropped();
        });
    return true;
}

bool TDataSetLink::HasRecords() const
{
    return FDataSet && FDataSet->Active() && FDataSet->RecordCount() != 0;
}

bool TDataSetLink::RenewClone(bool Force)
{
    const quint64 generation = FDataSet->RecordsGeneration();
    // A clone taken at generation 5 is kept while the set still reports 5, and cloned again at 6.
    if (FCloneValid && generation == FClonedGeneration && !Force)
        return false;
    FClone->CloneCursor(*FDataSet, false);
    FClonedGeneration = generation;
    FCloneValid = true;
    return true;
}

void TDataSetLink::DropClone()
{
    if (!FCloneValid)
        return;
    FCloneValid = false;
    FClone->Close();
}
