/*
 * Lets the user pick a bank statement file, parses it and passes each order to a stored procedure,
 * all inside one transaction. LoadBtnClick drives the path: choose, check, parse, import, commit,
 * then log the outcome and reopen the journals concerned. Nothing reaches the database unless the
 * whole file parsed, and an exception during the import leaves without a commit. The log collects
 * the lines of each load in the dialog and can be saved as text.
 */
#include "accounting/bank_import_form.h"

#include "accounting/bank_exchange/bank_statement_parser.h"
#include "accounting/bank_exchange_folder.h"
#include "platform/data/connection.h"
#include "platform/data/param.h"
#include "platform/data/stored_proc.h"
#include "platform/data/transaction.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/helpers/code_page_text.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "views/document_list.h"
#include "views/entry_points.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace accounting {

namespace {

const QString kImportCaption = QStringLiteral("Выберите файл");
const QString kImportFilter = QStringLiteral("Текстовые файлы (*.txt)");
const QString kImportAlias = QStringLiteral("DURVABASE");

// Falls back to today when the settings are not there or their text is not a date in the form
// "31.12.2024".
QDate importStopDate()
{
    if (!shell::StoreVars)
        return QDate::currentDate();
    const QDate d = QDate::fromString(shell::StoreVars->StopDate(), QStringLiteral("dd.MM.yyyy"));
    return d.isValid() ? d : QDate::currentDate();
}

// Payer and receiver take the same eight parameters under different prefixes: "PAYER_" with
// "INNIN" gives PAYER_INNIN. The names must match the procedure's own.
void importParty(data::StoredProc &proc, const QString &prefix, const BankStatementParty &party)
{
    const auto set = [&](const char *suffix, const QString &value) {
        proc.ParamByName(prefix + QLatin1String(suffix)).setAsString(value);
    };
    set("CLIENTIN", party.client);
    set("INNIN", party.inn);
    set("KPPIN", party.kpp);
    set("ACCOUNTIN", party.account);
    set("CORACCOUNTIN", party.corAccount);
    set("BIKIN", party.bik);
    set("BANKIN", party.bank);
    set("CITYIN", party.city);
}

} // namespace

// Opens no transaction itself: the caller holds one around the call, so that an order failing
// halfway does not leave the earlier ones behind.
BankImportCounts ImportBankOrders(data::Connection &db, const QList<BankStatementOrder> &orders, const QDate &stopDate)
{
    BankImportCounts counts;
    if (orders.isEmpty())
        return counts;
    data::StoredProc proc(db);
    proc.setStoredProcName(QStringLiteral("IMPORT_BANK_DOCUMENT"));
    // Prepared once and run for each order. Every input is set again on each pass, so no value
    // carries over from the order before.
    proc.Prepare();
    for (const BankStatementOrder &order : orders) {
        // The file's "Дата" is the date the money was received; a document without "ДатаПоступило" or
        // "ДатаСписано" is dated the working period's end, as is a missing date received.
        const QDate real = order.realDate.value_or(stopDate);
        const QDate date = order.docDate.value_or(stopDate);
        proc.ParamByName(QStringLiteral("DOCNUMBERIN")).setAsString(order.docNumber);
        // Both dates go in as date-times at the start of the day, so the hour of the import plays
        // no part.
        proc.ParamByName(QStringLiteral("DOCDATEIN")).setValue(date.startOfDay(), data::FieldType::DateTime);
        proc.ParamByName(QStringLiteral("REALDATEIN")).setValue(real.startOfDay(), data::FieldType::DateTime);
        proc.ParamByName(QStringLiteral("SUMMAIN")).setAsFloat(order.summa);
        importParty(proc, QStringLiteral("PAYER_"), order.payer);
        importParty(proc, QStringLiteral("RECIEVER_"), order.receiver);
        proc.ParamByName(QStringLiteral("COMMENTIN")).setAsString(order.comment);
        proc.ParamByName(QStringLiteral("DEFAULT_CDSIGNDOCUM")).setAsInteger(order.defaultSignDocum);
        proc.ExecProc();
        counts.clients += proc.ParamByName(QStringLiteral("CLIENT_COUNT")).AsInteger();
        counts.accounts += proc.ParamByName(QStringLiteral("ACCOUNT_COUNT")).AsInteger();
        counts.documents += proc.ParamByName(QStringLiteral("DOCUMENT_COUNT")).AsInteger();
        // A message from the procedure does not stop the loop. It is gathered for the log, and the
        // order's counts are added all the same.
        const QString message = proc.ParamByName(QStringLiteral("ERROR_MSG")).AsString();
        if (!message.isEmpty())
            counts.messages << message;
    }
    return counts;
}

TBankImportForm::TBankImportForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BankImportForm"));
    setWindowTitle(kImportCaption);
    auto *layout = new QVBoxLayout(this);
    LogMemo = new QPlainTextEdit(this);
    LogMemo->setObjectName(QStringLiteral("LogMemo"));
    LogMemo->setReadOnly(true);
    LogMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    LogMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LogMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(LogMemo, 1);
    auto *buttons = new QHBoxLayout;
    const auto button = [&](QPushButton *&b, const char *name, const QString &text) {
        b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default, so without this Enter would press one of
        // them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    button(OpenBtn, "OpenBtn", QStringLiteral("Открыть..."));
    button(LoadBtn, "LoadBtn", QStringLiteral("Загрузить..."));
    button(SaveResultsBtn, "SaveResultsBtn", QStringLiteral("Сохранить результаты в файл..."));
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Each handler runs inside ui::guarded, which is where the exception rethrown by LoadBtnClick
    // arrives.
    connect(OpenBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { OpenBtnClick(); }, this); });
    connect(LoadBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { LoadBtnClick(); }, this); });
    connect(SaveResultsBtn, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { SaveResultsBtnClick(); }, this); });
    resize(720, 420);
}

TBankImportForm::~TBankImportForm() = default;

void TBankImportForm::setFileName(const QString &path)
{
    m_fileName = path;
    setWindowTitle(path.isEmpty() ? kImportCaption : path);
}

void TBankImportForm::log(const QString &line)
{
    LogMemo->appendPlainText(line);
}

// False means the user cancelled, and the earlier choice is kept; LoadBtnClick relies on this to
// stop.
bool TBankImportForm::OpenBtnClick()
{
    ui::FileRequest request;
    request.caption = kImportCaption;
    request.filter = kImportFilter;
    request.defaultSuffix = QStringLiteral("txt");
    // Starts at the file chosen before, if there is one, else in the exchange folder with a
    // suggested name.
    request.folder = m_fileName.isEmpty() ? BankExchangeFolder() : QFileInfo(m_fileName).absolutePath();
    request.fileName = m_fileName.isEmpty() ? QStringLiteral("Kl_to_1C.txt") : QFileInfo(m_fileName).fileName();
    const std::optional<QString> path = ui::DialogService::instance().AskFile(request);
    if (!path)
        return false;
    setFileName(*path);
    return true;
}

// The chosen name is kept after a load, so a second press reads the same file again. False covers
// a cancelled choice as well as each refusal.
bool TBankImportForm::LoadBtnClick()
{
    ui::DialogService &dialogs = ui::DialogService::instance();
    // A bare name would be read from whatever the current folder is: the
    // file is always one the user chose.
    if (m_fileName.isEmpty() && !OpenBtnClick())
        return false;
    QFile file(m_fileName);
    if (!QFileInfo(m_fileName).isFile()) {
        dialogs.MessageBox(QStringLiteral("Ошибка"), QStringLiteral("Файл не найден!"), ui::MessageKind::Error,
                           {ui::Button::Ok});
        return false;
    }
    // Tested before the file is read, so without a connection no parsing is done and the log gets
    // no entry.
    if (!shell::DrugDataModule || !shell::DrugDataModule->MainBase().Connected()) {
        dialogs.MessageBox(QStringLiteral("Ошибка"),
                           QStringLiteral("База данных ") + kImportAlias + QStringLiteral(" не найдена!"),
                           ui::MessageKind::Error, {ui::Button::Ok});
        return false;
    }
    log(QStringLiteral("Файл : ") + m_fileName);
    BankStatementParser parser;
    QString refusal;
    // The chain stops at the first refusal: the size is checked before opening, so that an
    // oversized file is not read into memory.
    if (QFileInfo(m_fileName).size() > BankStatementParser::kMaxBytes) {
        refusal = QStringLiteral("Файл больше 32 МБ: это не выписка банк-клиента");
    } else if (!file.open(QIODevice::ReadOnly)) {
        refusal = QStringLiteral("Не удалось прочитать файл %1: %2").arg(m_fileName, file.errorString());
    } else if (!parser.parse(file.readAll())) {
        refusal = parser.errorString();
    }
    if (!refusal.isEmpty()) {
        log(refusal);
        log(QStringLiteral("Файл не загружен."));
        dialogs.MessageBox(QStringLiteral("Ошибка"), refusal, ui::MessageKind::Error, {ui::Button::Ok});
        return false;
    }
    // Lines the parser passed over are logged but do not hold up the import.
    for (const QString &line : parser.skipped())
        log(line);

    data::Connection &db = shell::DrugDataModule->MainBase();
    BankImportCounts counts;
    dialogs.ShowWait(QStringLiteral("Загрузка"));
    try {
        // Declared inside the try block, so on an exception it is destroyed, uncommitted, before
        // the handler runs.
        data::Transaction transaction(db);
        counts = ImportBankOrders(db, parser.orders(), importStopDate());
        transaction.commit();
    } catch (...) {
        // The wait notice is taken down on both paths, here before the exception travels on to the
        // caller.
        dialogs.HideWait();
        log(QStringLiteral("Загрузка прервана, ничего из файла не загружено."));
        throw;
    }
    dialogs.HideWait();
    // Logged after the commit: these messages concern orders of a load that went through.
    for (const QString &message : counts.messages)
        log(message);
    log(QStringLiteral("Загрузка завершена. Добавлено %1 клиентов и %2 банковских реквизитов. Добавлено %3 документов.")
            .arg(counts.clients)
            .arg(counts.accounts)
            .arg(counts.documents));
    // The journals of statements and their lines show what the import made.
    if (counts.documents > 0)
        RefreshStatementJournals();
    dialogs.ShowMessage(QStringLiteral("Загрузка завершена"));
    return true;
}

// Open forms of other kinds fail the cast and are passed over, as are document lists without a
// journal. The rest are reopened at their current document, so the user's place is kept.
void RefreshStatementJournals()
{
    for (QObject *form : ui::ViewFormList::instance().forms()) {
        auto *journal = qobject_cast<views::TDocumentListForm *>(form);
        const views::TDocumentList *list = journal ? journal->Journal() : nullptr;
        if (!list)
            continue;
        // Besides the statement types themselves, type 0 and the types that JournalFollows ties to
        // statements are reopened.
        const int type = list->cdSignDocum();
        if (type == 0 || type == kStatementType || type == kStatementIncome || type == kStatementExpense
            || views::JournalFollows(type, kStatementType))
            journal->ReopenAt(journal->CurrentDocum());
    }
}

bool TBankImportForm::SaveResultsBtnClick()
{
    ui::FileRequest request;
    request.save = true;
    request.caption = QStringLiteral("Сохранить результаты");
    request.filter = kImportFilter;
    request.defaultSuffix = QStringLiteral("txt");
    request.folder = BankExchangeFolder();
    request.fileName = QStringLiteral("Результаты.txt");
    const std::optional<QString> path = ui::DialogService::instance().AskFile(request);
    if (!path)
        return false;
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed save
    // leaves an earlier file of that name untouched.
    QSaveFile out(*path);
    QString text = LogMemo->toPlainText();
    // toPlainText separates lines with a bare LF; the file gets CR LF, with one more pair added
    // after the last line.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // The order matters: each step runs just when the one before succeeded, and commit comes last.
    if (!out.open(QIODevice::WriteOnly) || out.write(shell::toWin1251(text + QStringLiteral("\r\n"))) < 0
        || !out.commit()) {
        ui::DialogService::instance().ErrorBox(
            QStringLiteral("Не удалось сохранить результаты в %1: %2").arg(*path, out.errorString()));
        return false;
    }
    return true;
}

// The form lives for the length of exec, so a log not saved is gone once the dialog closes.
void ShowBankImport()
{
    TBankImportForm form;
    form.exec();
}

// Has to run before the name "ShowBankImport" is called through the entry points. The arguments
// are ignored and the result is an empty QVariant.
void RegisterBankImport()
{
    views::TEntryPoints::instance().RegisterCall(QStringLiteral("ShowBankImport"), [](const QVariantList &) {
        ShowBankImport();
        return QVariant();
    });
}

} // namespace accounting
