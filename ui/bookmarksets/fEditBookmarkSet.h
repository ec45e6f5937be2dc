#pragma once

#include "fPersistent.h"

class QLineEdit;
class TEllipsisLabel;
class TResBitBtn;
class TdmConnection;

// The name and description of a bookmark set, new or being edited. OK closes only with a name that is
// not blank; both texts are handed back exactly as typed.
class TFrmEditBookmarkSet final : public TFrmPersistent
{
    Q_OBJECT

public:
    explicit TFrmEditBookmarkSet(QWidget* Parent = nullptr);

    // The caption says whether a new set is made or one is edited.
    void SetNewMode(bool Value);
    bool NewMode() const noexcept { return FNewMode; }
    QString GetName() const;
    void SetName(const QString& Value);
    QString GetDescription() const;
    void SetDescription(const QString& Value);
    void btnOKClick();

    TEllipsisLabel* EllipsisLabel1 = nullptr;
    TEllipsisLabel* EllipsisLabel2 = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edDescription = nullptr;
    TResBitBtn* btnOK = nullptr;
    TResBitBtn* btnCancel = nullptr;

private:
    bool FNewMode = false;
};

// Asks the name and description of a new bookmark set and stores it (both trimmed) through Connection.
// Answers the new set's code, or -1 when the user cancelled or the set could not be stored.
int CreateBookmarkSetDialog(TdmConnection& Connection);
