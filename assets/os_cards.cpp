/*
 * Defines the edit cards for write-off, cost change, conservation, opening balance and internal
 * move documents, and binds them to document type numbers. A document's FormClass makes its card,
 * and the card's constructor adjusts the inherited controls and then calls SetUpCard, which builds
 * queries and grid from the overridden select, column and update texts. From then on the base form
 * drives the card through hooks: an asset picked in the register passes AcceptAsset, FillLine
 * copies its figures into the new line of ListQ, and ListQBeforePost has the last word on that
 * line. CardQ holds the header and ListQ the lines, and changes that affect amortisation are noted
 * in the inherited CALC_WEAR flags until the save. RegisterAssetCards also decides whether the
 * cards are view-only.
 */
#include "assets/os_cards.h"

#include "assets/act_into_operation.h"
#include "assets/asset_common.h"
#include "assets/os_out_card.h"
#include "assets/reference_module.h"
#include "controls/db_edit.h"
#include "controls/grid_layout_desc.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "shell/containers/variant_map.h"
#include "views/document_factory.h"

#include <QGridLayout>

#include <optional>

namespace assets {

namespace {

using Columns = std::vector<controls::TKivColumnDesc>;

// The pointer from FieldByName is dereferenced unchecked, so this is for columns the card's select
// must deliver. Where a column may be absent, the code calls FindField and tests for null instead.
data::Field &cardField(controls::TKivQuery *q, const char *name)
{
    return *q->FieldByName(QLatin1String(name));
}

// Columns are read-only and visible unless the caller says otherwise, so an editable column has to
// pass false explicitly.
controls::TKivColumnDesc cardColumn(const char *field, const char *title, int width, bool readOnly = true,
                                    bool visible = true)
{
    return detail::column(field, title, width, readOnly, visible);
}

// An editable column that shows the operation's name from one field while KeyFieldName ties the
// choice to another. With ECONOMY_NEW and CD2, for example, the user sees the name and the line
// keeps the key in CD2.
controls::TKivColumnDesc economyColumn(const char *field, const char *key, const char *title)
{
    controls::TKivColumnDesc c = cardColumn(field, title, 200, false);
    c.Kind = controls::ColumnKind::Reference;
    c.Reference = QStringLiteral("EconomyRef");
    c.KeyFieldName = QLatin1String(key);
    return c;
}

// The first four columns every asset card shows.
Columns identityColumns(const char *number)
{
    // CDMOVE, the line's own key, is part of the grid but hidden. The parameter changes only the
    // title over NAMED, not the field.
    return {cardColumn("CDMOVE", "Код", 60, true, false), cardColumn("CDMAIN", "Код инв.карточки", 80),
            cardColumn("NAMED", number, 90), cardColumn("OBOZN", "Наименование", 220)};
}

// The list is taken by value, so the caller's list stays as it was. Names are appended in order
// without a check for duplicates; a column already in the list would turn up twice in the SQL
// built from it.
QStringList withColumns(QStringList list, std::initializer_list<const char *> more)
{
    for (const char *c : more)
        list << QLatin1String(c);
    return list;
}

// Turns column names into the SET text of an update, each bound to the parameter of the same name.
// CDMOVE is dropped whatever its case, because it identifies the row and must not be rewritten:
// cdMove, SUMMABOOK, QUERYLEVEL gives "SUMMABOOK = :SUMMABOOK, QUERYLEVEL = :QUERYLEVEL".
QString setList(const QStringList &columns)
{
    QStringList parts;
    for (const QString &c : columns)
        if (c.compare(QLatin1String("CDMOVE"), Qt::CaseInsensitive) != 0)
            parts << c + QStringLiteral(" = :") + c;
    return parts.join(QStringLiteral(", "));
}

// A value that does not convert to a number comes back as 0, so the line field is then set to 0
// and not left null.
double valueOf(shell::TVariantMap &values, const char *name)
{
    return values.GetValue(QLatin1String(name)).toDouble();
}

// Write-off ----------------------------------------------------------------

class TWriteOffCardFormNew : public TOsCardFormNew
{
public:
    TWriteOffCardFormNew()
    {
        setObjectName(QStringLiteral("WriteOffCardFormNew"));
        // SetUpCard reads the virtual selects and column lists, so it has to run from the concrete
        // constructor: during the base constructor the calls would not reach the overrides of this
        // class.
        SetUpCard();
    }

protected:
    QStringList HeaderUpdateColumns() const override
    {
        return withColumns(TOsCardFormNew::HeaderUpdateColumns(), {"QueryLevel"});
    }
    QString LinesSelect() const override
    {
        // Adds PriceBook, the scrap sum per unit, by replacing a piece of the base's select. The
        // piece must match the base text exactly, case included; if it is reworded there, nothing
        // is replaced and the PRICEBOOK column loses its field. A sum of 500 for 4 units gives
        // 125; a quantity of 0 or null divides by 1 and gives 500.
        QString sql = TOsCardFormNew::LinesSelect();
        return sql.replace(QStringLiteral("M.Named as Named"),
                           QStringLiteral("M.Named as Named, cast(L.SummaBook / iif(coalesce(L.HowManyVisible, 0) = 0, "
                                          "1, L.HowManyVisible) as double precision) as PriceBook"));
    }
    QStringList LineInsertColumns() const override
    {
        return withColumns(TOsCardFormNew::LineInsertColumns(), {"SUMMABOOK"});
    }
    QString LineUpdateSet() const override
    {
        // Starts from the base's insert list and not from the override above, which already
        // contains SUMMABOOK and would put it into the SET text twice. QUERYLEVEL is added for
        // updates only.
        return setList(withColumns(TOsCardFormNew::LineInsertColumns(), {"SUMMABOOK", "QUERYLEVEL"}));
    }
    Columns LineColumns() const override
    {
        Columns c = identityColumns("Инв.номер");
        c.push_back(cardColumn("HOWMANYVISIBLE", "Кол-во", 50));
        c.push_back(cardColumn("MSH", "Ед.изм.", 50));
        c.push_back(cardColumn("PRICEVISIBLE", "Баланс.стоимость", 100));
        c.push_back(cardColumn("PRICESCFVISIBLE", "Начисл.амортизация", 100));
        controls::TKivColumnDesc metal = cardColumn("SUMMABOOK", "Металлолом", 90, false);
        metal.DisplayFormat = QStringLiteral("0.00");
        c.push_back(metal);
        // Hidden but not read-only, because it is the key field behind the ECONOMY reference
        // column that follows.
        c.push_back(cardColumn("CDECONOMY", "Код х/о", 60, false, false));
        c.push_back(economyColumn("ECONOMY", "CDECONOMY", "Хоз.операция"));
        c.push_back(cardColumn("PRICEBOOK", "PRICEBOOK", 60, true, false));
        return c;
    }
    QString MainReportGroup() const override { return QStringLiteral("WriteOffCard"); }
    QString ListReportGroup() const override { return QStringLiteral("WriteOffCardList"); }
    bool LineEditSetsCalcWear() const override { return true; }
    bool OffersWearRefresh() const override { return true; }

    void CardQAfterInsert() override
    {
        // The base's defaults come first, so the fixed client set below replaces whatever they put
        // into CDCLIENT. CLIENT is only the joined name for display, hence the lookup that
        // tolerates its absence.
        TOsCardFormNew::CardQAfterInsert();
        cardField(CardQ, "CDCLIENT").setAsInteger(3000);
        if (data::Field *name = CardQ->FindField(QStringLiteral("CLIENT")))
            name->setAsString(QStringLiteral("Списание ОС"));
    }
    // Refuses an asset that is pledged on the document's date, not on today's date; the date is
    // handed over as dd.MM.yyyy text. Without a reference module the question cannot be asked and
    // the asset is accepted.
    bool AcceptAsset(shell::TVariantMap &values) override
    {
        const int cdMain = values.GetValue(QStringLiteral("cdMain")).toInt();
        if (!dmReferenceModule
            || !dmReferenceModule->IsPledged(cdMain, DocumentDate().toString(QStringLiteral("dd.MM.yyyy"))))
            return true;
        ui::DialogService::instance().ShowMessage(QStringLiteral("Оборудование в залоге. Списание невозможно!\r\n\r\n")
                                                  + values.GetValue(QStringLiteral("Named")).toString()
                                                  + QStringLiteral("  ")
                                                  + values.GetValue(QStringLiteral("Obozn")).toString());
        return false;
    }
    void FillLine(shell::TVariantMap &values) override
    {
        // The scrap sum is only a proposal from the register, since SUMMABOOK is editable in the
        // grid. SetWearFields then puts the wear into the visible PRICESCFVISIBLE and the residual
        // cost into PRICEBASEVISIBLE, which has no column on this card.
        cardField(ListQ, "PRICEVISIBLE").setAsFloat(valueOf(values, "CostBalans"));
        cardField(ListQ, "SUMMABOOK").setAsFloat(valueOf(values, "Metal"));
        SetWearFields("PRICESCFVISIBLE", "PRICEBASEVISIBLE");
    }
    void ListQAfterPost() override
    {
        // This is only a warning: the line is already posted and stays, whatever the user answers.
        // Lines without an asset key are passed over.
        const int cdMain = detail::fieldInt(*ListQ, "CDMAIN");
        if (!dmReferenceModule || cdMain <= 0 || !dmReferenceModule->HasUnwrittenTreasures(cdMain))
            return;
        ui::DialogService::instance().MessageBox(QStringLiteral("Предупреждение"),
                                                 QStringLiteral("ОС ") + cardField(ListQ, "NAMED").AsString()
                                                     + QStringLiteral(" имеет несписанные драгметаллы"),
                                                 ui::MessageKind::Warning, {ui::Button::Ok});
    }
};

// Change of cost ------------------------------------------------------------

class TOverestimationCardFormNew : public TOsCardFormNew
{
public:
    TOverestimationCardFormNew()
    {
        setObjectName(QStringLiteral("OverestimationCardFormNew"));
        DocNumberDE->setMaxLength(20);
        SetUpCard();
    }

protected:
    QStringList HeaderUpdateColumns() const override
    {
        return withColumns(TOsCardFormNew::HeaderUpdateColumns(), {"QueryLevel"});
    }
    QStringList LineInsertColumns() const override
    {
        return withColumns(TOsCardFormNew::LineInsertColumns(), {"CD1", "CD2"});
    }
    // CD1 is bound to OLD_CD1, the value from before the edit, so changing the previous life in a
    // stored line has no effect on the database. The list therefore starts from the base's
    // columns, as this class's insert list would add a second assignment to CD1.
    QString LineUpdateSet() const override
    {
        // The previous life is written back as it was stored.
        return setList(withColumns(TOsCardFormNew::LineInsertColumns(), {"CD2", "QUERYLEVEL"}))
               + QStringLiteral(", CD1 = :OLD_CD1");
    }
    Columns LineColumns() const override
    {
        // The MoveList columns are reused with other meanings here. PRICESCFVISIBLE is the new
        // book value, while on the write-off card it is the accrued amortisation, and CD1 and CD2
        // are the old and new useful life in months.
        Columns c = identityColumns("Инв.№");
        c.push_back(cardColumn("HOWMANYVISIBLE", "Кол-во", 50, true, false));
        c.push_back(cardColumn("MSH", "Ед.изм.", 50, true, false));
        c.push_back(cardColumn("PRICEVISIBLE", "Прежняя Бал.стоимость", 110));
        c.push_back(cardColumn("PRICESCFVISIBLE", "Новая Бал.стоимость", 110, false));
        c.push_back(cardColumn("CD1", "Прежний СПИ (мес.)", 80, false));
        c.push_back(cardColumn("CD2", "Новый СПИ (мес.)", 80, false));
        c.push_back(cardColumn("SUMMAVISIBLE", "Доп.аморт.БУ", 90, false));
        c.push_back(cardColumn("PRICERETAILVISIBLE", "Доп.аморт.НУ", 90, false));
        c.push_back(cardColumn("PRICEBASEVISIBLE", "Изм.тек.износа БУ", 90, false));
        c.push_back(cardColumn("PRODVISIBLE", "Изм.тек.износа НУ", 90, false));
        c.push_back(cardColumn("SUMMPRODVISIBLE", "Доп.курс.разница", 90, false));
        c.push_back(economyColumn("ECONOMY", "CDECONOMY", "Хоз.операция"));
        c.push_back(cardColumn("CDECONOMY", "Код х/о", 60, false));
        return c;
    }
    QString MainReportGroup() const override { return QStringLiteral("OverestimationCardMain"); }
    QString ListReportGroup() const override { return QStringLiteral("OverestimationCardList"); }
    bool LineEditSetsCalcWear() const override { return true; }
    // The append opens the register for the session's department and not for the picking
    // department of the header.
    int AppendFirm() const override { return detail::sessionFirm(); }

    // Old and new values start out equal, so a line the user leaves alone describes no change: an
    // asset costing 1000 with a life of 60 months gets 1000 and 1000, 60 and 60. The user then
    // edits the new ones. The life is also kept in m_life for ListQBeforePost.
    void FillLine(shell::TVariantMap &values) override
    {
        const double cost = valueOf(values, "CostBalans");
        cardField(ListQ, "PRICEVISIBLE").setAsFloat(cost);
        cardField(ListQ, "PRICESCFVISIBLE").setAsFloat(cost);
        m_life = values.GetValue(QStringLiteral("UsefullTimeInMonths")).toInt();
        cardField(ListQ, "CD1").setAsInteger(*m_life);
        cardField(ListQ, "CD2").setAsInteger(*m_life);
    }
    // Puts the picked asset's life back into CD1 of a new line, whatever was typed there: with 60
    // from the register and 48 typed, 60 is posted. Lines in edit need no such step, because their
    // update writes OLD_CD1.
    void ListQBeforePost() override
    {
        TOsCardFormNew::ListQBeforePost();
        if (ListQ->State() == data::DataSetState::Insert && m_life)
            cardField(ListQ, "CD1").setAsInteger(*m_life);
    }

private:
    // Life of the asset picked last, overwritten by the next FillLine. It is empty until an asset
    // has been picked, which keeps "nothing picked" apart from a life of 0.
    std::optional<int> m_life;
};

// Conservation and de-conservation ------------------------------------------

class TConservCardFormNew : public TOsCardFormNew
{
public:
    // One class serves both directions. The flag picks the object name and tells the base whether
    // to save the card before the register opens for an append: conservation does, de-conservation
    // does not.
    explicit TConservCardFormNew(bool saveFirst)
        : m_saveFirst(saveFirst)
    {
        setObjectName(saveFirst ? QStringLiteral("ConservCardFormNew") : QStringLiteral("DeConservCardFormNew"));
        // The document changes no operation.
        EconomyKivEdit->setVisible(false);
        EconomyKivEdit->setEnabled(false);
        SetUpCard();
    }

protected:
    Columns LineColumns() const override
    {
        // All columns keep the read-only default, so the grid offers no editing and the figures
        // are those FillLine put in.
        Columns c = identityColumns("Инв.номер");
        c.push_back(cardColumn("HOWMANYVISIBLE", "Кол-во", 50, true, false));
        c.push_back(cardColumn("MSH", "Ед.изм.", 50, true, false));
        c.push_back(cardColumn("PRICEVISIBLE", "Баланс.стоимость", 110));
        c.push_back(cardColumn("PRICESCFVISIBLE", "Начисл.амортизация", 110));
        return c;
    }
    bool OffersWearRefresh() const override { return true; }
    bool SavesBeforeAppend() const override { return m_saveFirst; }
    void FillLine(shell::TVariantMap &values) override
    {
        cardField(ListQ, "PRICEVISIBLE").setAsFloat(valueOf(values, "CostBalans"));
        SetWearFields("PRICESCFVISIBLE", "PRICEBASEVISIBLE");
    }

private:
    bool m_saveFirst;
};

// Opening balances ----------------------------------------------------------

class TOsRestCardFormNew : public TOsCardFormNew
{
public:
    TOsRestCardFormNew()
    {
        setObjectName(QStringLiteral("OsRestCardFormNew"));
        DocNumberDE->setMaxLength(20);
        SetUpCard();
    }

protected:
    // A stored opening balance may change only its operation and comment; the cost and
    // amortisation stay as they were inserted. A column made editable below would also have to be
    // named here to reach the database.
    QString LineUpdateSet() const override { return QStringLiteral("cdEconomy = :cdEconomy, Comment = :Comment"); }
    Columns LineColumns() const override
    {
        Columns c = identityColumns("Инв.номер");
        c.push_back(cardColumn("HOWMANYVISIBLE", "Кол-во", 50, true, false));
        c.push_back(cardColumn("MSH", "Ед.изм.", 50, true, false));
        c.push_back(cardColumn("PRICEVISIBLE", "Первоначальная стоимость", 120));
        c.push_back(cardColumn("PRICEBASEVISIBLE", "Сумма аморт.", 110));
        c.push_back(cardColumn("CDECONOMY", "Код х/о", 60, true, false));
        c.push_back(cardColumn("ECONOMY", "Хоз.операция", 200, true, false));
        return c;
    }
    QString MainReportGroup() const override { return QStringLiteral("OSRestCardMain"); }
    QString ListReportGroup() const override { return QStringLiteral("OSRestCardList"); }
    // An operation key of 0 means none is chosen, and the exception stops the append before a line
    // is made. View-only cards skip the demand, since they do not pick assets.
    void CheckCanAdd() override
    {
        if (AssetCardsViewOnly())
            return;
        if (detail::fieldInt(*CardQ, "CDECONOMY") == 0)
            throw rtl::Error(QStringLiteral("Выберите хозяйственную операцию"));
    }
    // Both figures are taken from the register as they stand. Unlike the write-off card, no wear
    // is worked out for the document's date.
    void FillLine(shell::TVariantMap &values) override
    {
        cardField(ListQ, "PRICEVISIBLE").setAsFloat(valueOf(values, "Cost_Virgin"));
        cardField(ListQ, "PRICEBASEVISIBLE").setAsFloat(valueOf(values, "RestSum"));
    }
};

// Internal move --------------------------------------------------------------

class TInternalMoveCardFormNew : public TOsCardFormNew
{
public:
    TInternalMoveCardFormNew()
    {
        setObjectName(QStringLiteral("InternalMoveCardFormNew"));
        FirmE->SetCaption(QStringLiteral("Куда "));
        cdClientRE = HeaderRefEdit("cdClientRE", QStringLiteral("Откуда "), "FirmRef", "CDCLIENT", "CLIENT", nullptr);
        MAFRE = HeaderRefEdit("MAFRE", QStringLiteral("МОЛ "), "EmployeeRef", "CDCLIENTWILL", "CLIENTMAF", nullptr);
        // Source, destination and employee take rows 1, 2 and 4 across seven columns; adding the
        // inherited FirmE here moves it to its new row. Changes to the base's header grid have to
        // keep these rows in step.
        if (auto *grid = qobject_cast<QGridLayout *>(HeaderPanel->layout())) {
            grid->addWidget(cdClientRE, 1, 0, 1, 7);
            grid->addWidget(FirmE, 2, 0, 1, 7);
            grid->addWidget(MAFRE, 4, 0, 1, 7);
        }
        SetUpCard();
    }
    // Detaches the handlers set in CardQAfterOpen. They capture this card, so a field change while
    // the base part is being torn down must not reach them. The fields are looked up only while
    // the query is open.
    ~TInternalMoveCardFormNew() override
    {
        if (CardQ->Active())
            for (const char *name : {"CDCLIENTSELF", "CDCLIENTWILL"})
                if (data::Field *f = CardQ->FindField(QLatin1String(name)))
                    f->setOnChange(nullptr);
    }

    // The department the assets leave, kept in CDCLIENT; the inherited FirmE is captioned as the
    // destination. MAFRE edits the responsible employee, kept in CDCLIENTWILL.
    controls::TKivDBRefEdit *cdClientRE = nullptr;
    controls::TKivDBRefEdit *MAFRE = nullptr;

protected:
    QString HeaderSelect() const override
    {
        // ClientRef is joined three times, for the source, the card's own department and the
        // employee. The aliases Client, ClientSelf and ClientMAF are the field names the reference
        // edits and CardQAfterInsert rely on, so renaming one means changing them too.
        return QStringLiteral("select D.*, C.Client Client, Self.Client ClientSelf, ER.Economy, MAF.Client ClientMAF "
                              "from DocumRef D "
                              "left join ClientRef C on C.cdClient = D.cdClient "
                              "left join ClientRef Self on Self.cdClient = D.cdClientSelf "
                              "left join EconomyRef ER on ER.cdEconomy = D.cdEconomy "
                              "left join ClientRef MAF on MAF.cdClient = D.cdClientWill "
                              "where D.cdDocum = :cdDocum");
    }
    QStringList HeaderInsertColumns() const override
    {
        return withColumns(TOsCardFormNew::HeaderInsertColumns(), {"cdClientWill"});
    }
    QStringList HeaderUpdateColumns() const override
    {
        // The base's update follows the insert list, cdClientWill included.
        return withColumns(TOsCardFormNew::HeaderUpdateColumns(), {"QueryLevel"});
    }
    // EconomyRef is joined twice: through cdEconomy for the operation of the move and through cd2
    // for that of the amortisation. cd2 and cdProd thus hold an operation and an asset group on
    // this card, and Economy_New and OS_Group are the names shown for them.
    QString LinesSelect() const override
    {
        // Outer joins: a line whose operation or group is unknown is still
        // the document's.
        return QStringLiteral("select L.*, M.Obozn Obozn, M.cdMSH cdMSH_Main, M.cdSign, S.MSH, E.Economy, "
                              "M.Named as Named, ER.cdClientMAF, EN.Economy as Economy_New, gr.Name as OS_Group "
                              "from MoveList L "
                              "left join MainRef M on M.cdMain = L.cdMain "
                              "left join MshRef S on S.cdMSH = L.cdMSH "
                              "left join EconomyRef E on E.cdEconomy = L.cdEconomy "
                              "left join EquipRef ER on ER.cdMain = L.cdMain "
                              "left join EconomyRef EN on EN.cdEconomy = L.cd2 "
                              "left join OS_GroupRef gr on gr.cdOS_Group = L.cdProd "
                              "where L.cdDocum = :cdDocum order by L.cdMove");
    }
    QStringList LineInsertColumns() const override
    {
        return withColumns(TOsCardFormNew::LineInsertColumns(), {"CD2", "CD1"});
    }
    // CDPROD and EXTENDED_ATTR are not written for a stored line, which is why ListQBeforePost
    // refuses a change to them.
    QString LineUpdateSet() const override
    {
        // The comment and the move's operation are stored with the rest a
        // stored line may change.
        return QStringLiteral("CD2 = :CD2, CD1 = :CD1, QueryLevel = :QueryLevel, Comment = :Comment, "
                              "cdEconomy = :cdEconomy");
    }
    Columns LineColumns() const override
    {
        Columns c = identityColumns("Инв.номер");
        c.push_back(cardColumn("HOWMANYVISIBLE", "Кол-во", 50));
        c.push_back(cardColumn("MSH", "Ед.изм.", 50, true, false));
        c.push_back(cardColumn("PRICEVISIBLE", "Баланс.стоимость", 100));
        c.push_back(cardColumn("PRICEBASEVISIBLE", "Остат.стоимость", 100));
        c.push_back(cardColumn("PRICESCFVISIBLE", "Износ", 100));
        c.push_back(cardColumn("CDPROD", "Код группы ОС", 60, false, false));
        // The group is chosen by name, with its key in the hidden CDPROD column placed just
        // before.
        controls::TKivColumnDesc group = cardColumn("OS_GROUP", "Группа ОС", 140, false);
        group.Kind = controls::ColumnKind::Reference;
        group.Reference = QStringLiteral("OSGroupRef");
        group.KeyFieldName = QStringLiteral("CDPROD");
        c.push_back(group);
        c.push_back(cardColumn("CD1", "0-пр., 1-косв.", 70, false));
        c.push_back(cardColumn("EXTENDED_ATTR", "Бал.счет", 80, false));
        c.push_back(cardColumn("CD2", "Код х/о (амортизация)", 80, false));
        c.push_back(economyColumn("ECONOMY_NEW", "CD2", "Х/о (амортизация)"));
        c.push_back(cardColumn("CDECONOMY", "Код х/о (перемещение)", 80));
        c.push_back(cardColumn("ECONOMY", "Х/о (перемещение)", 200));
        c.push_back(cardColumn("CDCLIENTMAF", "Код МОЛ", 60, true, false));
        return c;
    }
    QString MainReportGroup() const override { return QStringLiteral("InternalMoveCardMain"); }
    QString ListReportGroup() const override { return QStringLiteral("InternalMoveCardList"); }
    bool LineEditSetsCalcWear() const override { return true; }
    int HeaderPickingFirm() const override { return detail::fieldInt(*CardQ, "CDCLIENT"); }
    // Assets are picked from the source department. A source of 0 means none is chosen and is
    // passed on as -1, so 12 gives 12 and 0 gives -1.
    int AppendFirm() const override
    {
        const int source = detail::fieldInt(*CardQ, "CDCLIENT");
        return source != 0 ? source : -1;
    }

    // A changed department or employee means the document's amortisation must be calculated again,
    // which the flag carries to the next save. The handlers are attached after opening, when the
    // fields can be found, and removed by the destructor.
    void CardQAfterOpen() override
    {
        for (const char *name : {"CDCLIENTSELF", "CDCLIENTWILL"})
            if (data::Field *f = CardQ->FindField(QLatin1String(name)))
                f->setOnChange([this](data::Field &) { CALC_WEAR_DOC = 1; });
    }
    void CardQAfterInsert() override
    {
        TOsCardFormNew::CardQAfterInsert();
        // A new move starts with the card's own department as its source too. This copy must
        // follow the base's defaults, and key and name are copied together so that the edit shows
        // the department its key stands for.
        cardField(CardQ, "CDCLIENT").setAsInteger(cardField(CardQ, "CDCLIENTSELF").AsInteger());
        cardField(CardQ, "CLIENT").setAsString(cardField(CardQ, "CLIENTSELF").AsString());
        cardField(CardQ, "CDCLIENTWILL").setAsInteger(0);
    }
    void ListQBeforePost() override
    {
        // Only lines in edit are checked; a new line may still take any group and account. The
        // check comes before the other steps, so a refused post leaves the line's operation
        // untouched.
        if (ListQ->State() == data::DataSetState::Edit)
            for (const char *name : {"CDPROD", "EXTENDED_ATTR"}) {
                const data::Field &f = cardField(ListQ, name);
                if (f.Value() != f.OldValue())
                    throw rtl::Error(QStringLiteral(
                        "Группу ОС и балансовый счет сохраненной строки изменить нельзя: удалите строку и добавьте "
                        "ее снова"));
            }
        TOsCardFormNew::ListQBeforePost();
        // The header's operation overrides the line's on each post, which is why both operation
        // columns of the move are read-only in the grid. If the header has operation 15, a line
        // posted with 7 is stored with 15.
        cardField(ListQ, "CDECONOMY").setAsInteger(detail::fieldInt(*CardQ, "CDECONOMY"));
        if (data::Field *name = ListQ->FindField(QStringLiteral("ECONOMY")))
            name->setAsString(cardField(CardQ, "ECONOMY").AsString());
    }
    void FillLine(shell::TVariantMap &values) override
    {
        cardField(ListQ, "PRICEVISIBLE").setAsFloat(valueOf(values, "CostBalans"));
        cardField(ListQ, "CD1").setAsInteger(values.GetValue(QStringLiteral("Kind_Credit")).toInt());
        cardField(ListQ, "EXTENDED_ATTR").setAsString(values.GetValue(QStringLiteral("cdBlnAcc")).toString());
        cardField(ListQ, "CDPROD").setAsInteger(values.GetValue(QStringLiteral("cdOS_Group")).toInt());
        data::Field &wear = cardField(ListQ, "PRICESCFVISIBLE");
        data::Field &rest = cardField(ListQ, "PRICEBASEVISIBLE");
        data::Field &economy = cardField(ListQ, "CD2");
        // wearOn is called directly because the amortisation operation for CD2 is needed besides
        // the two sums. It reads the line's CDMAIN, which must be filled before this method runs.
        // With no result the sums become null and not 0, so unknown wear does not pass for zero
        // wear.
        if (const std::optional<detail::OsWear> w =
                detail::wearOn(cardField(ListQ, "CDMAIN").AsInteger(), DocumentDate())) {
            wear.setAsFloat(w->wear);
            rest.setAsFloat(w->costRest);
            economy.setAsInteger(w->cdEconomy);
        } else {
            // The line is added without wear; the user may fill it in.
            wear.Clear();
            rest.Clear();
            economy.setAsInteger(0);
        }
    }
};

} // namespace

QString TWriteOffCardDoc::ViewName() const
{
    return QStringLiteral("Карточка: Списание ") + KindSuffix();
}

// Each call makes a new card, and the caller owns it.
std::unique_ptr<views::TViewForm> TWriteOffCardDoc::FormClass()
{
    return std::make_unique<TWriteOffCardFormNew>();
}

QString TOverestimationCardDoc::ViewName() const
{
    return QStringLiteral("Карточка: Изменение стоимости ") + KindSuffix();
}

std::unique_ptr<views::TViewForm> TOverestimationCardDoc::FormClass()
{
    return std::make_unique<TOverestimationCardFormNew>();
}

QString TConservCardDoc::ViewName() const
{
    return QStringLiteral("Карточка: Консервация ") + KindSuffix();
}

std::unique_ptr<views::TViewForm> TConservCardDoc::FormClass()
{
    return std::make_unique<TConservCardFormNew>(true);
}

QString TDeConservCardDoc::ViewName() const
{
    return QStringLiteral("Карточка: Расконсервация ") + KindSuffix();
}

std::unique_ptr<views::TViewForm> TDeConservCardDoc::FormClass()
{
    // The conservation card again, but without the save before an append.
    return std::make_unique<TConservCardFormNew>(false);
}

QString TOsRestCardDoc::ViewName() const
{
    return QStringLiteral("Карточка: Ввод остатков ") + KindSuffix();
}

std::unique_ptr<views::TViewForm> TOsRestCardDoc::FormClass()
{
    return std::make_unique<TOsRestCardFormNew>();
}

QString TInternalMoveCardDoc::ViewName() const
{
    return QStringLiteral("Карточка: Перемещение ") + KindSuffix();
}

std::unique_ptr<views::TViewForm> TInternalMoveCardDoc::FormClass()
{
    return std::make_unique<TInternalMoveCardFormNew>();
}

// Only AssetDesk gets cards that may pick assets, along with the two conservation documents; other
// programs get the remaining cards view-only. The view-only setting is shared by all cards, so
// with several calls the last one decides.
void RegisterAssetCards(Program program)
{
    views::TDocumentFactory &factory = views::DocumentFactory();
    const bool assetDesk = program == Program::AssetDesk;
    SetAssetCardsViewOnly(!assetDesk);
    // A type that already has a class keeps it, so an earlier registration wins and a repeated
    // call changes none of these entries.
    const auto add = [&factory](int type, const views::TDocumentClass *cls) {
        if (!factory.IsRegistered(type))
            factory.Register(type, cls);
    };
    add(105, views::documentClass<TActIntoOperationCardDoc>());
    add(106, views::documentClass<TInternalMoveCardDoc>());
    add(108, views::documentClass<TOverestimationCardDoc>());
    add(111, views::documentClass<TWriteOffCardDoc>());
    add(113, views::documentClass<TOsRestCardDoc>());
    RegisterOsOutCard();
    // Types 109 and 110 are left unregistered here for programs other than AssetDesk.
    if (!assetDesk)
        return;
    add(109, views::documentClass<TConservCardDoc>());
    add(110, views::documentClass<TDeConservCardDoc>());
}

} // namespace assets
