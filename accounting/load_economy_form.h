#pragma once

#include "accounting/cost_posting/cost_posting_file.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

class QAction;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace data {
class Connection;
}

namespace accounting {

// What a test run or a load made of the lines: the result box's lines
// (each file line with what the database said), whether any line failed and
// how many operations were inserted.
struct CostPostingRun
{
    QStringList results;
    bool errors = false;
    int inserted = 0;
};

// The test run: every line's sum read and CDECONOMY_CHECK_AND_CREATE asked
// through one prepared select, in one transaction of its own (create: the
// missing accounts and templates are made and kept). throws data::Error.
[[nodiscard]] CostPostingRun TestCostPostings(data::Connection &db, const QList<CostPostingLine> &lines,
                                              int cdClientSelf, const QDate &date, bool create);
// The load: the same check without creating, one operation a good line,
// all in one transaction. A refused line or a failed statement rolls it all
// back: throws std::runtime_error "Загрузка прервана, ничего не записано: "
// with the line and the reason.
[[nodiscard]] CostPostingRun LoadCostPostingLines(data::Connection &db, const QList<CostPostingLine> &lines,
                                                  int cdDocum, int cdClientSelf, const QDate &date);

// "Загрузка проводок по затратам": the lines of a fixed-column file of cost
// postings, filtered by the account mask, tested against the templates and
// loaded as business operations of one document, with a protocol beside the
// file.
class TLoadEconomyF : public QDialog
{
    Q_OBJECT

public:
    TLoadEconomyF(int cdDocum, int cdClientSelf, const QDate &date, QWidget *parent = nullptr);
    ~TLoadEconomyF() override;

    // "Открыть...": false when cancelled or refused.
    bool OpenMIClick();
    // Reads the file into the upper box (refused over 16 MiB or unreadable).
    bool OpenFile(const QString &path);
    // Leaving the mask edit or Enter in it: the file's lines again, filtered.
    void MaskEditExit();
    // "Тест": true when every line passed.
    bool TestMIClick();
    // "Загрузка": true when the operations were written.
    bool LoadMIClick();

    // The protocol: the file's name cut before its first "." with "_.log",
    // in the file's folder.
    [[nodiscard]] QString LogFileName() const;
    [[nodiscard]] const CostPostingFile &file() const { return m_file; }
    // The document the operations are loaded onto.
    [[nodiscard]] int cdDocum() const { return m_cdDocum; }

    QAction *OpenMI = nullptr;
    QAction *ProtocolMI = nullptr;
    QAction *TestMI = nullptr;
    QAction *LoadMI = nullptr;
    QLineEdit *FileNameEdit = nullptr;
    QLineEdit *MaskEdit = nullptr;
    QCheckBox *CreateCB = nullptr;
    QPlainTextEdit *SourceMemo = nullptr;
    QPlainTextEdit *ResultMemo = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload();
    void setBusy(bool busy);
    void writeProtocol(const QString &title);
    [[nodiscard]] QString maskText() const;

    int m_cdDocum = 0;
    int m_cdClientSelf = 0;
    QDate m_date;
    QString m_fileName;
    QByteArray m_bytes;
    CostPostingFile m_file;
    QString m_testedMask; // the mask of the last clean test run
};

// The window, modal; "Неверная дата: «…»" and nothing opened when the date
// text does not read by the short date format. Returns the modal result.
int ShowLoadEconomy(int cdDocum, int cdClientSelf, const QString &DateText);
void RegisterLoadEconomy();

} // namespace accounting
