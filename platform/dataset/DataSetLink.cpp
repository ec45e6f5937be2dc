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
    if (FDataSet && FSubscription)
        FDataSet->Unsubscribe(FSubscription);
    FDataSet = Value;
    FSubscription = 0;
    if (FDataSet)
        FSubscription = FDataSet->Subscribe([this](TDataSetEvent Event, TField* Field) {
            if (Event != TDataSetEvent::Destroying) {
                if (FOnNotify)
                    FOnNotify(Event, Field);
                return;
            }
            FDataSet = nullptr;
            FSubscription = 0;
            if (FOnDropped)
                FOnDropped();
        });
    return true;
}
