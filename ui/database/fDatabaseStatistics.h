#pragma once

#include "fPersistent.h"

class QLabel;
class TResBitBtn;
class TdmConnection;

// Shows how many entries, categories and bookmark sets the database of its gateway holds, counted each
// time the dialog is shown.
class TFrmDatabaseStatistics final : public TFrmPersistent
{
    Q_OBJECT

public:
    // Gateway must outlive the dialog.
    explicit TFrmDatabaseStatistics(TdmConnection& Gateway, QWidget* Parent = nullptr);
    ~TFrmDatabaseStatistics() override;

    QLabel* laEntries = nullptr;
    QLabel* laCategories = nullptr;
    QLabel* laBookmarkSets = nullptr;
    TResBitBtn* btnCancel = nullptr;

protected:
    // The placement, then the counts; a failing count is shown and the values keep their hyphens.
    void FormShow() override;

private:
    TdmConnection& FGateway;
};

// The dialog over Owner on Gateway, modal, freed when it closes.
void ShowDatabaseStatistics(TdmConnection& Gateway, QWidget* Owner);
