#pragma once

// TdmBooks: the books in memory, read-only: cdsBooks holds every row of the books table.

#include "dataset/ClientDataSet.h"

#include <QObject>

class TdmConnection;

class TdmBooks final : public QObject
{
    Q_OBJECT

public:
    // Connection must outlive the module.
    explicit TdmBooks(TdmConnection& Connection, QObject* Parent = nullptr);

    // cdsBooks := every book (TdmConnection::FetchBooks). Database errors raise.
    void LoadBooks();

    TClientDataSet cdsBooks;
    // The entries of one book, ordered by "Ordering"; never loaded.
    TClientDataSet cdsBookEntries;

private:
    TdmConnection& FConnection;
};
