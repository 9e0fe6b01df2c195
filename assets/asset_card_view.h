#pragma once

#include "views/view.h"

#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace data {
class DataSet;
}

namespace assets {

// What the single and the group inventory card share as views: CheckCard,
// handed by the opener (the required-field check on closing), and
// AmortDependent, which a caller reads to learn whether a change touches
// depreciation; both also as the properties "CheckCard" and "AmortDependent".
class TAssetCardView : public views::TView
{
public:
    using TView::TView;

    [[nodiscard]] bool CheckCard() const { return m_checkCard; }
    void SetCheckCard(bool Value) { m_checkCard = Value; }
    [[nodiscard]] bool AmortDependent() const { return m_amortDependent; }
    void SetAmortDependent(bool Value) { m_amortDependent = Value; }

    void GetProperty(const QString &Name, rtl::Variant &Value) override;
    void SetProperty(const QString &Name, const rtl::Variant &Value) override;

private:
    bool m_checkCard = false;
    bool m_amortDependent = false;
};

// True when any of the sets has a change; a field merely entered puts a row
// in edit without changing it, which is none.
[[nodiscard]] bool AssetCardSetsModified(const std::vector<data::DataSet *> &Sets);

// Closing a changed card: "Сохранить изменения" (Yes/No/Cancel); Cancel or a
// failed save (Save answers false or throws, the exception window says why)
// keeps the window. After Yes or No, when Check is set, the messages Missing
// gives warn with "ВЫХОДИМ???" and the window closes only on Yes.
[[nodiscard]] bool AskSaveAndCheckCard(QWidget *Owner, const std::function<bool()> &Save, bool Check,
                                       const std::function<QStringList()> &Missing);

// GENERAL/CHECKINVCARD of the firm's settings.
[[nodiscard]] bool InvCardCheckEnabled();

} // namespace assets
