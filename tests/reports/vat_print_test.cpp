// The print forms of VAT invoices, accounting statements, advance reports,
// powers of attorney, acts of services, leaves and sick-leave certificates
// on the demo database: what each prints of the window's document and its
// lines.
#include "platform/report/band.h"
#include "platform/report/component.h"
#include "reports/rep_dm.h"
#include "tests/reports/reports_fixture.h"
#include "views/glb_rec.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class VatPrintTest : public reportstest::ReportsFixture
{
protected:
    // The texts of the first page of the report of a demo body, printed for
    // one document.
    QStringList print(const char *file, const char *report, int cdDocum)
    {
        QFile body(QDir(QStringLiteral(ERP_REPORT_DEMO_DIR)).filePath(QLatin1String(file)));
        EXPECT_TRUE(body.open(QIODevice::ReadOnly)) << file;
        mod = loadModule(QString::fromUtf8(body.readAll()));
        dm.attach(*mod);
        dm.setSignatoryChooser([](const QString &, shell::TVariantMap &result) {
            result.SetValue(QStringLiteral("DirectorName"), QStringLiteral("Ромашкин И. П."));
            result.SetValue(QStringLiteral("BookKeepName"), QStringLiteral("Бухгалтерова М. И."));
            return true;
        });
        glb.cdDocum = cdDocum;
        dm.SetGlbRec(&glb);
        auto *r = static_cast<report::Report *>(mod->find(QLatin1String(report)));
        EXPECT_TRUE(r) << report;
        if (!r || !r->prepare())
            return {};
        return r->preparedReport().pageTexts(0);
    }

    static bool has(const QStringList &texts, const QString &part)
    {
        for (const QString &t : texts)
            if (t.contains(part))
                return true;
        return false;
    }

    std::unique_ptr<report::Module> mod;
    reports::TRepDM dm;
    views::TGlbRec glb;
};

TEST_F(VatPrintTest, EachFormPrintsItsDocument)
{
    const struct
    {
        const char *file, *report;
        int key;
        std::vector<const char *> parts;
    } cases[] = {
        {"scf_invoice.xml",
         "Invoice",
         640,
         {"СЧЁТ-ФАКТУРА № ВХ-1501", "Продавец: ООО «Ромашка»", "Покупатель: ООО «Поставка плюс»",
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
        ASSERT_FALSE(texts.isEmpty()) << c.file;
        for (const char *part : c.parts)
            EXPECT_TRUE(has(texts, QString::fromUtf8(part))) << c.file << ": " << part << "\n"
                                                             << texts.join(QLatin1Char('\n')).toStdString();
    }
}

// The forms with lines of their own print them under the document: the
// advance report its spendings, the power of attorney its goods with the
// quantities in words, the act its services and its text.
TEST_F(VatPrintTest, TheCardsFormsPrintTheirDocumentAndItsLines)
{
    const QString first =
        QDate::currentDate().addDays(1 - QDate::currentDate().day()).toString(QStringLiteral("dd.MM.yyyy"));
    const struct
    {
        const char *file, *report;
        int type;
        const char *number;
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
        const int key = select(QStringLiteral("select cdDocum from DocumRef where cdSignDocum = :T and DocNumber = :N"),
                               {{QStringLiteral("T"), c.type}, {QStringLiteral("N"), QString::fromUtf8(c.number)}})
                            .toInt();
        ASSERT_GT(key, 0) << c.number;
        const QStringList texts = print(c.file, c.report, key);
        ASSERT_FALSE(texts.isEmpty()) << c.file;
        for (const QString &part : c.parts)
            EXPECT_TRUE(has(texts, part)) << c.file << ": " << part.toStdString() << "\n"
                                          << texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(has(texts, QStringLiteral("Ноль и 00 сотых"))) << c.file;
    }
}

// The leave prints only a leave.
TEST_F(VatPrintTest, TheLeavesFormPrintsNoOtherDocument)
{
    EXPECT_TRUE(has(print("pay_leave.xml", "PayVacation", 89001), QStringLiteral("ОТПУСК СОТРУДНИКА")));
    EXPECT_FALSE(has(print("pay_leave.xml", "PayVacation", 89003), QStringLiteral("ОТПУСК СОТРУДНИКА")));
}

} // namespace
