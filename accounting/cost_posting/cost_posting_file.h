#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace accounting {

// One non-blank line of a cost-posting file, sliced by its fixed positions
// (1-based): 1-2 the comment's code, 3-6 the debit account, 7-11 the debit
// analytic account, 12-15 the credit account, 16-19 the purchase-ledger
// line, 20-35 the sum. Slices are trimmed; a line shorter than 35 characters
// is refused: it was cut.
struct CostPostingLine
{
    int number = 0; // in the file, counting every line
    QString text;   // as the file has it
    QString code;
    QString debet;
    QString debetAnalytical;
    QString credit;
    QString pack;
    QString summaText;
    std::optional<double> summa; // empty: error() says why
    QString error;               // "Строка N, позиции 20-35 (сумма): …"; empty when the line reads
};

// A fixed-column text file of cost postings: its Windows-1251 bytes decoded
// (positions count the text's characters), split at CRLF, LF or CR, filtered
// by the account mask and sliced into lines. Pure rules, no database.
class CostPostingFile
{
public:
    static constexpr qsizetype kMaxBytes = 16 * 1024 * 1024;
    static constexpr int kMaskLength = 9;

    // The file as text; refused (false) over kMaxBytes.
    bool setBytes(QByteArrayView bytes);
    void setText(const QString &text);

    // The mask as its edit shows it: position k (1-9) stands for character
    // k + 2 of a line; a blank (or a position past the mask's end) takes any.
    // Lines not matching it are dropped, blank lines are kept out; a line
    // cut shorter than its 35 characters stays, to refuse the file.
    void setMask(const QString &mask);
    [[nodiscard]] const QString &mask() const { return m_mask; }

    // The lines that pass the mask, in file order, with their file numbers.
    [[nodiscard]] const QList<CostPostingLine> &lines() const { return m_lines; }
    // Their texts, as the window's upper box shows them.
    [[nodiscard]] QStringList texts() const;

    [[nodiscard]] static bool MatchesMask(const QString &line, const QString &mask);
    [[nodiscard]] static CostPostingLine ReadLine(const QString &text, int number);
    // "1234,50", "1234.50" and " 12 " read alike whatever the workstation's
    // separator; anything else (a second separator, letters, blanks inside)
    // is no number.
    [[nodiscard]] static std::optional<double> ParseSum(const QString &text);
    [[nodiscard]] static QStringList SplitLines(const QString &text);

private:
    void rebuild();

    QString m_text;
    QString m_mask;
    QList<CostPostingLine> m_lines;
};

} // namespace accounting
