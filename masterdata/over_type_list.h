#pragma once

#include "views/view_list.h"

#include <memory>

namespace masterdata {

// "Список: Список замен комплектующих в изготовление": which component each
// department of a firm may replace in manufacturing, by what and at what
// factor and priority. Made for the session's firm.
class TOverTypeList : public views::TViewList
{
public:
    TOverTypeList(Token token, const QString &params);

    [[nodiscard]] QString ViewName() const override
    {
        return QStringLiteral("Список: Список замен комплектующих в изготовление");
    }
    [[nodiscard]] int HelpContext() const override { return 1104; }

    // The firm set for the window, else the context's (which the view
    // takes only once it is made, after the constructor).
    [[nodiscard]] int cdClientSelf() const { return m_cdClientSelf != 0 ? m_cdClientSelf : Context().cdClientSelf(); }
    void SetcdClientSelf(int firm) { m_cdClientSelf = firm; }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;

private:
    int m_cdClientSelf = 0;
};

// The view entry "TOverTypeList".
void RegisterOverTypeList();

} // namespace masterdata
