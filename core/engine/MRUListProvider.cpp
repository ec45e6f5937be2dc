/*
 * Feeds the drop-down lists of recent texts from the database and stores new texts there.
 * LoadItems fills the caller's record set with the matching texts and answers the list's code;
 * AddItem takes such a list code and writes under the user code copied at construction. Reading is
 * not limited to that user, while adding is.
 */
#include "engine/MRUListProvider.h"

#include "IUiServices.h"
#include "MruLists.h"
#include "UserMgrVL.h"
#include "bClasses.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainVL.h"
#include "engine/Categories.h"
#include "engine/EngineSupport.h"
#include "engine/EntryData.h"
#include "engine/FileLists.h"

#include "SchemaNames.h"
#include "dataset/ClientDataSet.h"
#include "shell/DropComboTarget.h"
#include "system/Exceptions.h"

#include <algorithm>

using namespace EngineSupport;
namespace {
// The escape character of the prefix patterns.
const QChar PatternEscape = QLatin1Char('\\');

// Prefix + "%" as a like() pattern whose prefix matches only itself: the escape character and the
// pattern characters "%", "_" and "[" of Prefix are escaped.
QString PrefixPattern(const QString& Prefix)
{
    QString pattern;
    pattern.reserve(Prefix.size() + 8);
    for (const QChar c : Prefix) {
        // The escape character must itself be escaped, or a typed backslash would change the
        // meaning of the character after it. For example, 50%_a becomes 50\%\_a and, with the
        // closing wildcard, 50\%\_a%.
        if (c == PatternEscape || c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
            pattern += PatternEscape;
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}
} // namespace

TMRUListProvider::TMRUListProvider(TdmConnection& Connection, const TColourScheme& Colours, const TUser& User)
    : FConnection(Connection), FColours(Colours), FUserCode(User.Code())
{
}

void TMRUListProvider::AddItem(int /*UserCode*/, int ListCode, const QString& Text)
{
    FConnection.AddMRUItem(FUserCode, ListCode, Text);
}

void TMRUListProvider::StyleListForm(QObject* Form)
{
    // The cast also gives nullptr for a null Form, so that raises too.
    auto* form = dynamic_cast<IMRUListForm*>(Form);
    if (!form)
        throw Exception(QStringLiteral("Invalid class typecast"));
    form->SetListColours(FColours.FColourHighlightStart, FColours.FColourHighlightEnd,
                         FColours.FColourFormBackground);
}

int TMRUListProvider::LoadItems(const QString& ListName, const QString& Prefix, TClientDataSet& DataSet)
{
    namespace Items = Schema::MRUListItems;
    namespace Lists = Schema::MRULists;
    TQueryRequest items{QStringLiteral("SELECT %1.%3, %1.%4, %1.%5, %1.%6 FROM %1 JOIN %2 ON %1.%4 = %2.%7 "
                                       "WHERE %2.%8 = ?1")
                            .arg(Items::Table, Lists::Table, Items::Code, Items::MRUList, Items::User,
                                 Items::Text, Lists::Code, Lists::Name),
                        {ListName}};
    if (!Prefix.isEmpty()) {
        // The character after ESCAPE must stay the same as PatternEscape. Without a prefix, both
        // this condition and its parameter ?2 are left out.
        items.Sql += QStringLiteral(" AND %1.%2 LIKE ?2 ESCAPE '\\'").arg(Items::Table, Items::Text);
        items.Params.append(PrefixPattern(Prefix));
    }
    // Asked separately because the join gives no row when no text matches, and the list's code is
    // still needed then.
    const TQueryRequest code{
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1").arg(Lists::Code, Lists::Table, Lists::Name),
        {ListName}};
    TClientDataSet list;
    // Requests and record sets pair up by position.
    FConnection.FetchQueries({items, code}, {&DataSet, &list});
    // Ordered by the field the lists read, the column Text.
    DataSet.SetIndexFieldNames(TMRUList::TextField);
    return list.IsEmpty() ? 0 : list.FieldByName(QString(Lists::Code))->AsInteger();
}

int TMRUListProvider::GetUserCode()
{
    return FUserCode;
}
