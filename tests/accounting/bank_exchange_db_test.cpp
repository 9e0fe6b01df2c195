// The bank-client exchange on the demo database: the payment-order export
// window with its settings, refusals and file handling, and the statement
// import through a recording procedure and through the real one.
#include "accounting/bank_exchange/plat_export_writer.h"
#include "accounting/bank_import_form.h"
#include "accounting/plat_export.h"
#include "controls/kiv_date_edit.h"
#include "controls/kiv_query.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/variant.h"
#include "shell/helpers/code_page_text.h"
#include "shell/services/store_vars.h"
#include "tests/support/demo_session.h"
#include "tests/views/documents_fixture.h"
#include "views/document_list.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using accounting::PlatExportOutcome;
using accounting::TBankImportForm;
using accounting::TPlatExportForm;

// The folder comes from the build as a string literal macro, so the tests find the demo
// descriptions whatever the current directory is.
const QString kBankDemoDir = QStringLiteral(ERP_BANK_DEMO_DIR);

// Gives an empty array for a file that cannot be opened, so a missing file and an empty one look
// the same; tests that care use QFile::exists.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held. The assertion leaves only this function when the file cannot be
// opened, and the calling test runs on with a recorded failure.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The demo database as DURVABASE with the settings object and a working
// context in ООО «Ромашка» (1010), the exchange folder a temporary one.
class BankExchangeTest : public viewstest::DocumentsTest
{
protected:
    // The base set-up comes first, since the options are written through the session it opens. A
    // test may later replace these options with its own.
    void SetUp() override
    {
        DocumentsTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        // The option names a subfolder that is not created here, so a run also shows whether the
        // export can make its folder; tests that put a file there beforehand create it themselves.
        setOption(1010, QStringLiteral("General"), QStringLiteral("BankFolder"), exchangePath());
        // The demo's description of account 2 (layout "1"), by its full path.
        setOption(1010, QStringLiteral("BANK"), QStringLiteral("2"),
                  kBankDemoDir + QStringLiteral("/platexport-1.txt"));
    }

    // The query becomes a derived table, so it has to be a single select without a closing
    // semicolon and with a distinct name for each column.
    int count(const QString &sql)
    {
        return selectOne(QStringLiteral("select count(*) from (") + sql + QStringLiteral(") T")).toInt();
    }

    QString exchangePath() const { return m_folder.path() + QStringLiteral("/bank"); }
    // The name comes from the description, whose first line in describe() is "zobran-1.txt WIN",
    // joined to the exchange folder from the options.
    QString target() const { return exchangePath() + QStringLiteral("/zobran-1.txt"); }

    // The export window on account 2 of ООО «Ромашка» and the demo orders' day.
    std::unique_ptr<TPlatExportForm> exportForm(const QDate &date = QDate::currentDate())
    {
        auto form = std::make_unique<TPlatExportForm>();
        form->setAccount(2, QStringLiteral("ООО «Ромашка»"), QStringLiteral("ПАО «Первый банк»"),
                         QStringLiteral("40702810400000000002"));
        // The date edit takes a day number counted from 30 December 1899, so 1 January 1900 would
        // be 2. Only the start of the period is set; the end stays as the form made it.
        form->FromDE->SetDate(QDate(1899, 12, 30).daysTo(date));
        return form;
    }

    // A description of account 2 with the given query, in the exchange folder.
    void describe(const QString &sql)
    {
        // The file has the shape the loader reads: a line with the output name and encoding, the
        // query, a blank line, then the fields with their numbers. It is stored outside the
        // exchange folder, so folder listings do not count it.
        const QString path = m_folder.path() + QStringLiteral("/own.txt");
        writeAll(path, shell::toWin1251(QStringLiteral("zobran-1.txt WIN\r\n") + sql
                                        + QStringLiteral("\r\n\r\nDOCNUMBER 10\r\nCHARGE_KBK 5\r\n")));
        // Replaces the demo description set up for account 2, so the next export uses this query.
        setOption(1010, QStringLiteral("BANK"), QStringLiteral("2"), path);
    }

    // Removed with everything in it when the fixture goes. Each test gets a fixture of its own, so
    // files of one test are not seen by another.
    QTemporaryDir m_folder;
};

TEST_F(BankExchangeTest, ExportNeedsAnAccountAndOrders)
{
    // This form never had setAccount called, so the export must stop at the missing account before
    // it looks for orders.
    TPlatExportForm none;
    none.ExportMIClick();
    EXPECT_EQ(answerer.messageTexts(),
              QStringList{QStringLiteral("Не выбран счет по которому делаем выгрузку платежек.")});
    // A day long before the demo's orders gives an empty result, which is reported without asking
    // for confirmation and without making a file.
    auto form = exportForm(QDate(2001, 1, 1));
    form->ExportMIClick();
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Платежки не найдены."));
    EXPECT_FALSE(QFile::exists(target()));
    // The exchange folder is the user's alone.
    EXPECT_EQ(QFile::permissions(exchangePath()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

// The window shows the bank and number of the account it exports, the
// session firm's, whatever texts an earlier firm left behind (a firm changed
// in the main window's quick panel keeps the account's key only).
TEST_F(BankExchangeTest, ExportShowsTheBankAndNumberOfTheAccountItWrites)
{
    // Firm, account key and both texts are shared by the whole process, so their values are kept
    // here and put back at the end for the tests that follow.
    const int firm = shell::StoreVars->cdClientSelf();
    const rtl::Variant account = shell::cdAccountClientSelfGlb;
    const QString bank = shell::BankGlb;
    const QString number = shell::AccountGlb;
    shell::StoreVars->SetcdClientSelf(1010);
    // The key says account 2 while the two texts set next describe another account. Init has to go
    // by the key and look up bank and number itself.
    shell::cdAccountClientSelfGlb = rtl::Variant(2);
    shell::BankGlb = QStringLiteral("АО «Тверской банк»");
    shell::AccountGlb = QStringLiteral("40702810500000000003");
    TPlatExportForm form;
    bool cancel = false;
    form.Init(false, cancel);
    EXPECT_EQ(form.accountKey(), 2);
    EXPECT_EQ(form.BankE->text(), QStringLiteral("ПАО «Первый банк»"));
    EXPECT_EQ(form.AccountE->text(), QStringLiteral("40702810400000000002"));
    shell::StoreVars->SetcdClientSelf(firm);
    shell::cdAccountClientSelfGlb = account;
    shell::BankGlb = bank;
    shell::AccountGlb = number;
}

// One window makes two runs over the same orders, first answered No and then Yes, so the file can
// be compared before and after.
TEST_F(BankExchangeTest, ExportAsksForTheCountAndNoKeepsTheOldFile)
{
    QDir().mkpath(exchangePath());
    writeAll(target(), "old");
    auto form = exportForm();
    // The answer is queued before the click because the question is asked inside it, and the click
    // returns only when the export is over.
    answerer.answer(ui::Button::No);
    form->ExportMIClick();
    // How many orders the demo has for today is not fixed here, so the count is taken from the
    // first run and used for the texts and the file of the second.
    const int rows = form->lastOutcome().rows;
    EXPECT_EQ(form->lastOutcome().kind, PlatExportOutcome::Kind::Declined);
    EXPECT_GE(rows, 1);
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Выбрано %1 платежек. Делаем выгрузку ?").arg(rows));
    // A declined export must leave the earlier file byte for byte as it was, so the target may not
    // be opened for writing before the answer.
    EXPECT_EQ(readAll(target()), QByteArray("old"));

    // The file replaced keeps the permissions it had.
    const auto kept = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    // Group read is added so that the rights differ from the owner-only ones a private new file
    // would have; a replacement that lost the old rights would show.
    ASSERT_TRUE(QFile::setPermissions(target(), kept));
    answerer.answer(ui::Button::Yes);
    form->ExportMIClick();
    EXPECT_EQ(form->lastOutcome().kind, PlatExportOutcome::Kind::Written);
    // the user is told where the file went
    EXPECT_EQ(answerer.messageTexts().last(),
              QStringLiteral("Выгружено платежек: %1. Файл: %2").arg(rows).arg(QDir::toNativeSeparators(target())));
    // Qt reports the current user's rights in bits of their own beside the owner's. The mask
    // leaves those out, so that the remainder can be compared with the rights that were set.
    const auto ownerGroupOther = QFileDevice::Permissions(0x7077);
    EXPECT_EQ(QFile::permissions(target()) & ownerGroupOther, kept);
    const QByteArray file = readAll(target());
    EXPECT_TRUE(file.startsWith("Content-Type=doc/payment\r\n\r\nDOCNUMBER=")) << file.left(200).data();
    // A value shorter than its field is filled up with blanks on the right: 201 takes three
    // characters and seven blanks follow, ten in all.
    EXPECT_TRUE(file.contains("\r\n\r\nDOCNUMBER=201       \r\n"));
    // Each order opens after a blank line, the first one too because of the header line above it,
    // so the number of such openings equals the number of orders.
    EXPECT_EQ(file.count("\r\n\r\nDOCNUMBER="), rows);
    EXPECT_TRUE(file.contains(shell::toWin1251(QStringLiteral("RECVNAME=АО «Молочный завод»")))) << file.data();
    EXPECT_TRUE(file.contains("IS_CHARGE=0\r\n"));
    // The target must be alone in the folder, so a working file used while writing would have to
    // be gone by now.
    EXPECT_EQ(QDir(exchangePath()).entryList(QDir::Files), QStringList{QStringLiteral("zobran-1.txt")});
}

TEST_F(BankExchangeTest, TypedNumbersAreValuesNotSql)
{
    // Moves back to the first of the month: on the 17th, 1 - 17 = -16 days. The wider period is
    // meant to take in more than today's orders, leaving the number field to narrow them.
    auto form = exportForm(QDate::currentDate().addDays(1 - QDate::currentDate().day()));
    // Pasted into the query, this text would close the list and add a condition true for all rows.
    // Passed as a value it is just a number no order has, hence no rows.
    form->PlatNumberE->setText(QStringLiteral("200') or (1=1"));
    form->ExportMIClick();
    EXPECT_EQ(form->lastOutcome().kind, PlatExportOutcome::Kind::NoRows);
    // One character over the limit of 30, so it is refused with the full number in the message and
    // not shortened into one that might match.
    form->PlatNumberE->setText(QString(31, QLatin1Char('7')));
    form->ExportMIClick();
    EXPECT_EQ(form->lastOutcome().message,
              QStringLiteral("Номер платежки длиннее 30 символов: «%1»").arg(QString(31, QLatin1Char('7'))));
    // The field holds a list parted by commas: blanks around a number are dropped, and the empty
    // piece after the last comma does not count as a number. Of 7 and 200 one order is found.
    form->PlatNumberE->setText(QStringLiteral(" 7, 200 ,"));
    answerer.answer(ui::Button::No);
    form->ExportMIClick();
    EXPECT_EQ(form->lastOutcome().rows, 1);
}

// Covers two stages: descriptions and layouts refused before a file exists, then a valid export
// whose file cannot be put in place.
TEST_F(BankExchangeTest, ExportRefusesWhatItCannotWriteWhole)
{
    // A query the export accepts: it takes the account and both dates, and no other parameter. The
    // cases below spoil it in one respect at a time or use another query.
    const QString orders = QStringLiteral("select D.cdDocum, D.DocNumber, '' as CHARGE_KBK from DocumRef D\r\n"
                                          "where D.cdAccountClientSelf = :cdAccountClientSelf\r\n"
                                          "and D.DocDate >= :DateStart and D.DocDate < :DateStop + 1");
    // The cases in turn: a statement that changes data, a block that is not a select, a parameter
    // nobody fills, a query without dates, a layout name with a trailing blank, and a layout
    // asking for a column the query lacks. The fifth shows that layout names are compared exactly.
    const struct
    {
        QString sql;
        QString layout;
        QString error;
    } cases[] = {
        {QStringLiteral("update DocumRef set Comment = 'x' where cdDocum = :cdAccountClientSelf"), QStringLiteral("1"),
         QStringLiteral("запрос должен быть одним select")},
        {QStringLiteral("execute block returns (cdDocum integer) as begin suspend; end"), QStringLiteral("1"),
         QStringLiteral("запрос должен быть одним select")},
        {orders + QStringLiteral(" and D.cdClient = :cdClient"), QStringLiteral("1"),
         QStringLiteral("лишний параметр :CDCLIENT")},
        {QStringLiteral("select cdDocum from DocumRef where cdAccountClientSelf = :cdAccountClientSelf"),
         QStringLiteral("1"), QStringLiteral("нет параметра :DateStart")},
        {orders, QStringLiteral("1 "), QStringLiteral("Неизвестный формат выгрузки «1 »")},
        {orders, QStringLiteral("2"), QStringLiteral("Формат выгрузки «2»: в запросе нет поля SENDINN")},
    };
    for (const auto &c : cases) {
        describe(c.sql);
        // The layout of an account is stored under PlatExportBank followed by the account's key,
        // here 2. It is set anew for each case together with the description.
        setOption(1010, QStringLiteral("BANK"), QStringLiteral("PlatExportBank2"), c.layout);
        auto form = exportForm();
        form->ExportMIClick();
        EXPECT_EQ(form->lastOutcome().kind, PlatExportOutcome::Kind::Refused) << c.sql.toStdString();
        EXPECT_TRUE(form->lastOutcome().message.contains(c.error)) << form->lastOutcome().message.toStdString();
        // The refusal has to come before the output is touched, so no case may leave even an empty
        // file.
        EXPECT_FALSE(QFile::exists(target()));
    }
    // The first case would have put this comment on a document had its update been run, so a count
    // of 0 shows that the text was refused before execution.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from DocumRef where Comment = 'x'")).toInt(), 0);

    // A file that cannot be replaced: the target is a folder. Nothing is
    // left behind, and the folder stays as it was.
    describe(orders);
    setOption(1010, QStringLiteral("BANK"), QStringLiteral("PlatExportBank2"), QStringLiteral("3"));
    // Makes a folder with the very name of the output file, which a file cannot replace.
    QDir().mkpath(target());
    auto form = exportForm();
    // The rows are valid this time, so the question does come up; Yes is needed to get as far as
    // writing the file.
    answerer.answer(ui::Button::Yes);
    form->ExportMIClick();
    EXPECT_EQ(form->lastOutcome().kind, PlatExportOutcome::Kind::Refused);
    EXPECT_TRUE(form->lastOutcome().message.startsWith(QStringLiteral("Не удалось записать файл выгрузки")));
    // Hidden files are listed as well, so a working file with a leading dot would also be found.
    // The folder standing at the target is not a file and does not appear.
    EXPECT_EQ(QDir(exchangePath()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The file as it was made before rows were written as they came: the whole
// result read into a table of every column's text, display text and number,
// then written at once.
QByteArray platWholeResultFile(data::Connection &db, const accounting::PlatExportDescription &description,
                               const QString &layout, int account, const QDate &date)
{
    data::Query q(db);
    q.setSQL(description.sql);
    q.ParamByName(QStringLiteral("cdAccountClientSelf")).setAsInteger(account);
    // Start and end are the same day, matching the single day given to the export this result is
    // compared with.
    q.ParamByName(QStringLiteral("DateStart")).setValue(date, data::FieldType::Date);
    q.ParamByName(QStringLiteral("DateStop")).setValue(date, data::FieldType::Date);
    q.Open();
    // The formats must be on the fields before the first row is read, because DisplayText is taken
    // row by row below. Options are applied to numbers and dates only; a field without options or
    // missing from the result is passed over.
    for (const accounting::ExportFieldLine &field : description.fields) {
        data::Field *f = field.options.isEmpty() ? nullptr : q.FindField(field.name);
        if (f && (data::isNumericType(f->DataType()) || data::isDateTimeType(f->DataType()))) {
            f->setDisplayFormat(field.options);
            // A date field gets the same options as its edit mask as well as its display format; a
            // number needs only the latter.
            if (data::isDateTimeType(f->DataType()))
                f->setEditMask(field.options);
        }
    }
    accounting::PlatExportTable table;
    table.names = q.fieldNames();
    for (q.First(); !q.Eof(); q.Next()) {
        QList<accounting::PlatExportCell> row;
        for (int i = 0; i < q.FieldCount(); ++i) {
            const data::Field *f = q.Fields(i);
            // Each cell carries the text, the formatted text and the number, because the writer
            // may need any of them for a layout. AsFloat is asked of numeric columns only, and the
            // others get 0.
            row << accounting::PlatExportCell{f->AsString(), f->DisplayText(),
                                              data::isNumericType(f->DataType()) ? f->AsFloat() : 0};
        }
        table.rows << row;
    }
    return accounting::PlatExportWriter::write(layout, description, table);
}

// Runs five pairs of description and layout over the same three orders and compares the file of
// the row-by-row export with that of platWholeResultFile byte by byte.
TEST_F(BankExchangeTest, RowsWrittenAsTheyComeGiveTheBytesOfTheWholeResult)
{
    // Orders of a day of their own with what the layouts treat apart: no
    // budget code and a budget one, no VAT, a purpose the VAT text takes past
    // 255 characters, quotes and dashes 866 lacks, a sum with kopecks.
    const QDate day(2030, 6, 14);
    // Twenty characters of opening text and 200 letters make 220, so the purpose is within 255 by
    // itself and passes it only once the VAT text is added.
    const QString reason = QStringLiteral("Оплата «по счёту» — ") + QString(200, QChar(0x0436));
    const struct
    {
        int key;
        double sum;
        int vatRate;
        QString reason;
        // The three orders differ here on purpose: no code at all, a full code, and a single
        // blank, which is neither null nor empty.
        QString kbk;
    } orders[] = {{990001, 1234.56, 20, QStringLiteral("Аванс – 50%"), QString()},
                  {990002, 100, 0, reason, QStringLiteral("18210102010011000110")},
                  {990003, 0.5, 10, QString(), QStringLiteral(" ")}};
    for (const auto &o : orders) {
        data::Query insert(db());
        insert.setSQL(QStringLiteral(
            "insert into DocumRef (cdDocum, cdSignDocum, DocNumber, DocDate, cdClientSelf, cdClient, "
            "cdAccountClientSelf, cdAccountClient, SummaDocumVisible, NDS_P, NDSVisible, cdMoney, MoneyRate) "
            "values (:K, 5, :N, :D, 1010, 4001, 2, 4001, :S, :P, :V, 1, 1)"));
        insert.ParamByName(QStringLiteral("K")).setAsInteger(o.key);
        // The number is the last three digits of the key without leading zeros, so 990001 becomes
        // "С-1".
        insert.ParamByName(QStringLiteral("N")).setAsString(QStringLiteral("С-%1").arg(o.key % 1000));
        insert.ParamByName(QStringLiteral("D")).setValue(day, data::FieldType::Date);
        insert.ParamByName(QStringLiteral("S")).setAsFloat(o.sum);
        insert.ParamByName(QStringLiteral("P")).setAsInteger(o.vatRate);
        // The sum already contains the VAT, so its share is rate / (100 + rate): 1234.56 * 20 /
        // 120 = 205.76. A rate of 0 gives 0.
        insert.ParamByName(QStringLiteral("V")).setAsFloat(o.sum * o.vatRate / (100 + o.vatRate));
        insert.ExecSQL();
        // The purpose and the code are stored in Plat under the document's key, so each order
        // needs this second row, inserted after the document it belongs to.
        data::Query plat(db());
        plat.setSQL(
            QStringLiteral("insert into Plat (cdDocum, DatePay, OrderPay, Reason, KBK) values (:K, :D, 5, :R, :B)"));
        plat.ParamByName(QStringLiteral("K")).setAsInteger(o.key);
        plat.ParamByName(QStringLiteral("D")).setValue(day, data::FieldType::Date);
        plat.ParamByName(QStringLiteral("R")).setValue(o.reason.isEmpty() ? QVariant() : QVariant(o.reason));
        // A null string is stored as NULL, while the third order's blank goes in as it is, so the
        // layouts meet both forms of a missing code.
        plat.ParamByName(QStringLiteral("B")).setValue(o.kbk.isNull() ? QVariant() : QVariant(o.kbk));
        plat.ExecSQL();
    }
    // Two descriptions are used with two layouts each, since the layout is given apart from the
    // description.
    const struct
    {
        const char *description;
        QString layout;
    } cases[] = {{"platexport-sber.txt", QStringLiteral("Сбербанк")},
                 {"platexport-1.txt", QStringLiteral("1")},
                 {"platexport-2.txt", QStringLiteral("2")},
                 {"platexport-2.txt", QStringLiteral("3")},
                 {"platexport-1.txt", QStringLiteral("PayDocRuXE")}};
    for (const auto &c : cases) {
        QString error;
        // On failure the result is empty and the reason is in error, so the assertion prints it
        // before anything is dereferenced.
        const auto description = accounting::LoadPlatExportDescription(
            kBankDemoDir + QLatin1Char('/') + QLatin1String(c.description), error);
        ASSERT_TRUE(description) << error.toStdString();
        // The last argument takes the place of the question to the user: it gets the number of
        // rows and agrees only to 3, so any other count ends as declined and fails the next check.
        const PlatExportOutcome outcome =
            accounting::RunPlatExport(db(), *description, QLatin1String(c.description), c.layout, 2, day, QString(),
                                      m_folder.path(), [](int rows) { return rows == 3; });
        ASSERT_EQ(outcome.kind, PlatExportOutcome::Kind::Written) << outcome.message.toStdString();
        // Computed from the same description, account and day with a query of its own, after the
        // export has finished.
        const QByteArray expected = platWholeResultFile(db(), *description, c.layout, 2, day);
        EXPECT_EQ(outcome.rows, 3);
        EXPECT_EQ(readAll(outcome.path), expected) << c.description << " " << c.layout.toStdString();
    }
}

// The import's procedure replaced by one that records its inputs and fails
// on the number "FAIL".
class BankImportRecordingTest : public BankExchangeTest
{
protected:
    // Runs as the database owner where the table and the procedure are changed. The name and the
    // inputs of the procedure stay, so the import form calls it as it would the real one.
    void SetUp() override
    {
        BankExchangeTest::SetUp();
        // Keeps only the inputs the tests look at. N holds the order of the calls, by which the
        // rows are read back.
        asOwner(
            QStringLiteral("create table BANK_CALLS (N integer, DOCNUMBER varchar(20), DOCDATE timestamp, "
                           "REALDATE timestamp, SUMMA double precision, PAYERACC varchar(40), PAYERINN varchar(30), "
                           "RECVINN varchar(30), PAYERNAME varchar(100), COMMENT varchar(100), SIGN integer)"));
        // The tests read the table through their own session and not as its owner, so that needs a
        // right of its own.
        asOwner(QStringLiteral("grant select on BANK_CALLS to public"));
        // A call adds a row numbered one above the rows present and answers 1, 2 and 3 as its
        // counts, so totals grow in step with the calls: two calls give 2, 4 and 6. Number 2 also
        // returns a message, and FAIL raises before anything is inserted.
        asOwner(QStringLiteral(
            "alter procedure IMPORT_BANK_DOCUMENT (DOCNUMBERIN VARCHAR(20), DOCDATEIN TIMESTAMP, REALDATEIN TIMESTAMP, "
            "SUMMAIN DOUBLE PRECISION, PAYER_CLIENTIN VARCHAR(100), PAYER_INNIN VARCHAR(30), PAYER_KPPIN VARCHAR(30), "
            "PAYER_ACCOUNTIN VARCHAR(40), PAYER_CORACCOUNTIN VARCHAR(40), PAYER_BIKIN VARCHAR(40), "
            "PAYER_BANKIN VARCHAR(255), PAYER_CITYIN VARCHAR(100), RECIEVER_CLIENTIN VARCHAR(100), "
            "RECIEVER_INNIN VARCHAR(30), RECIEVER_KPPIN VARCHAR(30), RECIEVER_ACCOUNTIN VARCHAR(40), "
            "RECIEVER_CORACCOUNTIN VARCHAR(40), RECIEVER_BIKIN VARCHAR(40), RECIEVER_BANKIN VARCHAR(255), "
            "RECIEVER_CITYIN VARCHAR(100), COMMENTIN VARCHAR(100), DEFAULT_CDSIGNDOCUM INTEGER) "
            "returns (CLIENT_COUNT INTEGER, ACCOUNT_COUNT INTEGER, ERROR_MSG VARCHAR(255), DOCUMENT_COUNT INTEGER) as "
            "begin "
            "  if (DOCNUMBERIN = 'FAIL') then exception E_BANK_IMPORT 'сбой записи'; "
            "  insert into BANK_CALLS values ((select count(*) from BANK_CALLS) + 1, :DOCNUMBERIN, :DOCDATEIN, "
            "    :REALDATEIN, :SUMMAIN, :PAYER_ACCOUNTIN, :PAYER_INNIN, :RECIEVER_INNIN, :PAYER_CLIENTIN, :COMMENTIN, "
            "    :DEFAULT_CDSIGNDOCUM); "
            "  CLIENT_COUNT = 1; ACCOUNT_COUNT = 2; DOCUMENT_COUNT = 3; "
            "  ERROR_MSG = iif(DOCNUMBERIN = '2', 'Документ № 2 отмечен', null); "
            "end"));
        // The right goes to the procedure itself, so it can write its record whoever calls it,
        // without opening inserts to the session's user.
        asOwner(QStringLiteral("grant insert, select on BANK_CALLS to procedure IMPORT_BANK_DOCUMENT"));
    }

    // Puts the opening and closing lines round the given documents and writes them in the 1251
    // code page. The path is the same each time, so a second call overwrites the first file; load
    // one before making the next.
    QString statement(const QStringList &documents)
    {
        const QString path = m_folder.path() + QStringLiteral("/in.txt");
        writeAll(path, shell::toWin1251(QStringLiteral("1CClientBankExchange\r\n") + documents.join(QString())
                                        + QStringLiteral("КонецФайла\r\n")));
        return path;
    }

    // Adds the first and last line of a payment order section. The given lines must end in a line
    // break themselves, or the closing line would run on from the last of them.
    static QString order(const QString &lines)
    {
        return QStringLiteral("СекцияДокумент=Платежное поручение\r\n") + lines + QStringLiteral("КонецДокумента\r\n");
    }

    // Rows of a rolled-back import are not counted, so 0 after a failure means that nothing of it
    // was kept.
    int calls() { return selectOne(QStringLiteral("select count(*) from BANK_CALLS")).toInt(); }
};

// The two orders differ in the dates and parties they give, so the recorded inputs show both what
// is read from the file and what is filled in when a line is absent.
TEST_F(BankImportRecordingTest, EachOrderIsOneCallAndTheLogSaysWhatCameBack)
{
    const QString path =
        statement({order(QStringLiteral("Номер=1\r\nДатаСписано=03.12.2026\r\nСумма=10,5\r\nПлательщикСчет=40702\r\n"
                                        "Плательщик1=ООО «Ромашка»\r\nНазначениеПлатежа=За воду\r\n")),
                   order(QStringLiteral("Номер=2\r\nДата=04.12.2026\r\nСумма=7\r\nПолучательИНН=7701000026\r\n"))});
    TBankImportForm form;
    form.setFileName(path);
    // The box comes once the transaction has ended.
    bool committedFirst = false;
    // Answers as the scripted one does, but on the closing message first notes whether a
    // transaction is still open. The flag starts as false, so a box that never comes fails the
    // check too.
    struct Watch : ui::ScriptedAnswerer
    {
        data::Connection *db = nullptr;
        bool *seen = nullptr;
        ui::Button message(const ui::MessageRequest &r) override
        {
            if (r.text == QStringLiteral("Загрузка завершена"))
                *seen = !db->InTransaction();
            return ScriptedAnswerer::message(r);
        }
    } watch;
    watch.db = &db();
    watch.seen = &committedFirst;
    // Queues the path for the file question that SaveResultsBtnClick asks further down.
    watch.answerFile(m_folder.path() + QStringLiteral("/log.txt"));
    ASSERT_TRUE(form.LoadBtnClick());
    EXPECT_TRUE(committedFirst);
    ASSERT_EQ(calls(), 2);

    data::Query q(db());
    q.setSQL(QStringLiteral("select DOCNUMBER, DOCDATE, REALDATE, SUMMA, PAYERACC, PAYERINN, RECVINN, PAYERNAME, "
                            "COMMENT, SIGN from BANK_CALLS order by N"));
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsString(), QStringLiteral("1"));
    // This order has "ДатаСписано", the day the money left, and that becomes the document's date.
    EXPECT_EQ(q.Fields(1)->AsString().left(10), QStringLiteral("03.12.2026"));
    EXPECT_EQ(q.Fields(2)->AsString().left(10), QStringLiteral("15.12.2026")); // the working period's end
    EXPECT_DOUBLE_EQ(q.Fields(3)->AsFloat(), 10.5);
    EXPECT_EQ(q.Fields(4)->AsString(), QStringLiteral("40702"));
    // The file names no tax number for the payer, and the import sends this text in its place and
    // not an empty value.
    EXPECT_EQ(q.Fields(5)->AsString(), QStringLiteral("Не определен"));
    EXPECT_EQ(q.Fields(7)->AsString(), QStringLiteral("ООО «Ромашка»"));
    EXPECT_EQ(q.Fields(8)->AsString(), QStringLiteral("За воду"));
    // A date of writing off marks the order as an expense, kind 25. The second order has no such
    // date, so it is sent with 0 and leaves the kind undecided.
    EXPECT_EQ(q.Fields(9)->AsInteger(), 25);
    q.Next();
    // only "Дата": the date received; the document is dated the working period's end
    EXPECT_EQ(q.Fields(1)->AsString().left(10), QStringLiteral("15.12.2026"));
    EXPECT_EQ(q.Fields(2)->AsString().left(10), QStringLiteral("04.12.2026"));
    EXPECT_EQ(q.Fields(6)->AsString(), QStringLiteral("7701000026"));
    EXPECT_EQ(q.Fields(9)->AsInteger(), 0);
    q.Close();

    const QStringList log = form.LogMemo->toPlainText().split(QLatin1Char('\n'));
    // Messages from the calls stand between the file's name and the totals. Each of the two calls
    // answered 1, 2 and 3, so the sums are 2 clients, 4 accounts and 6 documents.
    EXPECT_EQ(log, (QStringList{QStringLiteral("Файл : ") + path, QStringLiteral("Документ № 2 отмечен"),
                                QStringLiteral("Загрузка завершена. Добавлено 2 клиентов и 4 банковских реквизитов. "
                                               "Добавлено 6 документов.")}));
    ASSERT_TRUE(form.SaveResultsBtnClick());
    EXPECT_EQ(watch.files().back().fileName, QStringLiteral("Результаты.txt"));
    // The saved log is in the 1251 code page with CR LF after each line, the last one included,
    // whereas the memo parts its lines with LF alone.
    EXPECT_EQ(readAll(m_folder.path() + QStringLiteral("/log.txt")),
              shell::toWin1251(log.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

// Goes through the ways an import can fail, from an error in the middle of the calls to a file
// that does not exist. After the failing call and the faulty files the table of calls is still
// empty.
TEST_F(BankImportRecordingTest, AFailingCallOrAMalformedFileLoadsNothing)
{
    TBankImportForm form;
    // The first order is recorded before the second one raises. An empty table afterwards shows
    // that all the calls share one transaction, which is rolled back.
    form.setFileName(statement(
        {order(QStringLiteral("Номер=1\r\nСумма=1\r\n")), order(QStringLiteral("Номер=FAIL\r\nСумма=1\r\n"))}));
    EXPECT_THROW((void)form.LoadBtnClick(), data::Error);
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(calls(), 0);

    // February has no 31st. The bad line is the eighth: the opening line, four lines of the first
    // document, then the second one's section, number and date.
    form.setFileName(statement({order(QStringLiteral("Номер=1\r\nСумма=1\r\n")),
                                order(QStringLiteral("Номер=2\r\nДатаСписано=31.02.2024\r\nСумма=1\r\n"))}));
    EXPECT_FALSE(form.LoadBtnClick());
    // The first order was sound and still was not sent, so the whole file is read and checked
    // before the first call.
    EXPECT_EQ(calls(), 0);
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Строка 8: неверная дата в «ДатаСписано»: «31.02.2024»"));

    // Without payment orders: refused in words, not an "ok" of zeros.
    TBankImportForm empty;
    // An opening and a closing line with nothing between them: a well-formed file, yet with
    // nothing to load.
    empty.setFileName(statement({}));
    EXPECT_FALSE(empty.LoadBtnClick());
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("В выписке нет платёжных документов"));
    EXPECT_TRUE(empty.LogMemo->toPlainText().endsWith(QStringLiteral("Файл не загружен.")));

    // Cut after its first document: nothing of it is imported.
    const QString whole =
        statement({order(QStringLiteral("Номер=1\r\nСумма=1\r\n")), order(QStringLiteral("Номер=2\r\nСумма=2\r\n"))});
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const QByteArray firstEnd = shell::toWin1251(QStringLiteral("КонецДокумента\r\n"));
    // Keeps the bytes up to and including the first document's closing line. What remains is a
    // complete document, and only the missing end line of the file tells that something was lost.
    writeAll(whole, bytes.left(bytes.indexOf(firstEnd) + firstEnd.size()));
    TBankImportForm cut;
    cut.setFileName(whole);
    EXPECT_FALSE(cut.LoadBtnClick());
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Файл выписки обрезан: нет строки «КонецФайла»"));
    EXPECT_EQ(calls(), 0);

    // Nothing chosen: the open question, never a file of the current folder.
    TBankImportForm unchosen;
    // No answer is queued for the file question, so the import ends without a file. The question
    // itself must offer the exchange folder and the usual name.
    EXPECT_FALSE(unchosen.LoadBtnClick());
    ASSERT_FALSE(answerer.files().empty());
    EXPECT_EQ(answerer.files().back().folder, exchangePath());
    EXPECT_EQ(answerer.files().back().fileName, QStringLiteral("Kl_to_1C.txt"));
    TBankImportForm missing;
    missing.setFileName(m_folder.path() + QStringLiteral("/none.txt"));
    EXPECT_FALSE(missing.LoadBtnClick());
    EXPECT_EQ(answerer.messageTexts().last(), QStringLiteral("Файл не найден!"));
}

// Runs the real procedure on the demo file twice: the first import creates the client, its
// account, the statements and their lines, and the second must add nothing.
TEST_F(BankExchangeTest, TheDemoStatementMakesClientAccountStatementAndLinesOnce)
{
    // The journal of kind 23 is opened before the import, so finding the new statement in it later
    // shows that the import refreshed a window already on the screen.
    views::ShowDocumentList(23, 0, QString());
    viewstest::processEvents();
    ASSERT_TRUE(journal(23, 0));
    TBankImportForm form;
    form.setFileName(kBankDemoDir + QStringLiteral("/Kl_to_1C.txt"));
    ASSERT_TRUE(form.LoadBtnClick());
    // the open statement journal shows the statement the import made
    const QVariant made = selectOne(QStringLiteral("select first 1 cdDocum from DocumRef where cdSignDocum = 23 and "
                                                   "cdAccountClientSelf = 2 and DocDate = '2026-12-14'"));
    // A missing statement is stopped here; otherwise the search in the journal would be made with
    // an empty key.
    ASSERT_TRUE(made.isValid());
    EXPECT_TRUE(journal(23, 0)->ListQ->Locate(QStringLiteral("CDDOCUM"), made));
    EXPECT_TRUE(form.LogMemo->toPlainText().endsWith(
        QStringLiteral("Загрузка завершена. Добавлено 1 клиентов и 1 банковских реквизитов. Добавлено 3 документов.")))
        << form.LogMemo->toPlainText().toStdString();
    // The client must exist together with its details, so one query joins both tables and checks
    // the name, INN and KPP at once.
    const QVariant water = selectOne(
        QStringLiteral("select C.cdClient from ClientRef C join ClientDetailRef D on D.cdClient = C.cdClient "
                       "where C.Client = 'ООО «Чистая вода»' and D.INN = '7709000099' and D.KPP = '770901001'"));
    ASSERT_TRUE(water.isValid());
    // Account number and BIK are checked as a pair with a count of exactly 1, so a second copy of
    // the account would fail as well.
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from Account where cdClient = %1 and Account = "
                                       "'40702810900000009999' and BIK = '044525225' and cdAccountSign = 1")
                            .arg(water.toInt()))
                  .toInt(),
              1);
    // Income from the known client on the 14th, two expenses on the 15th,
    // each under the statement of account 2 and its day.
    EXPECT_EQ(
        count(QStringLiteral("select S.cdDocum from DocumRef S where S.cdSignDocum = 23 and S.cdClientSelf = 1010 "
                             "and S.cdAccountClientSelf = 2 and S.DocDate in ('2026-12-14', '2026-12-15')")),
        2);
    // Each line is joined to its parent, which must be a statement of account 2, and is then
    // matched by kind, number and client. Order 205 belongs to the client just created, so its key
    // goes into the query.
    EXPECT_EQ(count(QStringLiteral("select L.cdDocum from DocumRef L join DocumRef S on S.cdDocum = L.cdDocumParent "
                                   "where S.cdSignDocum = 23 and S.cdAccountClientSelf = 2 and "
                                   "((L.cdSignDocum = 24 and L.DocNumber = '417' and L.cdClient = 4001 and "
                                   "L.cdAccountClient = 4001 and L.SummaDocum = 24000 and S.DocDate = '2026-12-14') or "
                                   "(L.cdSignDocum = 25 and L.DocNumber = '206' and L.cdClient = 4001 and "
                                   "L.SummaDocum = 1250.5) or (L.cdSignDocum = 25 and L.DocNumber = '205' and "
                                   "L.cdClient = %1))")
                        .arg(water.toInt())),
              3);

    // A new form on the same file: whatever stops the second loading has to come from the database
    // and not from the first form's memory.
    TBankImportForm again;
    again.setFileName(kBankDemoDir + QStringLiteral("/Kl_to_1C.txt"));
    ASSERT_TRUE(again.LoadBtnClick());
    const QString log = again.LogMemo->toPlainText();
    // A repeated document is named in the log and skipped, and the import as a whole still
    // succeeds with totals of 0.
    EXPECT_TRUE(log.contains(QStringLiteral("Документ № 417 от 14.12.2026 уже загружен"))) << log.toStdString();
    EXPECT_TRUE(
        log.endsWith(QStringLiteral("Добавлено 0 клиентов и 0 банковских реквизитов. Добавлено 0 документов.")));
}

// An order with only "Дата" is dated at the period's end and keeps the file's date as the date
// received; the firm's account with the BIK missing or another bank's is named as such.
TEST_F(BankExchangeTest, TheFilesDateIsKeptAndAFirmAccountOfAnotherBikSaysSo)
{
    // The end of the working period is the date given to documents whose file line has only
    // "Дата", so it is fixed here to make the dates below known.
    shell::StoreVars->SetStopDate(QStringLiteral("31.12.2026"));
    // Builds one incoming order to account 2 of the firm. The recipient's BIK is the only thing
    // that varies apart from the number, and nullptr leaves its line out altogether.
    const auto order = [](const char *number, const char *bik) {
        QString text = QStringLiteral("СекцияДокумент=Платежное поручение\r\nНомер=") + QLatin1String(number)
                       + QStringLiteral("\r\nДата=03.12.2026\r\nСумма=150.00\r\nПлательщикСчет=40702811000000004001\r\n"
                                        "ПлательщикИНН=5260001012\r\nПлательщик1=ООО «Торговый дом Волга»\r\n"
                                        "ПолучательСчет=40702810400000000002\r\n");
        if (bik)
            text += QStringLiteral("ПолучательБИК=") + QLatin1String(bik) + QStringLiteral("\r\n");
        return text + QStringLiteral("КонецДокумента\r\n");
    };
    const QString path = m_folder.path() + QStringLiteral("/dates.txt");
    // Three orders in one file: 701 with the BIK of the firm's account, 702 with none and 703 with
    // a different one. Only the first may be loaded.
    writeAll(path,
             shell::toWin1251(QStringLiteral("1CClientBankExchange\r\n") + order("701", "044525225")
                              + order("702", nullptr) + order("703", "044525999") + QStringLiteral("КонецФайла\r\n")));
    TBankImportForm form;
    form.setFileName(path);
    // Orders left out do not make the import fail: it still returns true, and the reason for each
    // is found in the log.
    ASSERT_TRUE(form.LoadBtnClick());
    const QString log = form.LogMemo->toPlainText();
    // The two dates end up in two columns: the period's end as DocDate, the file's 3 December as
    // RealDate.
    EXPECT_EQ(count(QStringLiteral("select cdDocum from DocumRef where cdSignDocum = 24 and DocNumber = '701' and "
                                   "DocDate = '2026-12-31' and RealDate = '2026-12-03'")),
              1)
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Документ № 702 от 31.12.2026: счет получателя 40702810400000000002 - "
                                            "счет фирмы, но БИК получателя в файле не указан; документ не загружен")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Документ № 703 от 31.12.2026: счет получателя 40702810400000000002 - "
                                            "счет фирмы, но БИК получателя 044525999 не совпадает с БИК счета "
                                            "фирмы 044525225; документ не загружен")))
        << log.toStdString();
    // The log's words are checked against the data: neither of the two refused orders may exist as
    // a document.
    EXPECT_EQ(count(QStringLiteral("select cdDocum from DocumRef where DocNumber in ('702', '703')")), 0);
}

TEST_F(BankExchangeTest, AnOrderOfNoFirmAccountMakesNothing)
{
    const QString path = m_folder.path() + QStringLiteral("/other.txt");
    // The payer's account is not one of the firm's and the recipient has no account line at all,
    // so the order cannot be placed on either side.
    writeAll(path, shell::toWin1251(QStringLiteral("1CClientBankExchange\r\nСекцияДокумент=Платежное поручение\r\n"
                                                   "Номер=5\r\nСумма=3\r\n"
                                                   "ДатаСписано=03.12.2026\r\nПлательщикСчет=40702810000000000999\r\n"
                                                   "Получатель1=ООО «Новое»\r\nКонецДокумента\r\nКонецФайла\r\n")));
    // Counted beforehand because the recipient is a name the database might add as a new client;
    // the same count afterwards shows that a refused order creates no client either.
    const int before = selectOne(QStringLiteral("select count(*) from ClientRef")).toInt();
    TBankImportForm form;
    form.setFileName(path);
    ASSERT_TRUE(form.LoadBtnClick());
    // The recipient's account is empty in the file, so its place in the message is empty too,
    // which accounts for the two blanks in a row in the expected text.
    EXPECT_TRUE(form.LogMemo->toPlainText().contains(
        QStringLiteral("Документ № 5 от 03.12.2026: ни счет плательщика 40702810000000000999, ни счет получателя  не "
                       "счет фирмы; документ не загружен")))
        << form.LogMemo->toPlainText().toStdString();
    EXPECT_EQ(selectOne(QStringLiteral("select count(*) from ClientRef")).toInt(), before);
}

} // namespace
