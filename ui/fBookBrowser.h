#pragma once

#include "dMainVL.h"
#include "uMainLayout.h"

#include <QWidget>

#include <memory>

class QFrame;
class TCustomDrawnSplitter;
class TFancierDBGrid;
class TdmBooks;
class TdmConnection;

// The side browser of the books: the rows of the books table by title, above an empty list. Choosing a
// book lists no entries, so the entry browser keeps what it shows; there is no current book to keep.
class TfrmBookBrowser final : public QWidget, public ISideBrowserForm, public IColourSchemeClient
{
    Q_OBJECT

public:
    // Reads every book; database errors raise.
    explicit TfrmBookBrowser(TdmConnection& Connection, QWidget* Parent = nullptr);
    ~TfrmBookBrowser() override;

    // Always -1: no book is current.
    int GetCurrentBook() const { return -1; }
    // Nothing: a book lists no entries.
    void SelectBook(int) {}

    QWidget* Widget() override { return this; }
    int CurrentCode() const override { return GetCurrentBook(); }
    void SelectCode(int Code) override { SelectBook(Code); }
    void ApplyColourScheme() override;

    TdmBooks& Books() const noexcept { return *FBooks; }

    // ---- components, each named as its member
    TCustomDrawnSplitter* splitter = nullptr;
    QFrame* paTop = nullptr;
    TFancierDBGrid* grBooks = nullptr;
    QFrame* Panel1 = nullptr;
    TFancierDBGrid* grBookEntries = nullptr; // no records

protected:
    void showEvent(QShowEvent* Event) override;

private:
    std::unique_ptr<TdmBooks> FBooks;
};
