#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace accounting {

// The bank details of one side of a payment order as the file gives them.
struct BankStatementParty
{
    QString bank;       // Банк1
    QString city;       // Банк2
    QString bik;        // БИК
    QString account;    // Счет
    QString corAccount; // Корсчет
    QString client;     // 1
    QString inn = QStringLiteral("Не определен");
    QString kpp;
};

// One payment order of the file, its inputs of IMPORT_BANK_DOCUMENT. A date
// the file did not give is empty: the caller puts the working period's end.
struct BankStatementOrder
{
    int line = 0; // of its "СекцияДокумент"
    QString docNumber;
    std::optional<QDate> docDate;
    std::optional<QDate> realDate;
    double summa = 0;
    BankStatementParty payer;
    BankStatementParty receiver;
    QString comment;
    int defaultSignDocum = 0; // 24 income, 25 expense, 0 neither
};

// A bank-client statement file (key=value lines in Windows-1251) read
// whole: its payment orders, or the refusal that names the line and key of
// the first fault, so that nothing of a malformed file reaches the database.
class BankStatementParser
{
public:
    static constexpr qsizetype kMaxBytes = 32 * 1024 * 1024;
    static constexpr qsizetype kMaxLine = 4096;

    // False with errorString() "Строка N: …" on a malformed file; a file
    // that does not begin with the format's header line or does not reach
    // "КонецФайла" (cut short), or holds no payment order, is refused as a
    // whole too.
    bool parse(QByteArrayView bytes);

    [[nodiscard]] const QList<BankStatementOrder> &orders() const { return m_orders; }
    // Log lines of the sections passed over (other kinds of documents).
    [[nodiscard]] const QStringList &skipped() const { return m_skipped; }
    [[nodiscard]] QString errorString() const { return m_error; }

private:
    QList<BankStatementOrder> m_orders;
    QStringList m_skipped;
    QString m_error;
};

} // namespace accounting
