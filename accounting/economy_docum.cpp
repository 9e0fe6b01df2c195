/*
 * Works out the taxes of a sum and opens the window of a document's operations. Both Show
 * functions and both registered makers build the view from the text "ID=" and the key, and differ
 * in the flag for all postings. The view keeps the document's key, and the form it creates reads
 * it from there.
 */
#include "accounting/economy_docum.h"

#include "accounting/economy_docum_form.h"
#include "views/entry_points.h"

#include <cmath>

namespace accounting {

namespace {

double kopecks(double value)
{
    return std::round(value * 100.0) / 100.0;
}

} // namespace

EconomyTaxes RecalcEconomyTaxes(double Summa, double NDS_P, double PROD_P, double MoneyRate)
{
    EconomyTaxes t;
    // A rate of -100 would divide by zero; no tax is the only sound answer.
    t.PROD = PROD_P != 0 && PROD_P != -100 ? kopecks(Summa / (PROD_P + 100) * PROD_P) : 0;
    // For Summa 126, PROD_P 5 and NDS_P 20, PROD is 126 / 105 * 5 = 6 and NDS is (126 - 6) / 120 *
    // 20 = 20.
    t.NDS = NDS_P != 0 && NDS_P != -100 ? kopecks((Summa - t.PROD) / (NDS_P + 100) * NDS_P) : 0;
    t.SummaVisible = kopecks(MoneyRate * Summa);
    t.SummaPrev = kopecks(Summa - t.PROD);
    return t;
}

TEconomyDocum::TEconomyDocum(Token token, const QString &params, int cdDocum, bool AllPosts)
    : TView(token, params)
    , m_cdDocum(cdDocum)
    , m_allPosts(AllPosts)
{}

QString TEconomyDocum::ViewName() const
{
    return QStringLiteral("Окно: Хозяйственные операции на документе");
}

int TEconomyDocum::HelpContext() const
{
    return 1006;
}

void TEconomyDocum::SetcdDocum(int cdDocum)
{
    if (cdDocum == m_cdDocum)
        return;
    m_cdDocum = cdDocum;
    // Without a form of this class just the key changes; a form made later loads the document in
    // its Init.
    if (auto *form = qobject_cast<TEconomyDocumNewForm *>(Form()))
        form->LoadDocument();
}

std::unique_ptr<views::TViewForm> TEconomyDocum::FormClass()
{
    return std::make_unique<TEconomyDocumNewForm>();
}

void ShowEconomyDocum(int cdDocum)
{
    views::TView::Show(views::TView::make<TEconomyDocum>(QStringLiteral("ID=%1").arg(cdDocum), cdDocum, false));
}

void ShowEconomyDocumPosts(int cdDocum)
{
    views::TView::Show(views::TView::make<TEconomyDocum>(QStringLiteral("ID=%1").arg(cdDocum), cdDocum, true));
}

void RegisterEconomyDocum()
{
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    const auto maker = [](bool allPosts) {
        return [allPosts](const QVariantList &args) -> views::ViewPtr<views::TView> {
            const int key = args.value(0).toInt();
            return views::TView::make<TEconomyDocum>(QStringLiteral("ID=%1").arg(key), key, allPosts);
        };
    };
    entries.RegisterView(QStringLiteral("ShowEconomyDocum"), maker(false));
    entries.RegisterView(QStringLiteral("ShowEconomyDocumPosts"), maker(true));
}

} // namespace accounting
