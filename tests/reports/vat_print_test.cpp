// The print forms of VAT invoices, accounting statements, advance reports,
// powers of attorney, acts of services, leaves and sick-leave certificates
// on the demo database: what each prints of the window's document and its
// lines.
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/report/band.h"
#include "platform/report/component.h"
#include "platform/report/export_filter.h"
#include "platform/report/memory_source.h"
#include "platform/report/prepared_report.h"
#include "platform/rtl/date_time.h"
#include "reports/rep_dm.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/demo_session.h"
#include "views/glb_rec.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include <vector>

namespace {

// The tests share one path: print() puts a document key into glb and calls prepared(), which loads
// a form, attaches it to dm, points dm at glb and prepares the report. Whatever a form reads from
// the window record must therefore be set before prepared() runs. GoogleTest builds a new fixture
// for each test, but inside one test mod, dm and glb carry over from one call to the next.
class VatPrintTest : public reportstest::ReportsFixture
{
protected:
    // The report of a demo body prepared for the window record `glb`, or
    // null when it failed.
    report::Report *prepared(const char *file, const char *report)
    {
        // The checks here are EXPECT and not ASSERT because a fatal assertion returns without a
        // value, which does not compile in a function that returns a pointer. Callers see a
        // failure as null.
        QFile body(QDir(QStringLiteral(ERP_REPORT_DEMO_DIR)).filePath(QLatin1String(file)));
        EXPECT_TRUE(body.open(QIODevice::ReadOnly)) << file;
        // Assigning mod destroys the module of the previous call. A report, or a prepared page of
        // it, taken from an earlier call must not be used after this line.
        mod = loadModule(QString::fromUtf8(body.readAll()));
        dm.attach(*mod);
        // The chooser answers with fixed names and reports success, so the signature lines are
        // predictable. The tests look for exactly these two names, and change together with them.
        dm.setSignatoryChooser([](const QString &, shell::TVariantMap &result) {
            result.SetValue(QStringLiteral("DirectorName"), QStringLiteral("Ромашкин И. П."));
            result.SetValue(QStringLiteral("BookKeepName"), QStringLiteral("Бухгалтерова М. И."));
            return true;
        });
        // dm is given the address of glb, not a key, so the record has to stay in place while the
        // report is prepared. It is a member for that reason.
        dm.SetGlbRec(&glb);
        // The cast is unchecked: the name passed in has to be that of a report and not of some
        // other object in the module. A null result stays null through the cast and is caught by
        // the check below.
        auto *r = static_cast<report::Report *>(mod->find(QLatin1String(report)));
        EXPECT_TRUE(r) << report;
        return r && r->prepare() ? r : nullptr;
    }

    // The texts of the first page of the report of a demo body, printed for
    // one document.
    QStringList print(const char *file, const char *report, int cdDocum)
    {
        // Only the document key is set here. Other fields of glb keep what the test gave them
        // before.
        glb.cdDocum = cdDocum;
        report::Report *r = prepared(file, report);
        // A failed preparation gives an empty list, which is why callers assert that the list is
        // not empty before they look for texts in it.
        return r ? r->preparedReport().pageTexts(0) : QStringList();
    }

    // Looks for the part inside one printed text at a time. A phrase split between two text
    // objects is not found, so an expected part has to lie within a single object.
    static bool has(const QStringList &texts, const QString &part)
    {
        for (const QString &t : texts)
            if (t.contains(part))
                return true;
        return false;
    }

    // Declared before dm and glb, so it is destroyed after them: dm goes away while the module it
    // was last attached to still exists.
    std::unique_ptr<report::Module> mod;
    reports::TRepDM dm;
    // The window record the forms read their keys from: cdDocum for a document, cdMain for the
    // object of a card.
    views::TGlbRec glb;
};

TEST_F(VatPrintTest, EachFormPrintsItsDocument)
{
    // One row per form. The keys are fixed rows of the demo database, so a change to the demo data
    // has to be followed here.
    const struct
    {
        const char *file, *report;
        int key;
        // Fragments, not whole texts: "В том числе НДС: Две тысячи" also matches when the sum in
        // words goes on after it.
        std::vector<const char *> parts;
    } cases[] = {
        {"scf_invoice.xml",
         "Invoice",
         640,
         {"СЧЁТ-ФАКТУРА № ВХ-1501", "Продавец: ООО «Поставка плюс»", "Покупатель: ООО «Ромашка»",
          "Основание: Приходная накладная № П-101", "Двенадцать тысяч пятьсот рублей", "В том числе НДС: Две тысячи"}},
        {"scf_prepayment.xml",
         "Invoice",
         642,
         {"СЧЁТ-ФАКТУРА НА АВАНС № А-64", "Покупатель: АО «Сеть Продукты»",
          "Основание: Приходный кассовый ордер № ПКО-64", "Шестьдесят тысяч рублей"}},
        {"ref_card.xml",
         "Statement",
         648,
         {"БУХГАЛТЕРСКАЯ СПРАВКА № БС-2", "Контрагент: ООО «Поставка плюс»", "Дебет 26   Кредит 60.01",
          "Сумма в валюте (Евро): 120,00", "Бухгалтерова М. И."}},
        {"pay_leave.xml",
         "PayVacation",
         89001,
         {"ООО «Ромашка»", "ОТПУСК СОТРУДНИКА № 14-о от 14.07.2025", "Сотрудник: Бухгалтерова Мария Ивановна",
          "Тип расчета: отпуск", "За период работы с 03.02.2025 по 02.02.2026",
          "Период отпуска: с 14.07.2025 по 27.07.2025", "Основной отпуск: 14 дн.", "Отпускные текущего месяца"}},
        {"pay_sick_list.xml",
         "PaySickList",
         89003,
         {"БОЛЬНИЧНЫЙ ЛИСТ № 381 220 114 507 от 20.12.2024", "Сотрудник: Егоров Евгений Маркович",
          "Вид нетрудоспособности: уход за членом семьи", "Период нетрудоспособности: с 20.12.2024 по 10.01.2025",
          "Больничный прошлого месяца", "Процент оплаты: 100 %"}},
    };
    for (const auto &c : cases) {
        const QStringList texts = print(c.file, c.report, c.key);
        // A fatal check, because every search below would fail on an empty page and bury the real
        // cause. It ends the whole test, so the rows after the failing one are not tried.
        ASSERT_FALSE(texts.isEmpty()) << c.file;
        // The parts are checked without stopping, and each failure prints the full page text, so
        // one run shows everything that differs in a form.
        for (const char *part : c.parts)
            EXPECT_TRUE(has(texts, QString::fromUtf8(part))) << c.file << ": " << part << "\n"
                                                             << texts.join(QLatin1Char('\n')).toStdString();
    }
}

// A received invoice was signed by the seller: our own director and chief accountant never sign it,
// while our issued invoice carries them.
TEST_F(VatPrintTest, AReceivedInvoiceDoesNotPrintOurSignatories)
{
    // In document 640 our firm is the buyer. The chooser in prepared() offers our names for this
    // invoice too, so their absence below comes from how the invoice is printed and not from
    // missing names.
    const QStringList received = print("scf_invoice.xml", "Invoice", 640);
    // Has to be fatal: on an empty page the two checks for absent names would pass without proving
    // anything.
    ASSERT_TRUE(has(received, QStringLiteral("Продавец: ООО «Поставка плюс»")));
    // The label of the signature line stays on a received invoice; what must be missing is our
    // name beside it.
    EXPECT_TRUE(has(received, QStringLiteral("Руководитель")));
    EXPECT_FALSE(has(received, QStringLiteral("Ромашкин И. П."))) << received.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(has(received, QStringLiteral("Бухгалтерова М. И.")));
    // Document 104 goes through the same form with our firm as the seller. It shows that the form
    // can print both names, which gives the absence above its meaning.
    const QStringList issued = print("scf_invoice.xml", "Invoice", 104);
    ASSERT_TRUE(has(issued, QStringLiteral("Продавец: ООО «Ромашка»"))) << issued.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(has(issued, QStringLiteral("Ромашкин И. П.")));
    EXPECT_TRUE(has(issued, QStringLiteral("Бухгалтерова М. И.")));
}

// The forms with lines of their own print them under the document: the
// advance report its spendings, the power of attorney its goods with the
// quantities in words, the act its services and its text.
TEST_F(VatPrintTest, TheCardsFormsPrintTheirDocumentAndItsLines)
{
    // The first day of the current month, which is the date expected on the advance report and in
    // the order line of the power of attorney. On the 17th this adds 1 - 17 = -16 days and lands
    // on the 1st.
    const QString first =
        QDate::currentDate().addDays(1 - QDate::currentDate().day()).toString(QStringLiteral("dd.MM.yyyy"));
    const struct
    {
        const char *file, *report;
        // The document type, compared with cdSignDocum. Together with the number it finds the
        // document, since these rows are not looked up by a fixed key.
        int type;
        const char *number;
        // QString and not const char * as in the other tables, because two of the parts are joined
        // with the computed date.
        std::vector<QString> parts;
    } cases[] = {
        {"advance_report.xml",
         "AdvCard",
         60,
         "АО-1",
         {QStringLiteral("АВАНСОВЫЙ ОТЧЁТ № АО-1 от ") + first, QStringLiteral("Подотчётное лицо: Кассирова"),
          QStringLiteral("Канцтовары, чек № 512"), QStringLiteral("Итого израсходовано")}},
        {"trust_card.xml",
         "TrustCard",
         61,
         "Д-7",
         {QStringLiteral("ДОВЕРЕННОСТЬ № Д-7"), QStringLiteral("Номер и дата наряда: № 14 от ") + first,
          QStringLiteral("Рис круглозёрный пропаренный"), QStringLiteral("кг"), QStringLiteral("Двадцать и 00 сотых"),
          QStringLiteral("Пятнадцать и 00 сотых"), QStringLiteral("Пять и 00 сотых")}},
        {"act_services.xml",
         "ActServices",
         41,
         "АУ-1",
         {QStringLiteral("Акт выполненных работ № АУ-1"), QStringLiteral("Итого:"),
          QStringLiteral("Сборка мебели у заказчика, два шкафа."), QStringLiteral("в том числе НДС: 600")}},
    };
    for (const auto &c : cases) {
        // Type and number are bound as parameters. If no document matches, the value converts to
        // 0, and the check below stops the test with the number that was not found.
        const int key = select(QStringLiteral("select cdDocum from DocumRef where cdSignDocum = :T and DocNumber = :N"),
                               {{QStringLiteral("T"), c.type}, {QStringLiteral("N"), QString::fromUtf8(c.number)}})
                            .toInt();
        ASSERT_GT(key, 0) << c.number;
        const QStringList texts = print(c.file, c.report, key);
        ASSERT_FALSE(texts.isEmpty()) << c.file;
        for (const QString &part : c.parts)
            EXPECT_TRUE(has(texts, part)) << c.file << ": " << part.toStdString() << "\n"
                                          << texts.join(QLatin1Char('\n')).toStdString();
        // The quantities in words above are 20, 15 and 5. A quantity that did not reach its line
        // would be worded as zero, and this check would show it even though the other parts are
        // present.
        EXPECT_FALSE(has(texts, QStringLiteral("Ноль и 00 сотых"))) << c.file;
    }
}

// The leave and the sick leave print the personnel number of the employee's
// card and his post: the document's appointment, else the one in force on
// the document's date, for a new card names no appointment (the demo sick
// leave was entered so).
TEST_F(VatPrintTest, LeavesPrintTheEmployeesNumberAndPostWithoutAnAppointment)
{
    // The order of the rows matters. The second one changes leave 89001 in the database and
    // nothing in the loop restores it, so the row that needs the stored appointment has to run
    // first.
    const struct
    {
        const char *what, *file, *report;
        int key;
        // Null when the demo document is used as it stands. Otherwise a statement run just before
        // printing; here it sets the appointment to 0, and the same post must still be found
        // through the leave's date.
        const char *setup; // the document as the card left it
        std::vector<const char *> parts;
    } cases[] = {
        {"leave with its appointment",
         "pay_leave.xml",
         "PayVacation",
         89001,
         nullptr,
         {"таб. № 0012", "Должность: Главный бухгалтер"}},
        {"leave of a new card",
         "pay_leave.xml",
         "PayVacation",
         89001,
         "update EmployeeRelax set cdEmployeeMove = 0 where cdDocum = 89001",
         {"таб. № 0012", "Должность: Главный бухгалтер"}},
        {"sick leave of the demo",
         "pay_sick_list.xml",
         "PaySickList",
         89003,
         nullptr,
         {"таб. № 0100", "Должность: Грузчик"}},
    };
    for (const auto &c : cases) {
        // Has to come before print(), because the form reads the document while the report is
        // being prepared.
        if (c.setup)
            module->MainBase().ExecSQL(QString::fromUtf8(c.setup));
        const QStringList texts = print(c.file, c.report, c.key);
        ASSERT_FALSE(texts.isEmpty()) << c.what;
        for (const char *part : c.parts)
            EXPECT_TRUE(has(texts, QString::fromUtf8(part))) << c.what << ": " << part << "\n"
                                                             << texts.join(QLatin1Char('\n')).toStdString();
    }
}

// A party's INN, KPP or address that is not there leaves no label and no
// comma behind: each form's text of a party, filled from a row of the card
// or list it prints.
TEST_F(VatPrintTest, APartysMissingInnKppOrAddressLeavesNoLabelOrComma)
{
    // Each case takes one text object out of a real form and evaluates it alone over a single
    // made-up row. Combinations of missing fields can thus be tried without a matching party in
    // the demo database.
    const struct
    {
        // The form, the name of the text object in it, and the name of the data source under which
        // the row is registered for its expressions.
        const char *file, *text, *source;
        // Field names with their values. An empty string stands for a missing value, and one case
        // uses a single space, which has to count as missing too.
        std::vector<std::pair<const char *, const char *>> row;
        // The complete text and not a fragment, since a leftover comma or label would slip through
        // a substring search. With INN and KPP both empty the whole text is empty.
        const char *printed;
    } cases[] = {
        {"SimpleNaklOut2Discount.xml",
         "Receiver",
         "CardQ",
         {{"CLIENT", "ИП Петров"}, {"INN", ""}, {"ADRESSJUR", "г. Тверь"}},
         "Покупатель: ИП Петров, г. Тверь"},
        {"SimpleNaklOut2Discount.xml",
         "Receiver",
         "CardQ",
         {{"CLIENT", "ИП Петров"}, {"INN", "690100000001"}, {"ADRESSJUR", ""}},
         "Покупатель: ИП Петров, ИНН 690100000001"},
        {"SimpleNaklOut.xml",
         "Supplier",
         "CardQ",
         {{"CLIENTSELF", "ООО «Ромашка»"}, {"INNSELF", ""}, {"ADRESSJURSELF", ""}},
         "Поставщик: ООО «Ромашка»"},
        {"SimpleNaklIn.xml",
         "Supplier",
         "CardQ",
         {{"CDCLIENT", "1030"}, {"CLIENT", "ООО «Поставка плюс»"}, {"INN", "7701000002"}, {"ADRESSJUR", "Москва"}},
         "Поставщик: ООО «Поставка плюс», ИНН 7701000002, Москва"},
        {"SimpleBill.xml",
         "Receiver",
         "CardQ",
         {{"CLIENT", "ИП Петров"}, {"INN", " "}, {"ADRESSJUR", "г. Тверь"}},
         "Плательщик: ИП Петров, г. Тверь"},
        {"firm_list.xml", "FirmInn", "Firms", {{"INN", "7700000004"}, {"KPP", ""}}, "ИНН 7700000004"},
        {"firm_list.xml",
         "FirmInn",
         "Firms",
         {{"INN", "7700000004"}, {"KPP", "770001001"}},
         "ИНН 7700000004 КПП 770001001"},
        {"firm_list.xml", "FirmInn", "Firms", {{"INN", ""}, {"KPP", ""}}, ""},
        {"scf_invoice.xml",
         "SellerInn",
         "Invoices",
         {{"SELLERINN", "7700000004"}, {"SELLERKPP", ""}},
         "ИНН/КПП продавца: 7700000004"},
        {"scf_prepayment.xml",
         "BuyerInn",
         "Invoices",
         {{"BUYERINN", "7701000002"}, {"BUYERKPP", "770101001"}},
         "ИНН/КПП покупателя: 7701000002/770101001"},
    };
    for (const auto &c : cases) {
        QFile body(QDir(QStringLiteral(ERP_REPORT_DEMO_DIR)).filePath(QLatin1String(c.file)));
        ASSERT_TRUE(body.open(QIODevice::ReadOnly)) << c.file;
        // The name has to be the first attribute of the element, and the closing quote makes it
        // match in full. The lazy group stops at the first closing tag, and the option lets a body
        // run over several lines.
        const QRegularExpression memo(QStringLiteral("<text name=\"%1\"[^>]*>(.*?)</text>").arg(QLatin1String(c.text)),
                                      QRegularExpression::DotMatchesEverythingOption);
        // The body is taken as raw XML with its entities still escaped, so it can go into another
        // XML document unchanged.
        const QString text = memo.match(QString::fromUtf8(body.readAll())).captured(1);
        // Empty when the text object was renamed, removed or had its attributes reordered. Without
        // this stop the case that expects an empty result would pass on a form that no longer has
        // the object.
        ASSERT_FALSE(text.isEmpty()) << c.file << " " << c.text;
        // The smallest module that can print the text: one page, one title band, one object. No
        // other band or query of the real form takes part.
        const auto m = loadModule(QStringLiteral(R"(<module version="1"><report name="R" tag="1" title="Т">
 <page name="P" width="210" height="297"><band kind="reportTitle" name="B" height="10">
  <text name="X" width="185" height="6">%1</text></band></page></report></module>)")
                                      .arg(text));
        QStringList fields;
        QVariantList values;
        for (const auto &[field, value] : c.row) {
            fields << QLatin1String(field);
            values << QString::fromUtf8(value);
        }
        // The inner list is one row, with its values in the order of the fields. The report
        // receives the address of this source, so it has to live until prepare() has run.
        report::MemorySource row(fields, {values});
        auto *r = static_cast<report::Report *>(m->find(QStringLiteral("R")));
        ASSERT_TRUE(r);
        r->addSource(QLatin1String(c.source), &row);
        ASSERT_TRUE(r->prepare()) << c.file;
        // The page holds a single text object, so its text is the first one. value(0) gives an
        // empty string instead of failing when the page has no texts, which fits the case that
        // expects nothing.
        EXPECT_EQ(r->preparedReport().pageTexts(0).value(0), QString::fromUtf8(c.printed)) << c.file << " " << c.text;
    }
}

// The delivery contract's requisites of a party: what the party has, each
// with its label; a firm without a bank account prints no bank ("Нет" is
// the reference's empty bank), no "к/с , БИК".
TEST_F(VatPrintTest, TheDeliveryContractLeavesOutTheBankOfAFirmWithoutOne)
{
    // The body of the SelfReq text is lifted from the contract and printed alone, as in the test
    // of a party's INN above. Here one text holds all the requisites, so its box is taller and the
    // checks look for parts that must and must not appear.
    QFile body(QDir(QStringLiteral(ERP_REPORT_DEMO_DIR)).filePath(QStringLiteral("DeliverContract.xml")));
    ASSERT_TRUE(body.open(QIODevice::ReadOnly));
    const QRegularExpression memo(QStringLiteral("<text name=\"SelfReq\"[^>]*>(.*?)</text>"),
                                  QRegularExpression::DotMatchesEverythingOption);
    const QString text = memo.match(QString::fromUtf8(body.readAll())).captured(1);
    ASSERT_FALSE(text.isEmpty());
    const auto m = loadModule(QStringLiteral(R"(<module version="1"><report name="R" tag="1" title="Т">
 <page name="P" width="210" height="297"><band kind="reportTitle" name="B" height="10">
  <text name="X" width="185" height="60">%1</text></band></page></report></module>)")
                                  .arg(text));
    QStringList fields;
    // The order is the contract with the rows below: each row gives its ten values by position,
    // from the name of the party to the bank. A field added here needs a value at the same place
    // in every row.
    for (const char *f : {"CLIENTSELF", "ADRESSJURSELF", "PHONESELF", "INNSELF", "KPPSELF", "OKPOSELF", "ACCOUNTSELF",
                          "CORACCOUNTSELF", "BIKSELF", "BANKSELF"})
        fields << QLatin1String(f);
    const auto texts = [](const std::vector<const char *> &list) {
        QStringList out;
        for (const char *t : list)
            out << QString::fromUtf8(t);
        return out;
    };
    // Three states of the bank details: none at all, complete, and a bank with a BIK but no
    // correspondent account. In the last one the BIK must print without "к/с" in front of it.
    const struct
    {
        std::vector<const char *> row;
        std::vector<const char *> printed;
        // Labels that would be left hanging if their value were missing. "в Нет" would mean that
        // the name of the empty bank was printed as a real one.
        std::vector<const char *> absent;
    } cases[] = {
        {{"Склад «Центральный»", "", "", "", "", "", "", "", "", "Нет"},
         {"Склад «Центральный»"},
         {"в Нет", "к/с", "БИК", "р/с", "ОКПО", "ИНН"}},
        {{"ООО «Ромашка»", "г. Тверь", "", "7700000004", "770001001", "12345678", "40702810000000001010",
          "30101810000000000555", "044525555", "ПАО «Банк»"},
         {"ИНН 7700000004, КПП 770001001", "ОКПО 12345678", "р/с 40702810000000001010", "в ПАО «Банк»",
          "к/с 30101810000000000555, БИК 044525555"},
         {}},
        {{"ООО «Ромашка»", "", "", "", "", "", "40702810000000001010", "", "044525555", "ПАО «Банк»"},
         {"р/с 40702810000000001010", "в ПАО «Банк»", "БИК 044525555"},
         {"к/с"}},
    };
    // The module is parsed once and the same report is prepared again for each row, so every pass
    // registers its own source before preparing.
    for (const auto &c : cases) {
        QVariantList values;
        for (const QString &v : texts(c.row))
            values << v;
        report::MemorySource row(fields, {values});
        auto *r = static_cast<report::Report *>(m->find(QStringLiteral("R")));
        ASSERT_TRUE(r);
        r->addSource(QStringLiteral("DogovQ"), &row);
        ASSERT_TRUE(r->prepare());
        const QString printed = r->preparedReport().pageTexts(0).join(QLatin1Char('\n'));
        for (const QString &part : texts(c.printed))
            EXPECT_TRUE(printed.contains(part)) << part.toStdString() << " in " << printed.toStdString();
        for (const QString &part : texts(c.absent))
            EXPECT_FALSE(printed.contains(part)) << part.toStdString() << " in " << printed.toStdString();
    }
}

// The payroll statement prints its money as money: two decimals and thousands
// grouped, a zero premium as 0,00 beside a sum with kopecks.
TEST_F(VatPrintTest, ThePayrollStatementPrintsItsSumsAsMoney)
{
    // The cells of the statement's row are taken from the real form and printed over one made-up
    // row, so their number formats are tested without calculating a payroll.
    QFile body(QDir(QStringLiteral(ERP_REPORT_DEMO_DIR)).filePath(QStringLiteral("payroll_statement.xml")));
    ASSERT_TRUE(body.open(QIODevice::ReadOnly));
    const QString form = QString::fromUtf8(body.readAll());
    // Takes everything between the opening tag of the band and the first closing band tag. It
    // relies on kind and name being the first two attributes, in this order.
    const QRegularExpression band(QStringLiteral("<band kind=\"detailData\" name=\"StatementBand\"[^>]*>(.*?)</band>"),
                                  QRegularExpression::DotMatchesEverythingOption);
    const QString objects = band.match(form).captured(1);
    ASSERT_FALSE(objects.isEmpty());
    // The cells move from a detail band into a master band, so they print without a master record
    // above them. The page is landscape, 297 by 210.
    const auto m = loadModule(QStringLiteral(R"(<module version="1"><report name="R" tag="1" title="Т">
 <page name="P" width="297" height="210"><band kind="masterData" name="B" height="6" source="Statement">%1</band>
 </page></report></module>)")
                                  .arg(objects));
    // The sums agree with each other: 95 000 + 0 + 59 469.85 = 154 469.85 accrued, and less the
    // tax of 19 847.08 it leaves 134 622.77 to pay. They are passed as doubles, so the grouping
    // and the two decimals have to come from the form.
    report::MemorySource row(
        {QStringLiteral("TABNOM"), QStringLiteral("CLIENT"), QStringLiteral("STAFFPOST"), QStringLiteral("BASEPAYSUMM"),
         QStringLiteral("PREMIUMSUMM"), QStringLiteral("OTHERPAY"), QStringLiteral("SUMMA"),
         QStringLiteral("INCOMTAXSUMM"), QStringLiteral("OUTSUMMITOG"), QStringLiteral("TOPAY")},
        {{QStringLiteral("0012"), QStringLiteral("Бухгалтерова Мария Ивановна"), QStringLiteral("Главный бухгалтер"),
          95000.0, 0.0, 59469.85, 154469.85, 19847.08, 19847.08, 134622.77}});
    auto *r = static_cast<report::Report *>(m->find(QStringLiteral("R")));
    ASSERT_TRUE(r);
    r->addSource(QStringLiteral("Statement"), &row);
    ASSERT_TRUE(r->prepare());
    // Joining with a bar makes the check cover the order and adjacency of the cells and not just
    // their presence. No-break spaces become plain ones so that the expected text can be typed
    // normally.
    const QString printed =
        r->preparedReport().pageTexts(0).join(QLatin1Char('|')).replace(QChar(0x00A0), QLatin1Char(' '));
    EXPECT_TRUE(printed.contains(QStringLiteral("|95 000,00|0,00|59 469,85|154 469,85|19 847,08|19 847,08|134 622,77")))
        << printed.toStdString();
}

// The payroll statement of a calculated department can be checked and
// signed: its number, date, department and period head it, a row adds up
// (Егоров: salary 48 000, no premium, material aid 5 000 among the other
// accruals, 53 000 accrued; the tax 13 % × (53 000 − 4 000 − 400) = 6 318),
// the totals follow and the signature lines close it.
TEST_F(VatPrintTest, ThePayrollStatementCanBeCheckedAndSigned)
{
    // Calculates the payroll of client 7701 for the period that contains today, taking the latest
    // start if several do. The statement does not exist before this, so it has to run ahead of the
    // query below.
    support::runAsOwner(databasePath(),
                        QStringLiteral("execute block as declare r integer; begin select Res from Calc_Pay_Empl(1010, "
                                       "7701, (select first 1 cdPeriod from PeriodRef where FromDate <= cast('TODAY' "
                                       "as date) and ToDate >= cast('TODAY' as date) order by FromDate desc), 1) "
                                       "into :r; end"));
    data::Query q(module->MainBase());
    // Finds the document the calculation made by taking the newest payroll row of the employee.
    // The fields are read by position below: key, number, document date, start and end of the
    // period.
    q.setSQL(QStringLiteral("select first 1 D.cdDocum, trim(D.DocNumber), D.DocDate, P.FromDate, P.ToDate from "
                            "PayRoll R join DocumRef D on D.cdDocum = R.cdDocum join PeriodRef P on P.cdPeriod = "
                            "D.cdPeriod where R.cdClient = 7701 and R.cdKindOfPay = 1 and D.cdSignDocum = 124 order "
                            "by R.cdPayRoll desc"));
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    const int docum = q.Fields(0)->AsInteger();
    // The lambda is called at once with 2, the position of the document date, so date is a string
    // and not a function.
    const QString date = [&q](int i) {
        return rtl::dateOf(q.Fields(i)->AsDateTime()).toString(QStringLiteral("dd.MM.yyyy"));
    }(2);
    // The heading and the period are built from the stored document, because its number and dates
    // depend on the day the test runs.
    const QString heading = QStringLiteral("РАСЧЕТНАЯ ВЕДОМОСТЬ № %1 от %2").arg(q.Fields(1)->AsString(), date);
    const QString period = QStringLiteral("За период с %1 по %2")
                               .arg(rtl::dateOf(q.Fields(3)->AsDateTime()).toString(QStringLiteral("dd.MM.yyyy")),
                                    rtl::dateOf(q.Fields(4)->AsDateTime()).toString(QStringLiteral("dd.MM.yyyy")));
    q.Close();
    // The net pay expected below is 53 000 - 6 318 = 46 682. With one employee in the department
    // the total line repeats the figures of the row, so the two are told apart by the "Итого (1
    // чел.):" in front.
    const QString printed = print("payroll_statement.xml", "PayrollStatement", docum)
                                .join(QLatin1Char('|'))
                                .replace(QChar(0x00A0), QLatin1Char(' '));
    for (const QString &part :
         {heading, QStringLiteral("Подразделение: Склад «Центральный»"), period, QStringLiteral("ООО «Ромашка»"),
          QStringLiteral("Прочие начисления"),
          QStringLiteral("|48 000,00|0,00|5 000,00|53 000,00|6 318,00|6 318,00|46 682,00|"),
          QStringLiteral("Итого (1 чел.):|48 000,00|0,00|5 000,00|53 000,00|6 318,00|6 318,00|46 682,00"),
          QStringLiteral("Главный бухгалтер ________________"), QStringLiteral("Руководитель ________________")})
        EXPECT_TRUE(printed.contains(part)) << part.toStdString() << "\n" << printed.toStdString();
}

// The leave prints only a leave.
TEST_F(VatPrintTest, TheLeavesFormPrintsNoOtherDocument)
{
    // Shows first that the form does print its title for a leave. The second call gives it the key
    // of the demo sick leave, and the same title must not appear.
    EXPECT_TRUE(has(print("pay_leave.xml", "PayVacation", 89001), QStringLiteral("ОТПУСК СОТРУДНИКА")));
    EXPECT_FALSE(has(print("pay_leave.xml", "PayVacation", 89003), QStringLiteral("ОТПУСК СОТРУДНИКА")));
}

// The forms the other cards and lists run from their windows, each for a demo
// document, card or list of its window: every page within the paper, in
// Russian, and into PDF (kept in $ERP_CARD_FORMS_PDF when it is set, to look
// at the pages).
TEST_F(VatPrintTest, TheWindowsFormsPrintWithinThePaperInRussianAndIntoPdf)
{
    // Tells where the value of a case goes: into the document key, into the key of the card's
    // object, or nowhere for lists that depend on the firm alone.
    enum class Key { Docum, Main, Firm };
    const struct
    {
        const char *file, *report;
        Key key;
        int value;
        int firm;
        // Searched in the texts of all pages joined with bars, so a part with bars in it fixes
        // neighbouring cells and their order. For the compressor 180 000 / 72 = 2 500 a month, and
        // 177 500 is what remains after the first one.
        std::vector<const char *> parts;
    } cases[] = {
        // Opening 0, in 20 000.00 and out 12 350.00.
        {"bank_statement.xml",
         "BankStatement",
         Key::Docum,
         7203,
         1010,
         {"Банковская выписка № 1 от ", "Обороты:|20 000,00|12 350,00", "Исходящий остаток: 7 650,00"}},
        // 60 000.00 with VAT at 20/120 inside.
        {"cash_order_in.xml",
         "WarCardIn",
         Key::Docum,
         641,
         1010,
         {"ПРИХОДНЫЙ КАССОВЫЙ ОРДЕР № ПКО-64", "Сумма|60 000,00|в т. ч. НДС|10 000,00",
          "Шестьдесят тысяч рублей 00 копеек"}},
        {"cash_order_out.xml",
         "WarCardOut",
         Key::Docum,
         1002,
         1010,
         {"РАСХОДНЫЙ КАССОВЫЙ ОРДЕР № 1", "Кассирова Ольга Николаевна", "Две тысячи пятьсот рублей 00 копеек"}},
        // 15 000.00 + 12 000.00.
        {"payment_statement.xml",
         "WarVed",
         Key::Docum,
         1003,
         1010,
         {"ПЛАТЁЖНАЯ ВЕДОМОСТЬ № 1 от ", "Итого|27 000,00", "Двадцать семь тысяч рублей 00 копеек"}},
        {"payment_order.xml",
         "PaymentOrder",
         Key::Docum,
         200,
         1010,
         {"ПЛАТЁЖНОЕ ПОРУЧЕНИЕ № 101", "Сумма|125 430,50",
          "Сто двадцать пять тысяч четыреста тридцать рублей 50 копеек"}},
        // The December sheet of Склад «Центральный»: 23 days, 183 hours.
        {"time_sheet.xml", "TimeSheet", Key::Docum, 1003, 1010, {"0118|Белов Борис Олегович", "|23|183|"}},
        // Each asset's accounting and tax postings, told apart: 350 000.00
        // over 60 months for the program.
        {"asset_amortization.xml",
         "AmortSheet",
         Key::Docum,
         1007,
         1010,
         {"Инв.номер|Наименование|Вид|Дебет|Кредит|Сумма",
          "НА-0001|Программа учёта|Амортизация (БУ)|20.01|02.01|5 833,33",
          "НА-0001|Программа учёта|Амортизация (НУ)|20.01|02.01|5 833,33"}},
        {"asset_group_members.xml",
         "GroupMembers",
         Key::Main,
         6530,
         1010,
         {"Инв.номер|Наименование|Дата ввода|Первонач. стоимость|Балансовая стоимость",
          "ОС-Г001-1|Станок сверлильный|01.01.2021|120 000,00", "ОС-Г001-3|Станок фрезерный|01.01.2021|90 000,00"}},
        // 180 000.00 over 72 months.
        {"inv_card_summary.xml",
         "InvCardSummary",
         Key::Main,
         6504,
         1010,
         {"Основное средство ОС-0004: Компрессор", "03.2020|2 500,00|2 500,00|177 500,00"}},
        {"asset_register.xml",
         "AssetRegister",
         Key::Firm,
         0,
         1010,
         {"ОС-0004|Компрессор|Цех фасовки|01.02.2020|180 000,00"}},
        {"staff_list.xml",
         "StaffList",
         Key::Firm,
         0,
         1010,
         {"Таб.№|Ф.И.О.|Подразделение|Должность|Ставка",
          "Бухгалтерова Мария Ивановна|Бухгалтерия|Главный бухгалтер|95000"}},
        {"goods_common.xml", "GoodsList", Key::Firm, 0, 1010, {"Всего товаров: 360"}},
        // The firm and its eight departments and warehouses, not its staff
        // or brigades.
        {"departments.xml",
         "Departments",
         Key::Firm,
         0,
         1010,
         {"Код|Наименование|Тип|1010|ООО «Ромашка»|Фирма|8862|15|Подразделение (склад)|",
          "|4032|Цех фасовки|Подразделение (склад)|Всего: 9"}},
        {"main_specification.xml",
         "MainSpecification",
         Key::Main,
         14400,
         1010,
         {"Стол письменный, шт|Версия|Комплектующее|Ед.|Кол-во|Вид", "Все версии|Кромка ПВХ 2 мм|м|4,2"}},
    };
    const auto pdf = report::ExportFilters::find(QStringLiteral("pdf"));
    ASSERT_NE(pdf, nullptr);
    // Deletes its directory when the test ends, so the PDF files survive only if the environment
    // variable names another place.
    QTemporaryDir temporary;
    const QString out = qEnvironmentVariable("ERP_CARD_FORMS_PDF", temporary.path());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // The firm is set apart from the window record, and before the report is prepared.
        storeVars.SetcdClientSelf(c.firm);
        // The key a case does not use is set to 0. glb is shared by the whole loop, and a form
        // would otherwise see the key of the case before it.
        glb.SetcdDocum(c.key == Key::Docum ? c.value : 0);
        glb.cdMain = c.key == Key::Main ? c.value : 0;
        report::Report *r = prepared(c.file, c.report);
        ASSERT_TRUE(r);
        // Refers into the report of the current module, so it is valid until the next pass calls
        // prepared() again.
        const report::PreparedReport &p = r->preparedReport();
        ASSERT_GT(p.pageCount(), 0);
        QStringList all;
        for (int i = 0; i < p.pageCount(); ++i) {
            const QSizeF paper = p.page(i).size;
            for (const report::PreparedObject &o : p.page(i).objects) {
                // The small allowance absorbs rounding in floating point, so an object that ends
                // exactly at the edge of the paper is accepted.
                EXPECT_LE(o.rect.right(), paper.width() + 1e-6) << o.name.toStdString();
                EXPECT_LE(o.rect.bottom(), paper.height() + 1e-6) << o.name.toStdString();
            }
            all << p.pageTexts(i);
            // Any words found are printed with the failure, so a caption left in Latin letters can
            // be traced to its page.
            EXPECT_TRUE(reportstest::latinWords(p.pageTexts(i)).isEmpty())
                << reportstest::latinWords(p.pageTexts(i)).join(' ').toStdString();
        }
        QString error;
        // The extension is added to the full form name, as in bank_statement.xml.pdf, which keeps
        // the outputs of the forms apart.
        EXPECT_TRUE(pdf->write(p, QDir(out).filePath(QString::fromUtf8(c.file) + QStringLiteral(".pdf")), error))
            << error.toStdString();
        // Thousands are set off by a no-break space.
        const QString text = all.join(QLatin1Char('|'))
                                 .replace(QChar(0x00A0), QLatin1Char(' '))
                                 .replace(QChar(0x202F), QLatin1Char(' '));
        for (const char *part : c.parts)
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    }
}

// A time sheet prints each day's sign in a cell of its own under the day's
// number: days without a sign (Белов hired on the 3rd) leave their cells
// empty, and the others stay under their numbers.
TEST_F(VatPrintTest, TheTimeSheetPrintsEachDayInItsCellUnderItsNumber)
{
    // Clears the signs of the first two days before the form reads the sheet. If the empty cells
    // were dropped or closed up, the later signs would move to the left, and this is what the test
    // looks for.
    support::runAsOwner(databasePath(),
                        QStringLiteral("update PAYTABELLIST set D01 = null, D02 = null where cdTabel = 1021"));
    glb.cdDocum = 1003; // Табель склада of December, Белов's line first
    report::Report *r = prepared("time_sheet.xml", "TimeSheet");
    ASSERT_TRUE(r);
    // emplace does not replace an entry that exists, so each name keeps its first object on the
    // page. For a day cell that is the first employee's line, which has to be Белов's.
    std::map<QString, const report::PreparedObject *> first;
    for (const report::PreparedObject &o : r->preparedReport().page(0).objects)
        first.emplace(o.name, &o);
    // The two cleared days, then days with a letter, and the 31st, where the cell holds the number
    // of hours instead.
    const struct
    {
        const char *day, *sign;
    } cases[] = {{"01", ""}, {"02", ""}, {"03", "Я"}, {"05", "В"}, {"15", "Я"}, {"16", "Я"}, {"19", "В"}, {"31", "7"}};
    for (const auto &c : cases) {
        const QString day = QLatin1String(c.day);
        // Indexing the map with an unknown name inserts a null pointer, so a missing heading or
        // cell is caught by the assertion below instead of being dereferenced.
        const report::PreparedObject *head = first[QStringLiteral("H") + day];
        const report::PreparedObject *cell = first[QStringLiteral("D") + day];
        ASSERT_TRUE(head && cell) << c.day;
        // The objects are named with two digits but the heading prints the plain number: H03 has
        // to show 3.
        EXPECT_EQ(head->text, QString::number(day.toInt())) << c.day;
        EXPECT_EQ(cell->text.trimmed(), QString::fromUtf8(c.sign)) << c.day;
        // The equal left edges are what puts the sign under its number; right texts alone would
        // not show a shifted row.
        EXPECT_DOUBLE_EQ(head->rect.left(), cell->rect.left()) << c.day;
    }
    const QStringList texts = r->preparedReport().pageTexts(0);
    // contains() on a list compares whole strings, unlike has(), so each of these headings must be
    // a text object of its own.
    for (const char *head : {"Таб.№", "Ф.И.О.", "Дней", "Часов"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(head))) << head;
}

} // namespace
