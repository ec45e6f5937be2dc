/*
 * Fills the in-memory book list from the connection's reply; the entries set only gets its sort
 * order here.
 */
#include "dBooks.h"

#include "dConnectionVL.h"

#include "SchemaNames.h"
#include "dataset/DataPacket.h"

TdmBooks::TdmBooks(TdmConnection& Connection, QObject* Parent) : QObject(Parent), FConnection(Connection)
{
    setObjectName(QStringLiteral("dmBooks"));
    cdsBookEntries.SetIndexFieldNames(Schema::BookEntries::Ordering);
}

void TdmBooks::LoadBooks()
{
    // The reply must hold at least one element, since at(0) does not tolerate an empty list.
    cdsBooks.SetData(FConnection.FetchBooks().at(0).value<TDataPacket>());
}
