/*
 * Lets the user set how much of each step goes into a manufacturing document, and keeps the
 * quantities in ZakazToCreate_GTT. The view creates the form; the constructor hands the base class
 * the statements, Init selects the steps of one maker and pair of stores and makes a list row of
 * each, and SetBtnClick saves them. The rows carry item, step and version from the selection to
 * the table, because the update finds its row by these three.
 */
#include "documents/zakaz_to_create_set.h"

#include "controls/kiv_query.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"

namespace documents {

QString TZakazToCreateSet::ViewName() const
{
    return QStringLiteral("Карточка: Количество в изготовление");
}

int TZakazToCreateSet::HelpContext() const
{
    return 1100;
}

std::unique_ptr<views::TViewForm> TZakazToCreateSet::FormClass()
{
    return std::make_unique<TZakazToCreateSetF>();
}

TZakazToCreateSetF::TZakazToCreateSetF(QWidget *parent)
    : TZakazGttForm(parent)
{
    setObjectName(QStringLiteral("ZakazToCreateSetF"));
    setWindowTitle(QStringLiteral("Количество в изготовление"));
    ListQ->setSQL(QStringLiteral("select Z.cdmain, M.obozn, Z.hm, Z.cdMove, Z.cdVersion\n"
                                 "from ZakazToCreate_GTT Z, MainRef M\n"
                                 "where Z.cdMain = M.cdMain"));
    // Registers HM, the quantity column, with the list's aggregates.
    ListQ->Aggregates().Add(QStringLiteral("HM"));
    // HM is what is still needed: with 10 needed, 4 made, a null HOWMANYFICTIVE and 1 in work it
    // is 10 - 4 - 0 - 1 = 5. Without coalesce one null among the subtracted values would make the
    // whole result null.
    InitSetQ->setSQL(QStringLiteral(
        "select CDMAINSTEP, CDVERSION, cdMove, OboznStep,\n"
        "  (HOWMANYNEED - coalesce(HowMany, 0) - coalesce(HOWMANYFICTIVE, 0) - coalesce(HOWMANYINWORK, 0)) HM\n"
        "from select_zakaztocreate_list_uno (:cdDocumZak, :cdSignDocum)\n"
        "where cdClientSelfStep = :CDCLIENTSELF and CDGOODSINSTEP = :CDGOODSIN and CDGOODSOUTSTEP = :CDGOODSOUT"));
    ListUpd->setInsertSQL(QStringLiteral("insert into ZakazToCreate_GTT (cdMain, Hm, cdMove, cdVersion)\n"
                                         "values (:cdMain, :HM, :cdMove, :cdVersion)"));
    // A row is its item, step and version: other steps and versions of the
    // same item keep their quantities.
    ListUpd->setModifySQL(QStringLiteral("update ZakazToCreate_GTT set Hm = :HM\n"
                                         "where cdMain = :OLD_cdMain and cdMove = :OLD_cdMove\n"
                                         "  and cdVersion = :OLD_cdVersion"));
    DelTempQ->setSQL(QStringLiteral("delete from ZakazToCreate_GTT"));
}

void TZakazToCreateSetF::Init(bool SelectMode, bool &Cancel)
{
    TZakazGttForm::Init(SelectMode, Cancel);
    shell::TVariantMap &params = View()->Params();
    InitSetQ->Close();
    InitSetQ->ParamByName(QStringLiteral("cdDocumZak")).setAsInteger(View()->ID());
    InitSetQ->ParamByName(QStringLiteral("cdSignDocum"))
        .setAsInteger(params.GetValue(QStringLiteral("cdSignDocum")).toInt());
    // Each name serves twice: as written it reads the view's parameter, in upper case it names the
    // query's, so cdGoodsIn is bound to :CDGOODSIN. A name added here needs a matching placeholder
    // in the selection.
    for (const char *name : {"cdClientSelf", "cdGoodsIn", "cdGoodsOut"})
        InitSetQ->ParamByName(QLatin1String(name).toString().toUpper())
            .setAsInteger(params.GetValue(QLatin1String(name)).toInt());
    InitSetQ->Open();
    // No field names are listed because the item and its designation are called CDMAINSTEP and
    // OBOZNSTEP in the selection but CDMAIN and OBOZN in the list, so the callback copies them by
    // hand. CDMOVE and CDVERSION must be copied as well: an edited row is found by them.
    FillRows({}, [this] {
        ListQ->FieldByName(QStringLiteral("CDMAIN"))
            ->setValue(InitSetQ->FieldByName(QStringLiteral("CDMAINSTEP"))->Value());
        ListQ->FieldByName(QStringLiteral("OBOZN"))
            ->setValue(InitSetQ->FieldByName(QStringLiteral("OBOZNSTEP"))->Value());
        ListQ->FieldByName(QStringLiteral("CDMOVE"))
            ->setValue(InitSetQ->FieldByName(QStringLiteral("CDMOVE"))->Value());
        ListQ->FieldByName(QStringLiteral("CDVERSION"))
            ->setValue(InitSetQ->FieldByName(QStringLiteral("CDVERSION"))->Value());
    });
}

// The modal result is set only after SaveRows returns, so an exception leaves it unset. Unlike the
// transfer form, this one answers 1 without looking at the number of rows.
void TZakazToCreateSetF::SetBtnClick()
{
    SaveRows();
    if (Modal())
        setModalResult(1);
}

} // namespace documents
