#pragma once

#include "views/view_list.h"

#include <QDateTime>
#include <QString>

#include <memory>

class QWidget;

namespace controls {
class TobContext;
}
namespace data {
class DataSet;
}
namespace views {
class TVisibleCalculator;
}

namespace masterdata {

class TMainListForm;

// The goods list, "MainRef": the nomenclature with one firm's (or a
// department group's) stock figures and seven selling prices; the goods
// reference of the whole program, the simple goods picker of the document
// cards (run with Execute, the chosen row in Values) and their line-entry
// picker, which writes complete lines into the caller's line data set while
// it is open.
//
// The parameter text carries cdClientSelf, cdStoreGroup, cdSignDef (open
// filtered to that group), cdMainDef (open on that item), PriceField (the
// price column line entry uses), cdSignDocum and cdSignState (handed to the
// stock card); flListActive and Options are accepted and not used.
class TMainList : public views::TViewList
{
public:
    // Kind 0 the nomenclature, 1 services, 2 goods and materials. The last
    // four are the caller's line calculator, line and header data sets and
    // line grid for line entry, null otherwise; they must outlive the view.
    TMainList(Token token, const QString &params, int Kind = 0, views::TVisibleCalculator *Calculator = nullptr,
              data::DataSet *LineQuery = nullptr, data::DataSet *CardQuery = nullptr, QWidget *LineGrid = nullptr);

    [[nodiscard]] static QString ReferenceName() { return QStringLiteral("MainRef"); }
    static void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context);
    [[nodiscard]] static views::ViewPtr<views::TRefer> CreateForInput(int cdVal, const QString &Val, bool Accept,
                                                                      controls::TobContext *Context);

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Справочник: Номенклатура"); }
    [[nodiscard]] int HelpContext() const override { return 1007; }
    void StoreSelection() override;
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context) override;

    // The caption's first word by kind.
    [[nodiscard]] static QString KindName(int Kind);

    [[nodiscard]] TMainListForm *MainForm() const;
    [[nodiscard]] int Kind() const { return m_kind; }
    [[nodiscard]] int cdClientSelf() const { return m_cdClientSelf; }
    void SetcdClientSelf(int value) { m_cdClientSelf = value; }
    [[nodiscard]] int cdStoreGroup() const { return m_cdStoreGroup; }
    void SetcdStoreGroup(int value) { m_cdStoreGroup = value; }
    [[nodiscard]] views::TVisibleCalculator *Calculator() const { return m_calculator; }
    [[nodiscard]] data::DataSet *LineQuery() const { return m_lineQuery; }
    [[nodiscard]] data::DataSet *CardQuery() const { return m_cardQuery; }
    [[nodiscard]] QWidget *LineGrid() const { return m_lineGrid; }
    // An integer of the parameter text; 0 when absent or not a number.
    [[nodiscard]] int ParamInt(const QString &name) const;
    [[nodiscard]] QString ParamText(const QString &name) const;

    // The last choice made through the material stock card.
    struct StockChoice
    {
        int cdMoveInSel = 0;
        double RestInSel = 1.0;
        QDateTime DocDateSel;
        QString AddPrmSel;
        QString ExtendedAttrSel;
        double MovePrice = 0;
        double MovePriceSCF = 0;
        double MovePriceRetail = 0;
    };
    [[nodiscard]] StockChoice &Stock() { return m_stock; }
    void ResetStockChoice();

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;

private:
    int m_kind = 0;
    int m_cdClientSelf = 0;
    int m_cdStoreGroup = 0;
    views::TVisibleCalculator *m_calculator = nullptr;
    data::DataSet *m_lineQuery = nullptr;
    data::DataSet *m_cardQuery = nullptr;
    QWidget *m_lineGrid = nullptr;
    StockChoice m_stock;
    shell::TVariantMap m_paramsCopy;
};

// The entries of the goods list:
//   view "TMainList" (parameter text, kind): the list, shown modeless by the
//        main window, or run with Execute by a card for a simple choice (the
//        chosen row then in Values: cdMain, Obozn, cdMsh, Msh, the prices...)
//   call "TMainList.LineEntry" (parameter text, kind, header data set, line
//        data set [, line calculator as a quintptr]) -> bool: runs the list
//        modally for line entry; every pick appends a complete line to the
//        line data set (or adds to a line of the same item) until the window
//        closes; true when it closed with OK. The data sets travel as
//        QVariant::fromValue<QObject *>; the header needs cdSignDocum,
//        cdClient, cdClientSelf, cdDocum, DocDate and MoneyRate, the lines
//        cdMain, cdMSH and NDS_P; every other line field is written only
//        where the lines have it.
// and the reference "MainRef".
void RegisterMainList();

} // namespace masterdata
