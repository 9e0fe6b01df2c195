#pragma once

#include "views/view.h"
#include "views/view_form.h"

#include <QDate>
#include <QString>

class QComboBox;
class QTableWidget;

namespace data {
class Query;
}

namespace reports {

// The chooser's parameter text: "cdFirm=…;SignsFromClient=…;cdClient=…;
// cdReport=…;OnDate=dd.mm.yyyy;RolesAsk=…".
[[nodiscard]] QString PFSignsParamText(int cdFirm, int SignsFromClient, int cdClient, int cdReport, QDate OnDate,
                                       int RolesAsk);
// The firm whose people a role lists: the client when the role's bit is set
// in the mask, else the firm.
[[nodiscard]] int PFSignsOwner(int cdRole, int SignsFromClient, int cdFirm, int cdClient);
// "report-role", the key of REPORTPERSON_DATE_GET_LIST ("57-3").
[[nodiscard]] QString ReportRoleText(int cdReport, int cdRole);

// "Подписи в печатные формы": the signatories of each asked role, proposed
// by the database, changed in the grid and handed back in Values under the
// 18 names of the roles. Nothing is written to the database.
class TSetPFSigns final : public views::TView
{
public:
    using TView::TView;
    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override { return 1593; }
    void StoreSelection() override;

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TSetPFSignsF final : public views::TViewForm
{
    Q_OBJECT

public:
    TSetPFSignsF();
    ~TSetPFSignsF() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;

    // The rows as shown: role key, role, name, post, order document.
    struct Row
    {
        int cdRole = 0;
        QString role, man, dolg, ord;
    };
    [[nodiscard]] QList<Row> rows() const;
    // Chooses a person of the current role's list by name (as the combo does).
    void chooseMan(int row, const QString &man);
    [[nodiscard]] QStringList manList(int row);

    QAbstractButton *SelectBtn = nullptr;
    QTableWidget *DBGr = nullptr;

protected:
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;

private:
    void openListQ();
    void openManQ(int row);
    int param(const QString &name) const;
    std::unique_ptr<data::Query> ListQ;
    std::unique_ptr<data::Query> ManQ;
    int m_manRow = -1;
    bool m_filling = false;
};

} // namespace reports
