/*
 * Carries two inventory card flags that can be reached by property name, and the questions that
 * decide whether a changed card may close. Property names are matched without regard to case, and
 * unknown ones go on to the base view. The closing dialog knows nothing of the card itself: saving
 * and the search for missing fields come in as callbacks.
 */
#include "assets/asset_card_view.h"

#include "controls/kiv_query.h"
#include "platform/rtl/variant.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"

#include <QWidget>

namespace assets {

void TAssetCardView::GetProperty(const QString &Name, rtl::Variant &Value)
{
    if (Name.compare(QLatin1String("CheckCard"), Qt::CaseInsensitive) == 0)
        Value = rtl::Variant(m_checkCard);
    else if (Name.compare(QLatin1String("AmortDependent"), Qt::CaseInsensitive) == 0)
        Value = rtl::Variant(m_amortDependent);
    else
        TView::GetProperty(Name, Value);
}

void TAssetCardView::SetProperty(const QString &Name, const rtl::Variant &Value)
{
    // AmortDependent has no branch here, so by name it can be read but a write goes to the base
    // view.
    if (Name.compare(QLatin1String("CheckCard"), Qt::CaseInsensitive) == 0)
        m_checkCard = Value.toBool();
    else
        TView::SetProperty(Name, Value);
}

bool AssetCardSetsModified(const std::vector<data::DataSet *> &Sets)
{
    for (data::DataSet *set : Sets) {
        auto *q = dynamic_cast<controls::TKivQuery *>(set);
        if (!q || !q->Active())
            continue;
        // Cached updates still pending count even when the row now in edit is untouched; otherwise
        // HasChanges is not asked for such a row.
        if (q->isEditing() && !q->Modified() && !(q->CachedUpdates() && q->UpdatesPending()))
            continue;
        if (q->HasChanges())
            return true;
    }
    return false;
}

bool AskSaveAndCheckCard(QWidget *Owner, const std::function<bool()> &Save, bool Check,
                         const std::function<QStringList()> &Missing)
{
    ui::DialogService &dialogs = ui::DialogService::instance();
    switch (dialogs.MessageBox(QStringLiteral("Инвентарная карточка была изменена"),
                               QStringLiteral("Сохранить изменения"), ui::MessageKind::Confirmation,
                               {ui::Button::Yes, ui::Button::No, ui::Button::Cancel}, ui::Button::Yes)) {
    case ui::Button::Yes: {
        bool saved = false;
        ui::guarded([&Save, &saved] { saved = Save(); }, Owner);
        if (!saved)
            return false;
        break;
    }
    case ui::Button::No:
        break;
    default:
        return false;
    }
    if (!Check)
        return true;
    // Runs after the save, so answering No to the warning keeps the window open but does not undo
    // what was saved.
    const QStringList missing = Missing();
    if (missing.isEmpty())
        return true;
    return dialogs.MessageBox(QStringLiteral("Предупреждение"),
                              missing.join(QLatin1Char('\n')) + QStringLiteral("\n\nВЫХОДИМ???"),
                              ui::MessageKind::Warning, {ui::Button::Yes, ui::Button::No}, ui::Button::No)
           == ui::Button::Yes;
}

bool InvCardCheckEnabled()
{
    // Without loaded settings, or with the key absent, the check is off.
    return shell::DBIni && shell::DBIni->ReadInteger(QStringLiteral("GENERAL"), QStringLiteral("CHECKINVCARD"), 0) != 0;
}

} // namespace assets
