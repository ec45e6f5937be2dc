#pragma once

#include "dMainVL.h"
#include "uMainLayout.h"

#include <QWidget>

#include <memory>

class QFrame;
class TCustomDrawnSplitter;
class TFancierDBGrid;
class TdmBooks;

// The side browser of the books: the rows of the books table by title, above an empty list. Choosing a
// book lists no entries, so the entry browser keeps what it shows; there is no current book to keep.
class TfrmBookBrowser final : public QWidget, public IColourSchemeClient
{
    Q_OBJECT

public:
    // Reads every book through the connection of Main, in its colours; database errors raise.
    explicit TfrmBookBrowser(TdmMain& Main, QWidget* Parent = nullptr);
    ~TfrmBookBrowser() override;

    // Always -1: no book is current.
    int GetCurrentBook() const { return -1; }
    // Nothing: a book lists no entries.
    void SelectBook(int) {}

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
    TdmMain& FMain;
    std::unique_ptr<TdmBooks> FBooks;
};

// The book browser in Parent as the side-browser host drives it (kind 2). The host frees the form's
// widget, then the object returned.
std::unique_ptr<ISideBrowserForm> CreateBookBrowser(TdmMain& Main, QWidget* Parent);
