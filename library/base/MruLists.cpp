/*
 * Loads and extends a named list through the global MRU-list provider, which is looked up again on
 * each call and must be installed by then.
 */
#include "MruLists.h"

#include "bClasses.h"

#include "dataset/ClientDataSet.h"
#include "system/Exceptions.h"

namespace {
// A prefix no entry starts with: a load that only learns the list's code.
const QString CodeOnlyPrefix = QStringLiteral("***");

IMRUListProvider& Provider()
{
    if (!MRUListProvider)
        throw Exception(QStringLiteral("The most-recently-used lists are not available."));
    return *MRUListProvider;
}
} // namespace

TMRUList::TMRUList(QString Name) : FName(std::move(Name)), FItems(std::make_unique<TClientDataSet>()) {}

// Defined here because destroying the unique_ptr needs the complete TClientDataSet, which the
// header only declares.
TMRUList::~TMRUList() = default;

void TMRUList::Load(const QString& Filter)
{
    FListCode = Provider().LoadItems(FName, Filter, *FItems);
}

void TMRUList::Add(const QString& Text)
{
    if (Text.trimmed().isEmpty())
        return;
    IMRUListProvider& provider = Provider();
    // AddItem identifies the list by its code, so the code must be known first. This load also
    // hands FItems to the provider.
    if (FListCode == 0)
        Load(CodeOnlyPrefix);
    provider.AddItem(provider.GetUserCode(), FListCode, Text);
}
