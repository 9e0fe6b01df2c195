/*
 * Offers what previous steps can pass on to a step's maker and keeps the chosen quantities in
 * ZakazToCreate_Move_GTT. The view only supplies the caption, the help number and the form. The
 * form's constructor gives the base class its SQL, Init binds the view's parameters to the rests
 * selection and turns its result into list rows, and SetBtnClick saves the rows and sets the modal
 * result the caller reads.
 */
#include "documents/zakaz_to_create_move.h"

#include "controls/kiv_query.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "shell/services/log_file.h"

#include <QDate>

namespace documents {

QString TZakazToCreateMove::ViewName() const
{
    return QStringLiteral("Карточка: Передача в изготовление с предыдущей ступени");
}

int TZakazToCreateMove::HelpContext() const
{
    return 1101;
}

std::unique_ptr<views::TViewForm> TZakazToCreateMove::FormClass()
{
    return std::make_unique<TZakazToCreateMoveF>();
}

TZakazToCreateMoveF::TZakazToCreateMoveF(QWidget *parent)
    : TZakazGttForm(parent)
{
    setObjectName(QStringLiteral("ZakazToCreateMoveF"));
    setWindowTitle(QStringLiteral("Передача в изготовление"));
    // Obozn comes from MainRef for display only; neither the insert nor the update writes it. The
    // join is an inner one, so a row shows up only while its item exists in MainRef.
    ListQ->setSQL(
        QStringLiteral("select Z.cdmain, M.obozn, Z.hm, Z.cdClientSelfStep, Z.cdClientSelfPrev, Z.OnDate, Z.cdDocum\n"
                       "from ZakazToCreate_Move_GTT Z, MainRef M\n"
                       "where Z.cdMain = M.cdMain"));
    // HMPrev is renamed to HM, the name the quantity has in the list and in its insert and update
    // statements.
    InitSetQ->setSQL(
        QStringLiteral("select cdMain, Obozn, HMPrev HM, cdClientSelfStep, cdClientSelfPrev\n"
                       "from SELECT_PREV_STEPS_REST (:cdMove, :OnDate, :flAll, :cdDocum, :cdClientSelf, 0)"));
    ListUpd->setInsertSQL(QStringLiteral(
        "insert into ZakazToCreate_Move_GTT (cdMain, Hm, cdClientSelfStep, cdClientSelfPrev, OnDate, cdDocum)\n"
        "values (:cdMain, :HM, :cdClientSelfStep, :cdClientSelfPrev, :OnDate, :cdDocum)"));
    // A row is its item, its pair of makers and its work order.
    ListUpd->setModifySQL(QStringLiteral("update ZakazToCreate_Move_GTT set Hm = :HM\n"
                                         "where cdMain = :OLD_cdMain and cdClientSelfStep = :OLD_cdClientSelfStep\n"
                                         "  and cdClientSelfPrev = :OLD_cdClientSelfPrev and cdDocum = :OLD_cdDocum"));
    DelTempQ->setSQL(QStringLiteral("delete from ZakazToCreate_Move_GTT"));
}

void TZakazToCreateMoveF::Init(bool SelectMode, bool &Cancel)
{
    TZakazGttForm::Init(SelectMode, Cancel);
    shell::TVariantMap &params = View()->Params();
    const int document = View()->ID();
    // Only text of the form dd.MM.yyyy is read: "05.03.2024" gives 5 March 2024, while empty text
    // gives an invalid date and the line below takes today instead.
    const QDate given = QDate::fromString(params.GetValue(QStringLiteral("OnDate")).toQVariant().toString(),
                                          QStringLiteral("dd.MM.yyyy"));
    const double onDate = rtl::toDate(given.isValid() ? given : QDate::currentDate());
    InitSetQ->Close();
    InitSetQ->ParamByName(QStringLiteral("cdMove")).setAsInteger(params.GetValue(QStringLiteral("cdMove")).toInt());
    InitSetQ->ParamByName(QStringLiteral("OnDate")).setAsDateTime(onDate);
    InitSetQ->ParamByName(QStringLiteral("flAll")).setAsInteger(params.GetValue(QStringLiteral("flAll")).toInt());
    InitSetQ->ParamByName(QStringLiteral("cdDocum")).setAsInteger(document);
    InitSetQ->ParamByName(QStringLiteral("cdClientSelf"))
        .setAsInteger(params.GetValue(QStringLiteral("cdClientSelf")).toInt());
    InitSetQ->Open();
    // The named fields exist under the same names in both queries. The rests selection returns
    // neither the work order nor the date, so the callback fills these two; CDDOCUM is also part
    // of the key by which an edited row is updated.
    FillRows({QStringLiteral("CDMAIN"), QStringLiteral("OBOZN"), QStringLiteral("CDCLIENTSELFSTEP"),
              QStringLiteral("CDCLIENTSELFPREV")},
             [this, document, onDate] {
                 ListQ->FieldByName(QStringLiteral("CDDOCUM"))->setAsInteger(document);
                 ListQ->FieldByName(QStringLiteral("ONDATE"))->setAsDateTime(onDate);
             });
}

void TZakazToCreateMoveF::SetBtnClick()
{
    try {
        SaveRows();
    } catch (const std::exception &e) {
        // The cause goes to the log only; the user gets the general message. The throw also skips
        // the modal result below, so a failed save does not report success.
        shell::WriteLog(QStringLiteral("Список перемещений не сохранён: ") + QString::fromUtf8(e.what()));
        throw rtl::Error(QStringLiteral("Ошибка! Не удалось сохранить список перемещений"));
    }
    // Result 1 tells the caller there are rows to pass on, 2 that there are none, even though the
    // save itself succeeded.
    if (Modal())
        setModalResult(RowCount() > 0 ? 1 : 2);
}

} // namespace documents
