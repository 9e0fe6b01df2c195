#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;

namespace controls {
class TKivDBGrid;
class TKivQuery;
class TKivRefEdit;
} // namespace controls

namespace documents {

// What one run of "Копирование документов" asks for. Show: 0 copy, 1 show
// the documents, -1 finish (the dialog closed) without the repeat question;
// any other value does nothing. Keys 0 mean any (cdDocum 0: every matching
// document).
struct TCopyDocumParams
{
    int Show = 0;
    QDate FromDate;
    QDate ToDate;
    int cdClientSelf = 0;
    int cdClient = 0;
    int cdSignDocum = 0;
    int cdClientSelfTo = 0;
    int WhatToDo = 0;
    int flActivatedOut = 0;
    int cdDocum = 0;
};

// The outputs of COPY_DOCUM the client reads.
struct TCopyDocumResult
{
    int DocumCount = 0;
    int MoveCount = 0;
    int DocumErrCode = 0;
    int cdDocumErr = 0;
    int MoveErrCode = 0;
    int cdMoveErr = 0;
};

// The reason text of an error code, empty for an unknown one.
[[nodiscard]] QString CopyDocumReason(int Code);
// The counts' message and, when the copy stopped, the message where and why.
[[nodiscard]] QStringList CopyDocumMessages(const TCopyDocumResult &Result);

// COPY_DOCUM with the parameters in a transaction of the main connection:
// the messages, then "Сохранить изменения?" commits on OK and rolls back
// otherwise; true when committed. A database error rolls back and passes on.
bool RunCopyDocumProc(const TCopyDocumParams &Params);

// The dialog "Копирование документов" that asks for the parameters (the
// period preset from the working period). The target firm is required and
// differs from the source firm.
class TCopyDocumDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TCopyDocumDialog(const TCopyDocumParams &Params, QWidget *parent = nullptr);

    [[nodiscard]] TCopyDocumParams Params() const;
    void accept() override;

    QRadioButton *CopyRB = nullptr;
    QRadioButton *ShowRB = nullptr;
    QDateEdit *FromDateE = nullptr;
    QDateEdit *ToDateE = nullptr;
    controls::TKivRefEdit *FirmE = nullptr;
    controls::TKivRefEdit *ClientE = nullptr;
    controls::TKivRefEdit *SignDocumE = nullptr;
    controls::TKivRefEdit *FirmToE = nullptr;
    QCheckBox *HeadersOnlyCB = nullptr;
    QCheckBox *ActivatedOutCB = nullptr;
    QLineEdit *DocumE = nullptr;
};

// The list "Документы для копирования" of the documents the parameters
// select: "Копировать" runs the copy as the dialog's OK would (the current
// row does not choose the document) and reopens on the same row after a
// commit; "Удалить" deletes the current document through DeleteDocum.
class TCopyDocumListDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TCopyDocumListDialog(const TCopyDocumParams &Params, QWidget *parent = nullptr);

    void CopyBtnClick();
    void DelBtnClick();

    controls::TKivQuery *ListQ = nullptr;
    controls::TKivDBGrid *ListGR = nullptr;

private:
    TCopyDocumParams m_params;
};

// The select of the list and its parameters for these parameters.
[[nodiscard]] QString CopyDocumListSql(const TCopyDocumParams &Params);

// One run: the dialog, then the copy or the list by Show; false when the
// dialog was closed (Show -1).
bool RunCopyDocumOnce(TCopyDocumParams &Params);
// "Копирование документов": runs again while "Хотите повторить?" is
// answered OK, each run a fresh one in a loop.
void RunCopyDocum();

} // namespace documents
