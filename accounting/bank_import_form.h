#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace data {
class Connection;
}

namespace accounting {

struct BankStatementOrder;

// The sums of one import over every payment order of the file.
struct BankImportCounts
{
    int clients = 0;
    int accounts = 0;
    int documents = 0;
    QStringList messages; // the procedure's ERROR_MSG texts, in file order
};

// Hands each order to IMPORT_BANK_DOCUMENT through one prepared procedure in
// the connection's explicit transaction (the caller's), a missing date
// replaced by stopDate. throws data::Error when a call fails.
[[nodiscard]] BankImportCounts ImportBankOrders(data::Connection &db, const QList<BankStatementOrder> &orders,
                                                const QDate &stopDate);

// "Выберите файл": the bank-client statement file chosen, read whole and
// refused when malformed, then loaded in one transaction with its log.
class TBankImportForm : public QDialog
{
    Q_OBJECT

public:
    explicit TBankImportForm(QWidget *parent = nullptr);
    ~TBankImportForm() override;

    // "Открыть...": false when cancelled.
    bool OpenBtnClick();
    // "Загрузить...": false when nothing was loaded (cancelled, refused).
    bool LoadBtnClick();
    // "Сохранить результаты в файл...".
    bool SaveResultsBtnClick();

    [[nodiscard]] QString fileName() const { return m_fileName; }
    void setFileName(const QString &path);

    QPlainTextEdit *LogMemo = nullptr;
    QPushButton *OpenBtn = nullptr;
    QPushButton *LoadBtn = nullptr;
    QPushButton *SaveResultsBtn = nullptr;

private:
    void log(const QString &line);

    QString m_fileName;
};

// The open journals of statements (23), their lines (24, 25), all documents
// and those that follow statements, reopened on the document they stood on.
inline constexpr int kStatementType = 23;
inline constexpr int kStatementIncome = 24;
inline constexpr int kStatementExpense = 25;
void RefreshStatementJournals();

// The menu's "ShowBankImport": the form, modal.
void ShowBankImport();
void RegisterBankImport();

} // namespace accounting
