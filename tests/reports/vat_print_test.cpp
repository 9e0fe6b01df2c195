// The print forms of VAT invoices and accounting statements on the demo
// database: what each prints of the window's document.
#include "platform/report/band.h"
#include "platform/report/component.h"
#include "reports/rep_dm.h"
#include "tests/reports/reports_fixture.h"
#include "views/glb_rec.h"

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
    };
    for (const auto &c : cases) {
        const QStringList texts = print(c.file, c.report, c.key);
        ASSERT_FALSE(texts.isEmpty()) << c.file;
        for (const char *part : c.parts)
            EXPECT_TRUE(has(texts, QString::fromUtf8(part))) << c.file << ": " << part << "\n"
                                                             << texts.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
