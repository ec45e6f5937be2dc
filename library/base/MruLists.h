#pragma once

// TMRUList: one named most-recently-used list of texts, kept in the database and reached through the
// MRU-list provider (MRUListProvider). The list holds the entries of its last load; the edit observer
// and its drop-down (MruListControls, fMRUList) show them under an edit.

#include <QString>

#include <memory>

class TClientDataSet;

class TMRUList final
{
public:
    // An empty list of that name; ListCode 0 until it is loaded once.
    explicit TMRUList(QString Name);
    ~TMRUList();
    TMRUList(const TMRUList&) = delete;
    TMRUList& operator=(const TMRUList&) = delete;

    const QString& Name() const noexcept { return FName; }
    // The code of the list in the database; 0 until a load found the list.
    int ListCode() const noexcept { return FListCode; }
    // The field of Items that holds each entry's text (names match ignoring case).
    static inline const QString TextField = QStringLiteral("text");
    // The loaded entries in alphabetical order; field TextField holds each entry's text. Inactive until
    // the first load.
    TClientDataSet& Items() const noexcept { return *FItems; }

    // Items := the entries of the list whose text begins with Filter (every entry for an empty Filter),
    // compared ignoring letter case and accents; ListCode := the list's code. Database errors raise.
    void Load(const QString& Filter);
    // Adds Text (untrimmed) to the list unless it holds it already; nothing for a text that is blank
    // after trimming. A list never loaded first learns its code (a load that matches no entry). Database
    // errors raise, a text longer than the database allows (80 characters) among them; the list stays
    // as it was and can be used further.
    void Add(const QString& Text);

private:
    QString FName;
    int FListCode = 0;
    std::unique_ptr<TClientDataSet> FItems;
};
