/*
 * Carries a text load from the file question to the log window. Reading keeps the qualifying rows
 * and the file name in the form, and writing then walks those rows inside one transaction, handing
 * each to the derived load. The derived loads take their queries from the form, which makes them
 * on the same connection, so what they execute belongs to that transaction. Remarks, refusals and
 * failures all end up in the log memo, and the last refusal or failure is also kept as text.
 */
#include "payroll/load_log_form.h"

#include "payroll/text_table_reader.h"
#include "platform/data/connection.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace payroll {

namespace {

// One shower is shared by all load windows of the process; it starts empty, which means a plain
// exec().
TLoadLogForm::ModalShower &llfShower()
{
    static TLoadLogForm::ModalShower shower;
    return shower;
}

} // namespace

void TLoadLogForm::ShowModal(QDialog &dialog)
{
    if (llfShower())
        llfShower()(dialog);
    else
        dialog.exec();
}

void TLoadLogForm::SetModalShower(ModalShower shower)
{
    llfShower() = std::move(shower);
}

// Only records and logs the text; the caller must itself refrain from calling writeRows.
void TLoadLogForm::setFailure(const QString &text)
{
    m_failure = text;
    log(text);
}

TLoadLogForm::TLoadLogForm(const QString &objectName, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(objectName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    LogMemo = new QPlainTextEdit(this);
    LogMemo->setObjectName(QStringLiteral("LogMemo"));
    LogMemo->setReadOnly(true);
    LogMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    LogMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(LogMemo);
    resize(760, 460);
}

TLoadLogForm::~TLoadLogForm() = default;

void TLoadLogForm::log(const QString &line)
{
    LogMemo->appendPlainText(line);
}

QStringList TLoadLogForm::logLines() const
{
    const QString text = LogMemo->toPlainText();
    // Splitting an empty text would give a list of one empty line, not an empty list.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

std::optional<QString> TLoadLogForm::askSourceFile()
{
    ui::FileRequest request;
    request.caption = QStringLiteral("Открыть файл для загрузки");
    request.filter = QStringLiteral("Текстовые файлы (*.txt *.prn *.csv);;Все файлы (*)");
    // Without the settings object the dialog simply gets no starting folder.
    request.folder = shell::DBIni
                         ? shell::DBIni->ReadString(QStringLiteral("Payroll"), QStringLiteral("LoadFolder"), QString())
                         : QString();
    std::optional<QString> path = ui::DialogService::instance().AskFile(request);
    // An empty path counts as a cancelled question, so callers test only for none.
    if (path && path->isEmpty())
        path.reset();
    return path;
}

bool TLoadLogForm::readTable(const QString &path, const TextTableLayout &layout)
{
    // The name is taken before reading, so it belongs to this file even when the read is refused.
    m_fileName = QFileInfo(path).fileName();
    m_failure.clear();
    TextTableReader reader;
    if (!reader.readFile(path, layout)) {
        // The rows of an earlier read must not survive a refusal, or a later write would store
        // them.
        m_rows.clear();
        m_failure = reader.errorString();
        log(m_failure);
        return false;
    }
    m_rows = reader.rows();
    return true;
}

bool TLoadLogForm::writeRows(const std::function<void(const TextTableRow &row)> &each, bool rehearsal)
{
    int line = 0;
    try {
        // The connection is asked for inside the try, so a missing one is logged like any other
        // database error.
        data::Transaction transaction(db());
        for (const TextTableRow &row : m_rows) {
            line = row.line;
            each(row);
        }
        // From here no row is to blame: a failing commit must not be reported with the number of
        // the last row.
        line = 0;
        if (rehearsal)
            transaction.rollback();
        else
            transaction.commit();
        // The count is of the rows read, including those the load skipped with a remark.
        log(QStringLiteral("Загрузка завершена: строк для загрузки в файле \"%1\": %2")
                .arg(m_fileName)
                .arg(m_rows.size()));
        if (rehearsal)
            log(QStringLiteral("Предварительный тест: в базу ничего не записано"));
    } catch (const data::Error &e) {
        m_failure = QStringLiteral("Загрузка прервана, ничего не записано: ") + e.message();
        if (line > 0)
            m_failure += QStringLiteral(" (файл \"%1\", строка %2)").arg(m_fileName).arg(line);
        log(m_failure);
        return false;
    }
    return true;
}

data::Connection &TLoadLogForm::db() const
{
    if (!shell::DrugDataModule)
        throw data::Error(QStringLiteral("Нет соединения с базой данных"));
    return shell::DrugDataModule->MainBase();
}

// Queries are found by object name among the form's own children, and the SQL is used only on the
// first call. One name must therefore always stand for one SQL text. The form owns the queries.
data::Query *TLoadLogForm::statement(const char *name, const QString &sql)
{
    if (auto *q = findChild<data::Query *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
        return q;
    auto *q = new data::Query(db(), this);
    q->setObjectName(QLatin1String(name));
    q->setSQL(sql);
    q->Prepare();
    return q;
}

// Parameters must be set before the call. The query is closed first, so that opening it runs it
// again with the new values, and closed again at the end.
std::optional<int> selectInteger(data::Query &query)
{
    query.Close();
    query.Open();
    std::optional<int> value;
    if (!query.IsEmpty())
        value = query.Fields(0)->AsInteger();
    query.Close();
    return value;
}

} // namespace payroll
