#pragma once

#include "views/view_list.h"

#include <QString>

#include <memory>

namespace masterdata {

class TRecalcMshForm;

// The unit conversion coefficients: of one goods item (cdMain not 0, its
// base unit cdMshFrom given by the opener) or of all goods and the general
// ones (from the main window, cdMain 0), edited in place.
class TRecalcMsh : public views::TViewList
{
public:
    TRecalcMsh(Token token, const QString &params, int cdMain = 0, int cdMshFrom = 0);

    [[nodiscard]] int cdMain() const { return m_cdMain; }
    [[nodiscard]] int cdMshFrom() const { return m_cdMshFrom; }
    // The name of cdMshFrom, read when the window opens.
    [[nodiscard]] const QString &MshFromName() const { return m_mshFromName; }
    void SetMshFromName(const QString &name) { m_mshFromName = name; }

    [[nodiscard]] QString ViewName() const override
    {
        return QStringLiteral("Справочник: Коэффициенты пересчета единиц измерения");
    }
    [[nodiscard]] int HelpContext() const override { return 1028; }

    [[nodiscard]] TRecalcMshForm *RatiosForm() const;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;

private:
    int m_cdMain = 0;
    int m_cdMshFrom = 0;
    QString m_mshFromName;
};

// The view entry "TRecalcMsh" (cdMain, cdMshFrom).
void RegisterRecalcMsh();

} // namespace masterdata
