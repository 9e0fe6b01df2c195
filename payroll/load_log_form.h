#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QPlainTextEdit;

namespace data {
class Connection;
class Query;
} // namespace data

namespace payroll {

struct TextTableLayout;
struct TextTableRow;

// The window every payroll text load shows at its end: the log of its
// remarks (LogMemo), the source-file question, and the one frame that reads
// a table whole and writes its rows in one transaction, so that a refusal or
// a database error leaves nothing behind. The loads' windows derive from it.
class TLoadLogForm : public QDialog
{
    Q_OBJECT

public:
    explicit TLoadLogForm(const QString &objectName, QWidget *parent = nullptr);
    ~TLoadLogForm() override;

    QPlainTextEdit *LogMemo = nullptr;

    void log(const QString &line);
    [[nodiscard]] QStringList logLines() const;

    // The open-file question for the table (OpenSrcFileDlg); none when cancelled.
    [[nodiscard]] std::optional<QString> askSourceFile();

    // Reads the file by the layout; a refusal goes to the log and answers
    // false. rows() then holds the qualifying rows.
    bool readTable(const QString &path, const TextTableLayout &layout);
    [[nodiscard]] const std::vector<TextTableRow> &rows() const { return m_rows; }
    [[nodiscard]] const QString &fileName() const { return m_fileName; }

    // Runs each row in one transaction of the program's connection,
    // committed after the last. A database error rolls all of it back, ends
    // the log with what failed and on which line, and answers false. A
    // rehearsal runs the same and rolls all of it back at the end, so that
    // its log is the real run's and nothing stays.
    bool writeRows(const std::function<void(const TextTableRow &row)> &each, bool rehearsal = false);

    // The text of the refusal or failure that ended the last read or write.
    [[nodiscard]] const QString &failure() const { return m_failure; }
    // A refusal found after the read: logged, and nothing is written.
    void setFailure(const QString &text);

    // Shows a load's window modally at its end; a test replaces the showing
    // (null restores exec()).
    using ModalShower = std::function<void(QDialog &)>;
    static void ShowModal(QDialog &dialog);
    static void SetModalShower(ModalShower shower);

protected:
    [[nodiscard]] data::Connection &db() const;
    // A statement of the form's, prepared on its first use.
    data::Query *statement(const char *name, const QString &sql);

private:
    std::vector<TextTableRow> m_rows;
    QString m_fileName;
    QString m_failure;
};

// The first row's integer of a select, or none without a row.
[[nodiscard]] std::optional<int> selectInteger(data::Query &query);

} // namespace payroll
