/*
 * Sets up an editable list of the dated values of one parameter and shows it either for editing or
 * for a choice. PeriodParamList configures the query, the write statements, the columns and the
 * defaults of a new row; ShowPeriodParams opens that list and copies out the chosen row.
 */
#include "accounting/period_param_ref_dm.h"

#include "shell/containers/variant_map.h"
#include "views/kiv_sql_list.h"

namespace accounting {

namespace {

controls::TKivColumnDesc periodParamColumn(const char *field, const char *title, int width, bool visible)
{
    controls::TKivColumnDesc c;
    c.FieldName = QLatin1String(field);
    // Titles are Russian text and are read as UTF-8, while the field names above are plain ASCII,
    // for which Latin-1 is enough.
    c.TitleCaption = QString::fromUtf8(title);
    c.Width = width;
    c.Visible = visible;
    return c;
}

} // namespace

std::unique_ptr<views::TKivSQLList> PeriodParamList(int cdParam, int cdClientSelf, int cdMain)
{
    auto list = std::make_unique<views::TKivSQLList>();
    list->SetFormCaption(QStringLiteral("Список параметров"));
    list->SetSQL({QStringLiteral("select cdPeriodParam, cdPeriod, TheDate, cdParam, ParamValDP, cdClientSelf, cdMain "
                                 "from SHOWPERIODPARAMLIST (:cdParam) order by cdParam, cdPeriod")});
    list->SetParam(QStringLiteral("cdParam"), cdParam);
    // One procedure serves both new and changed rows, so the two statements cannot drift apart.
    // Its parameters take their values from the row's fields, including the hidden ones.
    const QString write =
        QStringLiteral("execute procedure SET_PPL_VAL_DATE(:THEDATE, :CDCLIENTSELF, :cdMain, :CDPARAM, :ParamVALDP)");
    list->SetInsertSQL({write});
    list->SetModifySQL({write});
    list->SetDeleteSQL({QStringLiteral("delete from PeriodParamList where cdPeriodParamList = :old_cdPeriodParam")});
    list->SetKeyField(QStringLiteral("cdPeriodParam"));
    list->SetMementoID(QStringLiteral("Список параметров"));
    list->SetNewBtnEnabled(true);
    list->SetEditBtnEnabled(true);
    list->SetDelBtnEnabled(true);
    list->SetSaveBtnEnabled(true);
    list->SetSaveAfterPost(true);
    list->SetReadOnly(false);
    list->SetEditBtnCaption(QStringLiteral("Редактир."));
    controls::TKivColumnDesc value = periodParamColumn("ParamValDP", "Значение", 120, true);
    value.DisplayFormat = QStringLiteral(",0.000000");
    list->SetColumns({periodParamColumn("TheDate", "Дата", 90, true), value,
                      periodParamColumn("cdParam", "Код параметра", 50, false),
                      periodParamColumn("cdClientSelf", "Код подр.", 50, false),
                      periodParamColumn("cdMain", "Код номенкл.", 50, false),
                      periodParamColumn("cdPeriodParam", "Код", 50, false),
                      periodParamColumn("cdPeriod", "Код периода", 50, false)});
    // A new row shows only the date and the value, so the hidden keys the procedure needs are
    // preset here. A call with parameter 3, firm 10 and item 0 gives cdClientSelf=10, cdMain=0 and
    // cdParam=3.
    list->SetDefaultValues({QStringLiteral("cdClientSelf=%1").arg(cdClientSelf),
                            QStringLiteral("cdMain=%1").arg(cdMain), QStringLiteral("cdParam=%1").arg(cdParam)});
    return list;
}

bool ShowPeriodParams(int cdParam, int cdClientSelf, int cdMain, shell::TVariantMap *Result)
{
    std::unique_ptr<views::TKivSQLList> list = PeriodParamList(cdParam, cdClientSelf, cdMain);
    if (!Result) {
        list->ShowModal();
        return false;
    }
    Result->Clear();
    // The select button is switched on only when the caller wants a row back.
    list->SelectBtnEnabled = true;
    if (!list->Execute())
        return false;
    *Result = list->Values();
    return true;
}

} // namespace accounting
