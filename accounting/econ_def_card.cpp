/*
 * Edits one rule of ECONOMYDEFLIST in a card and lists the rules in a window from which cards are
 * opened. The card's form loads the rule named by its view's ID, or starts a blank record when
 * none is found, and its editors write into CardQ through CardDS. Saving passes through
 * BeforePost, which checks the record and gives a new rule its key. The list reopens on that key
 * when a card notifies it. Inside the form, m_syncing keeps the combo and FLDOCUM from answering
 * each other, and m_going silences the handlers during destruction.
 */
#include "accounting/econ_def_card.h"

#include "accounting/accounting_common.h"
#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "controls/save_data_sets.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>

namespace accounting {

using detail::fieldInt;
using detail::fieldText;

namespace {

// Upper case, as in the field lists of the update statements; BeforePost looks the key field up by
// this name.
const QString kKeyField = QStringLiteral("CDECONOMYDEF");

// The keys a new rule starts with 0 ("none"), its firm and FLDOCUM aside.
constexpr const char *kZeroKeys[] = {"CDSIGNDOCUM",  "CDCLIENT",     "CDGOODSOUT",        "CDMAINGROUP",
                                     "CDECONOMY",    "FL_AUTOMATIC", "FL_ALL_SIGNSTATES", "FLSELFWITHCHILDS",
                                     "FLWITHCHILDS", "CDSIGNCLIENT", "CDSIGNDOCUMPARENT", "CDMAIN",
                                     "CDSIGNSUB",    "CDSIGN"};

// Starts from the common column description and changes only its kind, so the flag columns
// otherwise match the rest of the list.
controls::TKivColumnDesc flagColumn(const char *field, const char *title)
{
    controls::TKivColumnDesc c = detail::column(field, title, 60);
    c.Kind = controls::ColumnKind::Boolean;
    return c;
}

} // namespace

std::unique_ptr<views::TViewForm> TEconDefCard::FormClass()
{
    return std::make_unique<TEconDefCardForm>();
}

// The query and its data source are made before the editors that bind to them, and the signals are
// connected last, so filling the combo does not yet reach followCombo.
TEconDefCardForm::TEconDefCardForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("EconDefCardForm"));
    setWindowTitle(QStringLiteral("Хозяйственная операция по умолчанию"));
    resize(640, 460);

    SaveBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить <F2>"),
                              QStringLiteral("Save"));
    addSpeedButton(SaveBtn);
    SaveMI = new QAction(QStringLiteral("Сохранить"), this);
    SaveMI->setObjectName(QStringLiteral("SaveMI"));
    SaveMI->setShortcut(QKeySequence(Qt::Key_F2));
    MainMI->setTitle(QStringLiteral("Карточка"));
    MainMI->insertAction(MainMI->actions().value(0), SaveMI);
    addAction(SaveMI);

    // The joins are inner: a rule is read only if each of its keys, 0 for "none" included, has a
    // row in the reference table it points to. The joined names serve the display; the statements
    // below write only the rule's own columns.
    CardQ = detail::newQuery(this, "CardQ");
    // Posted changes wait in the query until they are applied, which is why IsModified also asks
    // for pending updates.
    CardQ->setCachedUpdates(true);
    CardQ->SetSQL(
        QStringLiteral("select E.*, S.Client ClientSelf, C.Client Client, D.Name SignDocum, DP.Name SignDocumParent,\n"
                       "  EC.Economy Economy, MG.MainGroup MainGroup, SC.SignClient SignClient, M.Obozn Obozn,\n"
                       "  SS.SignSub SignSub, SG.Sign SignName, G.Client GoodsOut\n"
                       "from ECONOMYDEFLIST E\n"
                       "  join ClientRef S on S.cdClient = E.cdClientSelf\n"
                       "  join ClientRef C on C.cdClient = E.cdClient\n"
                       "  join SignDocumRef D on D.cdSignDocum = E.cdSignDocum\n"
                       "  join SignDocumRef DP on DP.cdSignDocum = E.cdSignDocumParent\n"
                       "  join EconomyRef EC on EC.cdEconomy = E.cdEconomy\n"
                       "  join MainGroupRef MG on MG.cdMainGroup = E.cdMainGroup\n"
                       "  join SignClientRef SC on SC.cdSignClient = E.cdSignClient\n"
                       "  join MainRef M on M.cdMain = E.cdMain\n"
                       "  join SignSubRef SS on SS.cdSignSub = E.cdSignSub\n"
                       "  join SignRef SG on SG.cdSign = E.cdSign\n"
                       "  join ClientRef G on G.cdClient = E.cdGoodsOut\n"
                       "where E.cdEconomyDef = :cdEconomyDef"));
    CardUpd = new data::UpdateSql(this);
    // Only columns of ECONOMYDEFLIST belong here, without the key, which each statement handles by
    // itself. The text is split at comma plus space, so each literal that is continued must end
    // with both.
    static const char *const kFields =
        "CDCLIENTSELF, FLSELFWITHCHILDS, CDCLIENT, FLWITHCHILDS, CDSIGNDOCUM, CDSIGNDOCUMPARENT, FLDOCUM, CDECONOMY, "
        "CDMAINGROUP, CDMAIN, CDSIGNSUB, CDSIGN, CDGOODSOUT, CDSIGNCLIENT, FL_AUTOMATIC, FL_ALL_SIGNSTATES, FROMDATE, "
        "TODATE";
    const QStringList fields = QString::fromLatin1(kFields).split(QStringLiteral(", "));
    QStringList sets;
    QStringList values;
    // For CDCLIENT this adds "CDCLIENT = :CDCLIENT" to the update list and ":CDCLIENT" to the
    // insert values. The values keep the order of the fields, as the insert statement needs.
    for (const QString &f : fields) {
        sets << f + QStringLiteral(" = :") + f;
        values << QLatin1Char(':') + f;
    }
    // The key is missing from the set list and appears only in the condition, so an update cannot
    // renumber a rule.
    CardUpd->setModifySQL(QStringLiteral("update ECONOMYDEFLIST set ") + sets.join(QStringLiteral(", "))
                          + QStringLiteral(" where CDECONOMYDEF = :OLD_CDECONOMYDEF"));
    CardUpd->setInsertSQL(QStringLiteral("insert into ECONOMYDEFLIST (CDECONOMYDEF, ")
                          + fields.join(QStringLiteral(", ")) + QStringLiteral(") values (:CDECONOMYDEF, ")
                          + values.join(QStringLiteral(", ")) + QStringLiteral(")"));
    CardUpd->setDeleteSQL(QStringLiteral("delete from ECONOMYDEFLIST where CDECONOMYDEF = :OLD_CDECONOMYDEF"));
    CardQ->setUpdateObject(CardUpd);
    // The key is left unset here and is assigned in BeforePost, so a card that is opened and then
    // abandoned uses up no number.
    CardQ->OnNewRecord = [](data::DataSet &set) {
        for (const char *key : kZeroKeys)
            set.FieldByName(QLatin1String(key))->setValue(0);
        const int firm = detail::sessionFirm();
        set.FieldByName(QStringLiteral("CDCLIENTSELF"))->setValue(firm);
        set.FieldByName(QStringLiteral("CLIENTSELF"))->setValue(detail::firmName(firm));
        // 1 is the index of the combo's second item, so a new rule starts out applying to the
        // whole document.
        set.FieldByName(QStringLiteral("FLDOCUM"))->setValue(1);
        // The names come from the joins and a new record has none yet, so each key that was set to
        // 0 gets the caption "none" by hand. CLIENTSELF is left out because it already holds the
        // firm's name.
        for (const char *name : {"CLIENT", "SIGNDOCUM", "SIGNDOCUMPARENT", "ECONOMY", "MAINGROUP", "SIGNCLIENT",
                                 "OBOZN", "SIGNSUB", "SIGNNAME", "GOODSOUT"})
            set.FieldByName(QLatin1String(name))->setValue(QStringLiteral("Нет"));
    };
    // Runs before the record is posted. The check comes first, so a refused record takes no number
    // from NextKey; the silent abort then stops the post and is caught in Save.
    CardQ->BeforePost = [this](data::DataSet &set) {
        if (fieldInt(set, "CDSIGNDOCUM") == 0 || fieldInt(set, "CDCLIENTSELF") == 0) {
            ui::DialogService::instance().ErrorBox(
                QStringLiteral("Поля, помеченные звездочками, обязательны для заполнения."));
            data::abortSilently();
        }
        data::Field *key = set.FieldByName(kKeyField);
        // Only a record without a key gets one. If a later step of the save fails, the next
        // attempt finds the key in place and keeps it.
        if (key->IsNull() || key->AsInteger() == 0) {
            const int next = shell::NextKey(QStringLiteral("ECONOMYDEFLIST"));
            key->setValue(next);
            if (TEconDefCard *view = CardView())
                view->SetRuleID(next);
            // The view's ID and the query's parameter both have to follow the new key. RefreshData
            // takes the ID from the view, and with the old 0 it would look for rule 0 and append
            // another blank record instead of showing the saved one.
            controls::SetParamValue(*CardQ, QStringLiteral("cdEconomyDef"), next);
        }
    };
    CardDS = new data::DataSource(CardQ, this);
    CardDS->setObjectName(QStringLiteral("CardDS"));
    EconomyC = new controls::TobContext(this);
    EconomyC->setObjectName(QStringLiteral("EconomyC"));

    auto *central = new QWidget(this);
    auto *grid = new QGridLayout(central);
    int row = 0;
    // Puts a caption and a reference edit into the current grid row. The key field holds the
    // chosen reference's key, the value field its displayed name. The row counter is captured by
    // reference and not advanced here, so a check box can still join the same row.
    const auto ref = [&](const char *name, const char *caption, const char *reference, const char *key,
                         const char *value) {
        auto *e = new controls::TKivDBRefEdit(central);
        e->setObjectName(QLatin1String(name));
        e->SetReferenceName(QLatin1String(reference));
        e->SetDataSource(CardDS);
        e->SetKeyField(QLatin1String(key));
        e->SetValueField(QLatin1String(value));
        grid->addWidget(new QLabel(QString::fromUtf8(caption), central), row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    // The caller picks the column: 2 places the box beside a reference edit, 0 gives it the start
    // of a row of its own.
    const auto check = [&](const char *name, const char *caption, const char *field, int column) {
        auto *c = new controls::TDBCheckBox(central);
        c->setObjectName(QLatin1String(name));
        c->setText(QString::fromUtf8(caption));
        c->setDataSource(CardDS);
        c->setDataField(QLatin1String(field));
        grid->addWidget(c, row, column);
        return c;
    };
    ref("ClientSelfRE", "Фирма/подраделение *", "FirmRef", "CDCLIENTSELF", "CLIENTSELF");
    check("SelfWithChildsCB", "с подразделениями", "FLSELFWITHCHILDS", 2);
    ++row;
    ref("ClientRE", "Клиент ", "ClientRef", "CDCLIENT", "CLIENT");
    check("WithChildsCB", "с подразделениями", "FLWITHCHILDS", 2);
    ++row;
    ref("SignDocumRE", "Тип документа *", "SignDocumRef", "CDSIGNDOCUM", "SIGNDOCUM");
    ++row;
    ref("SignDocumParentRE", "Тип документа род ", "SignDocumRef", "CDSIGNDOCUMPARENT", "SIGNDOCUMPARENT");
    ++row;
    grid->addWidget(new QLabel(QStringLiteral("Применять для"), central), row, 0);
    FlDocumCB = new QComboBox(central);
    FlDocumCB->setObjectName(QStringLiteral("FlDocumCB"));
    // The order of the items is part of the data: the index is stored as FLDOCUM, 0 for document
    // lines and 1 for the whole document.
    FlDocumCB->addItems({QStringLiteral("Строк документа"), QStringLiteral("Документа целиком")});
    grid->addWidget(FlDocumCB, row, 1);
    ++row;
    controls::TKivDBRefEdit *economy = ref("EconomyRE", "Хозяйственная операция", "EconomyRef", "CDECONOMY", "ECONOMY");
    // followField fills this context, so the choice of an operation depends on the current
    // document type and firm.
    economy->SetContext(EconomyC);
    ++row;
    ref("MainGroupRE", "Группир. номеклатуры ", "MainGroupRef", "CDMAINGROUP", "MAINGROUP");
    ++row;
    ref("MainRE", "Номенклатура: ", "MainRef", "CDMAIN", "OBOZN");
    ++row;
    ref("SignSubRE", "Подгр. номеклатуры : ", "SignSubRef", "CDSIGNSUB", "SIGNSUB");
    ++row;
    ref("SignRE", "Группа номеклатуры: ", "SignRef", "CDSIGN", "SIGNNAME");
    ++row;
    ref("GoodsOutRE", "Грузоотправитель ", "ClientRef", "CDGOODSOUT", "GOODSOUT");
    ++row;
    ref("SignClientRE", "Тип клиента ", "SignClientRef", "CDSIGNCLIENT", "SIGNCLIENT");
    ++row;
    check("AutomaticCB", "Использовать автоматически при создании документа", "FL_AUTOMATIC", 0);
    ++row;
    check("AllStatesCB", "Использовать для любых статусов документов", "FL_ALL_SIGNSTATES", 0);
    ++row;
    grid->addWidget(new QLabel(QStringLiteral("Период действия с"), central), row, 0);
    auto *from = new controls::TKivDBDateEdit(central);
    from->setObjectName(QStringLiteral("FromDateE"));
    from->SetDataSource(CardDS);
    from->SetFieldName(QStringLiteral("FROMDATE"));
    grid->addWidget(from, row, 1);
    ++row;
    grid->addWidget(new QLabel(QStringLiteral("по"), central), row, 0);
    auto *to = new controls::TKivDBDateEdit(central);
    to->setObjectName(QStringLiteral("ToDateE"));
    to->SetDataSource(CardDS);
    to->SetFieldName(QStringLiteral("TODATE"));
    grid->addWidget(to, row, 1);
    // The stretch goes to the empty row below the last editor, which takes up the spare height and
    // keeps the editors together at the top.
    grid->setRowStretch(row + 1, 1);
    setCentralWidget(central);

    connect(FlDocumCB, &QComboBox::currentIndexChanged, this, [this] { ui::guarded([this] { followCombo(); }, this); });
    // Both a change of the data set and a change within the record lead to followField, so the
    // combo, the context and the save buttons keep up with the other editors.
    connect(CardDS, &data::DataSource::dataSetChanged, this, [this] { followField(); });
    connect(CardDS, &data::DataSource::recordChanged, this, [this] { followField(); });
    connect(CardDS, &data::DataSource::stateChanged, this, [this] {
        if (!m_going)
            UpdateActions();
    });
    const auto save = [this] { ui::guarded([this] { SaveMIClick(); }, this); };
    connect(SaveBtn, &QAbstractButton::clicked, this, save);
    connect(SaveMI, &QAction::triggered, this, save);
}

// CardDS is a child of the form and is destroyed only after this body has run, so its signals
// could still reach a form that is half gone. The flag and the disconnect prevent that, and
// BeforePost is cleared because it captures this form.
TEconDefCardForm::~TEconDefCardForm()
{
    m_going = true;
    CardDS->disconnect(this);
    CardQ->BeforePost = nullptr;
}

// Gives null when the form has no view or one of another class, so callers test the result before
// using it.
TEconDefCard *TEconDefCardForm::CardView() const
{
    return dynamic_cast<TEconDefCard *>(View());
}

// Read from the record and not from the view, so it also gives the key that BeforePost has just
// assigned.
int TEconDefCardForm::RuleKey() const
{
    return fieldInt(*CardQ, "CDECONOMYDEF");
}

// The base class may cancel the opening, and then nothing is loaded.
void TEconDefCardForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    DataSets() << CardQ;
    RefreshData();
}

// The parameter has to be set between closing and opening for the query to read the view's rule.
// An empty result, as for ID 0, becomes a new record filled by OnNewRecord; a key that no longer
// exists ends the same way.
void TEconDefCardForm::RefreshData()
{
    CardQ->Close();
    controls::SetParamValue(*CardQ, QStringLiteral("cdEconomyDef"), View() ? View()->ID() : 0);
    CardQ->Open();
    if (CardQ->IsEmpty())
        CardQ->Append();
    followField();
    UpdateActions();
}

// Carries the user's choice from the combo into FLDOCUM. It returns at once when followField is
// the one moving the combo.
void TEconDefCardForm::followCombo()
{
    if (m_syncing || !CardQ->Active())
        return;
    m_syncing = true;
    // Clears the flag on every way out, including the early return below and an exception from the
    // data set. A flag left set would stop both directions of the synchronisation.
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_syncing};
    // An unchanged value returns before EnsureEditing, so the card does not turn modified for
    // nothing.
    if (fieldInt(*CardQ, "FLDOCUM") == FlDocumCB->currentIndex())
        return;
    CardQ->EnsureEditing();
    CardQ->FieldByName(QStringLiteral("FLDOCUM"))->setValue(FlDocumCB->currentIndex());
}

// Carries the record's values out to the context and the combo. While followCombo writes FLDOCUM,
// m_syncing makes the resulting signals return here at once.
void TEconDefCardForm::followField()
{
    if (m_going || m_syncing || !CardQ->Active())
        return;
    // The template is chosen among those of the rule's type, firm and the
    // working period.
    EconomyC->Values().SetValue(QStringLiteral("CDSIGNDOCUM"), fieldInt(*CardQ, "CDSIGNDOCUM"));
    EconomyC->Values().SetValue(QStringLiteral("CDCLIENTSELF"), fieldInt(*CardQ, "CDCLIENTSELF"));
    // Without session variables the two dates are not set here, while the type and the firm still
    // are.
    if (shell::StoreVars) {
        EconomyC->Values().SetValue(QStringLiteral("FROMDATE"),
                                    rtl::Variant::fromQVariant(detail::sessionDate(shell::StoreVars->StartDate())));
        EconomyC->Values().SetValue(QStringLiteral("TODATE"),
                                    rtl::Variant::fromQVariant(detail::sessionDate(shell::StoreVars->StopDate())));
    }
    // setCurrentIndex emits its signal before it returns, so the flag has to surround the call;
    // otherwise followCombo would take the change for the user's.
    m_syncing = true;
    // Any value other than 0 shows as the whole document, so the index stays within the two items.
    FlDocumCB->setCurrentIndex(fieldInt(*CardQ, "FLDOCUM") == 0 ? 0 : 1);
    m_syncing = false;
    UpdateActions();
}

void TEconDefCardForm::UpdateActions()
{
    if (!SaveBtn || m_going)
        return;
    const bool modified = IsModified();
    SaveBtn->setEnabled(modified);
    SaveMI->setEnabled(modified);
}

// A change counts from the moment the record is being edited, and still counts once it is posted
// but waiting to be applied.
bool TEconDefCardForm::IsModified()
{
    return CardQ->Active() && (CardQ->isEditing() || CardQ->UpdatesPending());
}

// Returns false when the save is refused or the check in BeforePost aborts it; other errors pass
// on to the caller. The view is marked as saved only after success.
bool TEconDefCardForm::Save()
{
    try {
        if (!controls::SaveDataSets({CardQ}))
            return false;
    } catch (const data::Abort &) {
        // The check before the post has told the user; the card stays as typed.
        return false;
    }
    if (TEconDefCard *view = CardView())
        view->SetSaved(true);
    return true;
}

// Refreshes only after a successful save, so a refused card keeps what was typed. The buttons are
// updated in either case.
void TEconDefCardForm::SaveMIClick()
{
    if (!IsModified())
        return;
    if (Save())
        Refresh(true);
    UpdateActions();
}

// Builds the list on the first call and returns the same one afterwards. The application object
// owns it, so it must exist before the first call. QPointer turns null if the list is destroyed,
// and the next call then builds a new one instead of returning a dangling reference.
views::TKivSQLList &EconomyDefL()
{
    static QPointer<views::TKivSQLList> list;
    if (list)
        return *list;
    // Kept by the application for the rest of the run, like the other lists
    // the main menu opens by a call.
    list = new views::TKivSQLList(qApp);
    list->setObjectName(QStringLiteral("EconomyDefL"));
    list->SetFormCaption(QStringLiteral("Хозяйственные операции по умолчанию"));
    list->SetMementoID(QStringLiteral("Справочник: Хозяйственные операции по умолчанию"));
    // Inner joins again: a rule whose key has no row in one of these reference tables does not
    // appear in the list.
    list->SetSQL({QStringLiteral(
        "select E.cdEconomyDef, E.cdClientSelf, S.Client ClientSelf, E.cdClient, C.Client, E.cdSignDocum,\n"
        "  D.Name SignDocum, DP.Name SignDocumParent, E.flDocum, E.cdMainGroup, MG.MainGroup, E.cdEconomy,\n"
        "  EC.Economy, E.fl_Automatic, E.fl_All_SignStates\n"
        "from EconomyDefList E\n"
        "  join ClientRef S on S.cdClient = E.cdClientSelf\n"
        "  join ClientRef C on C.cdClient = E.cdClient\n"
        "  join SignDocumRef D on D.cdSignDocum = E.cdSignDocum\n"
        "  join SignDocumRef DP on DP.cdSignDocum = E.cdSignDocumParent\n"
        "  join EconomyRef EC on EC.cdEconomy = E.cdEconomy\n"
        "  join MainGroupRef MG on MG.cdMainGroup = E.cdMainGroup")});
    list->SetDeleteSQL({QStringLiteral("DELETE FROM ECONOMYDEFLIST WHERE (cdEconomyDef = :OLD_cdEconomyDef)")});
    list->SetKeyField(QStringLiteral("cdEconomyDef"));
    list->SetDefaultOrderingList({QStringLiteral("cdSignDocum"), QStringLiteral("ClientSelf"), QStringLiteral("Client"),
                                  QStringLiteral("MainGroup")});
    list->SetNewBtnEnabled(true);
    list->SetEditBtnEnabled(true);
    list->SetDelBtnEnabled(true);
    list->SetSaveBtnEnabled(true);
    list->SetReadOnly(true);
    list->SelectBtnEnabled = false;
    list->HelpID = 1081;
    list->SetEditBtnCaption(QStringLiteral("Редактир."));
    list->SetColumns(
        {detail::column("CDECONOMYDEF", "Код", 50), detail::column("CDCLIENTSELF", "Код подразд.", 60),
         detail::column("CLIENTSELF", "Подразделение", 140), detail::column("CDCLIENT", "Код клиента", 60),
         detail::column("CLIENT", "Клиент", 140), detail::column("CDSIGNDOCUM", "Код типа док.", 60),
         detail::column("SIGNDOCUM", "Тип док.", 120), detail::column("SIGNDOCUMPARENT", "Тип док род", 100),
         flagColumn("FLDOCUM", "Для док. целиком"), detail::column("CDMAINGROUP", "Код гр. ном.", 60),
         detail::column("MAINGROUP", "Групп. ном.", 100), detail::column("CDECONOMY", "Код х. о.", 60),
         detail::column("ECONOMY", "Хоз. операция", 160), flagColumn("FL_AUTOMATIC", "Авто при создании док."),
         flagColumn("FL_ALL_SIGNSTATES", "Все состояния док.")});
    list->OnNewBtnClick = [](controls::TKivQuery &, QObject *) { ShowEconDefCard(0); };
    // The key is read from the current row, so a closed or empty query opens no card.
    list->OnEditBtnClick = [](controls::TKivQuery &q, QObject *) {
        if (q.Active() && !q.IsEmpty())
            ShowEconDefCard(fieldInt(q, "CDECONOMYDEF"));
    };
    // Reacts only when the sender is a rule card. Reopening the query reads the saved values but
    // loses the position, so the row is found again by the card's key; a card without a key leaves
    // the position as it is after opening.
    list->NeedUpdate = [](controls::TKivQuery &q, QObject *sender) {
        auto *card = qobject_cast<TEconDefCardForm *>(sender);
        if (!card)
            return;
        const int key = card->RuleKey();
        q.Close();
        q.Open();
        if (key != 0)
            q.Locate(QStringLiteral("CDECONOMYDEF"), key);
    };
    return *list;
}

void ShowEconomyDefList()
{
    EconomyDefL().Show();
}

// The key travels as text: 15 becomes "ID=15", and 0 becomes "ID=0", which opens a blank card.
void ShowEconDefCard(int cdEconomyDef)
{
    views::TView::Show(views::TView::make<TEconDefCard>(QStringLiteral("ID=%1").arg(cdEconomyDef)));
}

// Makes the list and the card callable by name. Both calls return an empty value, as they only
// open windows.
void RegisterEconomyDefs()
{
    views::TEntryPoints &entries = views::TEntryPoints::instance();
    entries.RegisterCall(QStringLiteral("ShowEconomyDefList"), [](const QVariantList &) -> QVariant {
        ShowEconomyDefList();
        return {};
    });
    // value(0) gives an invalid variant when no argument is passed, and toInt turns it into 0, so
    // the call without a key opens a new rule.
    entries.RegisterCall(QStringLiteral("ShowEconDefCard"), [](const QVariantList &args) -> QVariant {
        ShowEconDefCard(args.value(0).toInt());
        return {};
    });
}

} // namespace accounting
