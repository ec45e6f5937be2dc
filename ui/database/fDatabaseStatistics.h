#pragma once

#include "fPersistent.h"

class QLabel;
class TResBitBtn;

// Shows how many entries, categories and bookmark sets the database holds, counted each time the
// dialog is shown.
class TFrmDatabaseStatistics final : public TFrmPersistent
{
    Q_OBJECT

public:
    explicit TFrmDatabaseStatistics(QWidget* Parent = nullptr);
    ~TFrmDatabaseStatistics() override;

    QLabel* laEntries = nullptr;
    QLabel* laCategories = nullptr;
    QLabel* laBookmarkSets = nullptr;
    TResBitBtn* btnCancel = nullptr;

protected:
    // The placement, then the counts; a failing count is shown and the values keep their hyphens.
    void FormShow() override;
};

// The dialog over Owner, modal, freed when it closes.
void ShowDatabaseStatistics(QWidget* Owner);
