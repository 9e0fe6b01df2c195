/*
 * Creates inventory card views and registers the two entry points that open them by name. The key
 * travels in the parameter text as "ID=..." and the kind as a separate argument, which later picks
 * the suffix of the view's title. Opening by key alone first looks up the kind in EquipRef.
 * MissingInvCardFields stands apart from the views: it checks a plain structure and returns
 * messages without touching the database.
 */
#include "assets/inv_card.h"

#include "assets/asset_common.h"
#include "assets/inv_card_form.h"
#include "assets/inv_gr_card.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/variant.h"
#include "views/entry_points.h"

namespace assets {

TInvCard::TInvCard(Token token, const QString &params, int Kind)
    : TAssetCardView(token, params)
    , m_cdSignInv(Kind)
{}

std::unique_ptr<views::TViewForm> TInvCard::FormClass()
{
    return std::make_unique<TInvCardForm>();
}

QString TInvCard::ViewName() const
{
    return QStringLiteral("Карточка: Инвентарная карточка ") + detail::kindSuffix(m_cdSignInv);
}

void TInvCard::StoreSelection()
{
    // Without a window of this type the form's values are skipped, but AmortDependent is still
    // stored for the caller.
    if (auto *form = dynamic_cast<TInvCardForm *>(Form()))
        form->StoreSelection(Values());
    Values().SetValue(QStringLiteral("AmortDependent"), rtl::Variant(AmortDependent()));
}

views::ViewPtr<TInvCard> CreateInvCard(int cdMain, int cdSignInv)
{
    return views::TView::make<TInvCard>(QStringLiteral("ID=") + QString::number(cdMain), cdSignInv);
}

views::ViewPtr<TInvCard> CreateInvCardByMain(int cdMain)
{
    std::unique_ptr<data::Query> q = detail::openQuery(
        QStringLiteral("select cdSignInv from EquipRef where cdMain = :cdMain"), {{QStringLiteral("cdMain"), cdMain}});
    // A key without a row counts as kind 0.
    const int kind = q->IsEmpty() ? 0 : q->Fields(0)->AsInteger();
    return CreateInvCard(cdMain, kind);
}

QStringList MissingInvCardFields(const InvCardFields &Card, int Kind)
{
    QStringList messages;
    if (Card.cdClient == 0)
        messages << QStringLiteral("Не выбран ЦЕХ!!!");
    if (Card.cdClientMaf == 0)
        messages << QStringLiteral("Не выбрано мат.ответственное лицо");
    if (Card.Named.trimmed().isEmpty())
        messages << QStringLiteral("Не указан инв.номер");
    // Low-value assets (2) need no operation, and intangible ones (1) need no asset kind in the
    // check below.
    if (Kind != 2 && Card.cdEconomy == 0)
        messages << QStringLiteral("Не выбрана хоз.операция");
    if (Kind != 1 && Card.cdEquipKind == 0)
        messages << QStringLiteral("Не выбран вид ОС");
    // Both conditions must hold: 13 months at 10000 passes, 13 months at 10000.01 is reported.
    if (Card.UsefullTimeInMonths == 13 && Card.CostBalans > 10000)
        messages << QStringLiteral("Не указан СПИ");
    // The code is text here; an empty one and "0" both name no code.
    const QString okof = Card.CodeOKOF.trimmed();
    if (okof.isEmpty() || okof == QLatin1String("0"))
        messages << QStringLiteral("Не указан код ОКОФ");
    // The account and both MOB fields are required of fixed assets alone.
    if (Kind == 0) {
        const QString account = Card.cdBlnAcc.trimmed();
        if (account.isEmpty() || account == QLatin1String("0"))
            messages << QStringLiteral("Не указан Б/С");
        const auto none = [](const QString &v) { return v.trimmed().isEmpty() || v.trimmed() == QLatin1String("0"); };
        if (none(Card.MobSign))
            messages << QStringLiteral("Не указан признак МОБ");
        if (none(Card.MobGroup))
            messages << QStringLiteral("Не указана группа МОБ");
    }
    return messages;
}

void RegisterInvCard()
{
    views::TEntryPoints &points = views::TEntryPoints::instance();
    points.RegisterView(QStringLiteral("TInvCard.Create"), [](const QVariantList &args) {
        // Missing arguments fall back to key -1 and kind 0, which gives a new fixed asset card.
        views::ViewPtr<views::TView> view = CreateInvCard(args.value(0, -1).toInt(), args.value(1, 0).toInt());
        return view;
    });
    // A group's key opens the group card: the single card knows kinds 0-2 only.
    points.RegisterView(QStringLiteral("TInvCard.CreateByMain"), [](const QVariantList &args) {
        const int cdMain = args.value(0, -1).toInt();
        std::unique_ptr<data::Query> q =
            detail::openQuery(QStringLiteral("select cdSignInv from EquipRef where cdMain = :cdMain"),
                              {{QStringLiteral("cdMain"), cdMain}});
        views::ViewPtr<views::TView> view;
        // Kinds from 100 up are groups. A missing row takes the other branch and ends as kind 0.
        if (!q->IsEmpty() && q->Fields(0)->AsInteger() >= 100)
            view = CreateInvGrCard(cdMain, false);
        else
            view = CreateInvCardByMain(cdMain);
        return view;
    });
}

} // namespace assets
