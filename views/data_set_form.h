#pragma once

#include "shell/services/reopen_query.h"

#include <QDialog>
#include <QPointer>

#include <functional>

namespace views {

// The card protocol of the older list windows: a modal form told which
// list query it belongs to, whether it shows a new record and its key text;
// Saved tells the list whether to reread. Descendants open, ask to save,
// save and cancel their data.
class TDataSetForm : public QDialog
{
    Q_OBJECT

public:
    explicit TDataSetForm(QWidget *parent = nullptr);
    ~TDataSetForm() override;

    bool Saved = false;
    QPointer<shell::TReopenQuery> SourceQuery;
    bool IsNew = false;
    QString KeyValue;
    int CardParam = 0;
    bool EscCloses = false;
    std::function<void(TDataSetForm &)> OnEscape;

    virtual void OpenData() = 0;
    virtual void AskSave() = 0;
    virtual void SaveData() = 0;
    virtual void CancelData() = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace views
