/*
 * Holds the description of a query window (its SQL, edit statements, columns, buttons and
 * parameters) and opens that window on request. Execute, ShowModal, Show and CreateView make a
 * TKivSQLView over the list, though Execute and ShowModal may take one kept by the reference
 * collector instead. A row chosen in Execute comes back in m_values, where InputValue and
 * SelectDocument read it. The functions after the class either fill a list before opening it, for
 * documents and currency rates, or run one statement on the main database for period codes, rates
 * and payment orders.
 */
#include "views/kiv_sql_list.h"

#include "controls/kiv_date_dialog.h"
#include "controls/kiv_query.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/quoting.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/number_format.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/kiv_sql_list_form.h"
#include "views/kiv_sql_view.h"
#include "views/reference_collector.h"
#include "views/view_form.h"

#include <QDate>
#include <QDateTime>
#include <QScopeGuard>

#include <cmath>

namespace views {

namespace {

// "Name=Value" lines: the index of the line of that name, -1 when none.
int indexOfName(const QStringList &lines, const QString &name)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const int eq = line.indexOf(QLatin1Char('='));
        // Only the part before the first "=" is compared, without regard to case, so
        // "cdClientSelf=5" answers to "CDCLIENTSELF". A line with no "=" counts as a name alone.
        if ((eq < 0 ? line : line.left(eq)).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

controls::TKivColumnDesc column(const char *field, const char *title, int width, controls::ColumnAlignment alignment)
{
    // Field names are plain Latin text, while the titles are Cyrillic literals and need decoding
    // from UTF-8.
    controls::TKivColumnDesc c;
    c.FieldName = QString::fromLatin1(field);
    c.TitleCaption = QString::fromUtf8(title);
    c.Width = width;
    c.Alignment = alignment;
    return c;
}

// The text a window parameter of a date gets: the one form the server reads
// whatever the program's date format.
QString dateText(const QDateTime &value)
{
    // A time of exactly midnight counts as no time and is left out. Otherwise the text goes down
    // to seconds and any fraction is dropped.
    if (value.time() == QTime(0, 0))
        return value.date().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

QString sqlListParamText(const QVariant &Value)
{
    // Both an invalid and a null value become an empty text, which SetParam then stores as
    // "Name=".
    if (!Value.isValid() || Value.isNull())
        return {};
    switch (Value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Numbers keep "." whatever the program's separator: the text goes
        // to the server, which reads no other.
        rtl::FormatSettings settings = rtl::formatSettings();
        // settings is a local copy, so the separator the rest of the program uses is not touched.
        settings.decimalSeparator = QLatin1Char('.');
        return rtl::floatToStr(Value.toDouble(), settings);
    }
    case QMetaType::QDate:
        return Value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return dateText(Value.toDateTime());
    case QMetaType::Bool:
        // Handled apart because QVariant itself would write a bool as "true" or "false".
        return Value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return Value.toString();
    }
}

TKivSQLList::TKivSQLList(QObject *owner)
    : TCustomKivSQLList(owner)
    , m_editBtnCaption(QStringLiteral("Редактировать"))
{}

TKivSQLList::~TKivSQLList()
{
    // A registered list that goes first must not be asked again.
    if (TReferenceCollector *collector = existingReferenceCollector()) {
        for (TSQLListReference *list : collector->SQLLists)
            if (list == this) {
                collector->RemoveSQLList(this);
                // The walk must end here: the removal may have changed the very collection the
                // loop goes through.
                break;
            }
    }
}

// Copies the definition of the list, not its state: m_params, m_values, m_selected, m_locateValue,
// m_uniqueID and m_useResident stay as they are, and so do the OnGetValue, OnInputValue and
// OnZeroValue handlers. The fields are listed by hand, so a setting added to the class reaches
// copies only if it is added here too.
void TKivSQLList::Assign(const TKivSQLList &Source)
{
    if (&Source == this)
        return;
    m_addFields = Source.m_addFields;
    m_addFieldsTable = Source.m_addFieldsTable;
    m_aggregates = Source.m_aggregates;
    m_autoCalcFields = Source.m_autoCalcFields;
    m_databaseName = Source.m_databaseName;
    m_sql = Source.m_sql;
    m_defaultOrdering = Source.m_defaultOrdering;
    OnCalcFields = Source.OnCalcFields;
    OnBeforePost = Source.OnBeforePost;
    m_deleteSQL = Source.m_deleteSQL;
    m_insertSQL = Source.m_insertSQL;
    m_modifySQL = Source.m_modifySQL;
    m_fieldListCtx = Source.m_fieldListCtx;
    m_readOnly = Source.m_readOnly;
    m_mementoID = Source.m_mementoID;
    m_columns = Source.m_columns;
    m_drawConditions = Source.m_drawConditions;
    m_formCaption = Source.m_formCaption;
    OnNewBtnClick = Source.OnNewBtnClick;
    OnEditBtnClick = Source.OnEditBtnClick;
    NeedUpdate = Source.NeedUpdate;
    OnPrintBtnClick = Source.OnPrintBtnClick;
    m_newBtnEnabled = Source.m_newBtnEnabled;
    m_editBtnEnabled = Source.m_editBtnEnabled;
    m_delBtnEnabled = Source.m_delBtnEnabled;
    m_saveBtnEnabled = Source.m_saveBtnEnabled;
    m_keyField = Source.m_keyField;
    m_viewField = Source.m_viewField;
    m_viewKind = Source.m_viewKind;
    m_editBtnCaption = Source.m_editBtnCaption;
    m_saveAfterPost = Source.m_saveAfterPost;
    m_defaultValues = Source.m_defaultValues;
    // Both lists refer to the same view list afterwards; the list itself is not duplicated.
    m_viewList = Source.m_viewList;
    ReportGroup = Source.ReportGroup;
}

void TKivSQLList::SetViewList(QObject *list)
{
    if (!list) {
        m_viewList = nullptr;
        return;
    }
    // An object of another class is ignored and the former view list stays; only null clears it.
    if (auto *sqlList = qobject_cast<TKivSQLList *>(list))
        m_viewList = sqlList;
}

void TKivSQLList::SetParam(const QString &Name, const QVariant &Value)
{
    const QString text = sqlListParamText(Value);
    // Name cdClientSelf with the value 5 gives "cdClientSelf=5". A later call whose name differs
    // only in case replaces that line, and the new spelling of the name with it.
    const QString line = Name + QLatin1Char('=') + text;
    const int index = indexOfName(m_params, Name);
    // An empty value stays listed: the window makes it a null parameter.
    if (index >= 0)
        m_params[index] = line;
    else
        m_params.append(line);
}

QString TKivSQLList::ParamText(const QString &Name) const
{
    const int index = indexOfName(m_params, Name);
    // A name that is not listed and a name listed with an empty value both give an empty text, so
    // a caller cannot tell them apart.
    if (index < 0)
        return {};
    const QString &line = m_params.at(index);
    // Only the first "=" separates, so a value may contain others: "Expr=a=b" gives "a=b".
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

// Opens the window for a choice and returns whether one was made. A resident list first asks the
// collector for a kept view under the reference name and kind joined by "_"; in every other case a
// new view is made, and `made` owns it until the method returns.
bool TKivSQLList::Execute()
{
    TRefer *view = nullptr;
    ViewPtr<TKivSQLView> made;
    TReferenceCollector *collector = existingReferenceCollector();
    // The order of the tests matters: the collector may be null, and it is asked only for a
    // resident list. When the lookup succeeds, view points at the kept window and `made` stays
    // empty.
    if (!(m_useResident && collector
          && collector->FindInstance(view, ReferenceNameValue + QLatin1Char('_') + ReferenceKindValue))) {
        made = TView::make<TKivSQLView>(QStringLiteral("ID=%1").arg(m_uniqueID), this);
        made->SetReferenceKind(ReferenceKindValue);
        made->SetFreeAfterInput(!m_useResident);
        view = made.get();
    }
    // A kept window is shown again without its Init: it moves here.
    if (m_locateValue.isValid())
        if (auto *form = dynamic_cast<TKivSQLListForm *>(view->Form()))
            form->LocateKey(m_locateValue);
    // The guard clears the key on every way out, an exception from the window included, so a
    // request to locate a row serves one opening and does not move the next one.
    const auto forget = qScopeGuard([this] { m_locateValue = QVariant(); });
    m_selected = view->Execute();
    // m_values changes only on a choice. After a cancel it still holds the row chosen before, so
    // the result or m_selected has to be looked at first.
    if (m_selected)
        m_values = view->Values();
    // A view made here goes with `made`; a kept one stays the collector's.
    return m_selected;
}

// Opens the window for viewing only: m_selected is reset and m_values is not filled. Unlike
// Execute, it looks for a kept window whatever m_useResident says.
void TKivSQLList::ShowModal()
{
    m_selected = false;
    TRefer *view = nullptr;
    TReferenceCollector *collector = existingReferenceCollector();
    if (collector && collector->FindInstance(view, ReferenceNameValue + QLatin1Char('_') + ReferenceKindValue)) {
        view->ShowModal();
        return;
    }
    ViewPtr<TKivSQLView> made = TView::make<TKivSQLView>(QStringLiteral("ID=%1").arg(m_uniqueID), this);
    made->SetReferenceKind(ReferenceKindValue);
    made->ShowModal();
}

void TKivSQLList::Show()
{
    // The collector is not asked here, so each call makes a view of its own. The view gets this
    // list by pointer and then passes to TView::Show, so the list has to live as long as the
    // window; ShowCurrencyRates does this by making the form its parent.
    ViewPtr<TKivSQLView> made = TView::make<TKivSQLView>(QStringLiteral("ID=%1").arg(m_uniqueID), this);
    made->SetReferenceKind(ReferenceKindValue);
    TView::Show(std::move(made));
}

// Runs the list's own SQL anew, without a window, using the parameters set so far.
bool TKivSQLList::IsEmpty() const
{
    controls::TKivQuery q;
    q.setDatabaseName(m_databaseName);
    q.SetSQL(joined(m_sql));
    data::Params &params = q.params();
    // The statement decides which parameters are filled, each looked up by its name; one that was
    // not given through SetParam gets an empty text.
    for (int i = 0; i < params.Count(); ++i) {
        data::Param &param = params[i];
        param.setAsString(ParamText(param.Name()));
    }
    q.Open();
    return q.IsEmpty();
}

void TKivSQLList::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    if (OnGetValue) {
        OnGetValue(cdVal, Val, Accept, Context);
        return;
    }
    // Without a handler there is no way from a key to its text, so the request is refused and Val
    // stays as it came.
    Accept = false;
}

void TKivSQLList::InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    if (OnInputValue) {
        OnInputValue(cdVal, Val, Accept, Context);
        return;
    }
    // Without a handler the window itself is the input. The values of the chosen row are read by
    // the names cdVal and Val, so a list used this way has to supply them; on cancel both
    // arguments keep what they held.
    Accept = Execute();
    if (Accept) {
        cdVal = m_values.GetValue(QStringLiteral("cdVal")).toInt();
        Val = m_values.GetValue(QStringLiteral("Val")).toString();
    }
}

void TKivSQLList::ZeroValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *Context)
{
    if (OnZeroValue) {
        OnZeroValue(cdVal, Val, Accept, Context);
        return;
    }
    // The default empty choice is the key 0 shown as "Нет", and it is accepted without asking.
    cdVal = 0;
    Val = QStringLiteral("Нет");
    Accept = true;
}

ViewPtr<TView> TKivSQLList::CreateView()
{
    ViewPtr<TKivSQLView> view = TView::make<TKivSQLView>(QStringLiteral("ID=%1").arg(m_uniqueID), this);
    // Ownership moves from the derived pointer to the base one; release() lets go first, so that
    // only the returned pointer frees the view.
    return ViewPtr<TView>(view.release());
}

// Turns the list into a document picker. The SQL is put together from a fixed query and optional
// conditions, then the columns and buttons are set, and the parameters are filled last under the
// names the SQL uses.
void TKivSQLList::SetupDocumentList(const QString &Caption, int cdClientSelf, const QString &StartDate,
                                    const QString &StopDate, const QList<int> &DocTypes, const QStringList &FieldNames,
                                    const QStringList &FieldValues, bool OnlyUnlinked)
{
    m_databaseName = QStringLiteral("DURVABASE");
    m_formCaption = Caption;

    // Field conditions compare with bound values: a value is never SQL text,
    // and a name is taken only as a plain identifier.
    QString conditions;
    QStringList fieldParams;
    for (int i = 0; i < FieldNames.size(); ++i) {
        if (FieldNames.at(i).trimmed().isEmpty())
            continue;
        const QString name = data::checkedIdentifier(FieldNames.at(i).trimmed());
        // The number is the index in FieldNames with blank names counted: "cdClient", "",
        // "DocNumber" give FieldValue0 and FieldValue2. The same i picks the value, so the two
        // lists stay paired.
        const QString param = QStringLiteral("FieldValue%1").arg(i);
        conditions += QStringLiteral(" and D.%1 = :%2 ").arg(name, param);
        // The list alternates parameter name and value, and the loop at the end reads it in steps
        // of two. A name without a value gets an empty one.
        fieldParams << param << FieldValues.value(i);
    }
    QStringList codes;
    QString memento = QStringLiteral("DocumListFiltered");
    for (const int code : DocTypes) {
        codes << QString::number(code);
        // The types 3 and 7 give DocumListFiltered_3_7. The order counts: 7 and 3 give another id.
        memento += QLatin1Char('_') + QString::number(code);
    }
    m_mementoID = memento;
    // The codes are ints, so they can stand in the SQL text directly. With no codes the condition
    // is left out, since an empty "in ()" is not valid SQL, and documents of every type are
    // offered.
    if (!codes.isEmpty())
        conditions += QStringLiteral(" and D.cdSignDocum in (%1)").arg(codes.join(QStringLiteral(", ")));

    // The period as the journal takes it (SELECT_DOCUMLIST): the stop date
    // to its end, so a document timed later that day is offered too.
    QString sql =
        QStringLiteral("select D.cdDocum, D.DocNumber, D.DocDate, D.SummaDocum, C.Client, Self.Client ClientSelf, "
                       "D.cdClientSelf, D.cdClient, SDR.cdSignDocum, SDR.Name as SignDocum from DocumRef D, "
                       "Select_cdClientSelf (:cdClientSelf, 1) S, ClientRef C, ClientRef Self, SignDocumRef SDR "
                       "where D.DocDate >= :StartDate and D.DocDate < cast(:StopDate as date) + 1 and "
                       "D.cdClientSelf = S.cdClientSelf and "
                       "D.cdClient=C.cdClient and SDR.cdSignDocum = D.cdSignDocum and D.cdClientSelf=Self.cdClient ");
    // Each condition starts with its own "and", so the fixed query has to end inside its where
    // clause.
    sql += conditions;
    // Leaves the documents that no DocumLink row names as cdDocumFrom. One that appears only as
    // cdDocumTo is still offered.
    if (OnlyUnlinked)
        sql +=
            QStringLiteral(" and (not exists (select DL.cdDocumTo from DocumLink DL where cdDocumFrom = D.cdDocum))");
    m_sql = QStringList{sql};

    m_defaultOrdering = {QStringLiteral("DocDate"),      QStringLiteral("DocNumber"),   QStringLiteral("ClientSelf"),
                         QStringLiteral("cdClientSelf"), QStringLiteral("Client"),      QStringLiteral("cdClient"),
                         QStringLiteral("SignDocum"),    QStringLiteral("cdSignDocum"), QStringLiteral("cdDocum")};
    m_keyField = QStringLiteral("cdDocum");
    m_viewKind = TViewKind::vkDocument;
    m_viewField = QStringLiteral("cdDocum");
    m_editBtnEnabled = true;

    using A = controls::ColumnAlignment;
    m_columns = {column("cdDocum", "Код док.", 80, A::Right),
                 column("DocNumber", "Номер док.", 100, A::Right),
                 column("cdSignDocum", "Код типа док.", 100, A::Right),
                 column("SignDocum", "Тип док.", 100, A::Left),
                 column("DocDate", "Дата", 40, A::Right),
                 column("SummaDocum", "Сумма", 50, A::Right),
                 column("cdClient", "Код клиента", 60, A::Right),
                 column("Client", "Клиент", 120, A::Left),
                 column("cdClientSelf", "Код подразделения", 150, A::Right),
                 column("ClientSelf", "Подразделение", 150, A::Left)};
    // Index 5 is SummaDocum in the list above; a column put in before it means changing this
    // index.
    m_columns[5].DisplayFormat = QStringLiteral("0.00");
    m_aggregates = {QStringLiteral("SummaDocum")};

    // The names here and below must match the :cdClientSelf, :StartDate and :StopDate marks in the
    // SQL, because parameters are found by name.
    SetParam(QStringLiteral("cdClientSelf"), cdClientSelf);
    // Dates come in the program's short format; the window passes texts, so
    // they go in the one form the server reads.
    SetParam(QStringLiteral("StartDate"), shell::dateTextForServer(StartDate));
    SetParam(QStringLiteral("StopDate"), shell::dateTextForServer(StopDate));
    for (int i = 0; i + 1 < fieldParams.size(); i += 2)
        SetParam(fieldParams.at(i), fieldParams.at(i + 1));
}

int DateToPeriodCode(double Date)
{
    data::Query q;
    q.setDatabaseName(shell::kMainDatabase);
    q.setSQL(QStringLiteral("select cdPeriod from DateToPeriod (:TheDate)"));
    q.ParamByName(QStringLiteral("TheDate")).setValue(rtl::fromDateTime(Date), data::FieldType::DateTime);
    q.Open();
    // No row and a null code both end in a ConvertError, so a date without a period is not
    // mistaken for the code 0.
    if (q.IsEmpty() || q.Fields(0)->IsNull())
        throw rtl::ConvertError(QStringLiteral("'' is not a valid integer value"));
    return q.Fields(0)->AsInteger();
}

bool SelectDocument(const QString &Caption, int cdClientSelf, const QString &StartDate, const QString &StopDate,
                    const QList<int> &DocTypes, int &cdDocum, shell::TVariantMap *RowValues,
                    const QStringList &FieldNames, const QStringList &FieldValues, bool OnlyUnlinked)
{
    // The list lasts for this call only; what the caller needs is copied out of its values before
    // it goes.
    TKivSQLList list;
    list.SetupDocumentList(Caption, cdClientSelf, StartDate, StopDate, DocTypes, FieldNames, FieldValues, OnlyUnlinked);
    list.SelectBtnEnabled = true;
    const bool chosen = list.Execute();
    if (chosen) {
        shell::TVariantMap &values = list.Values();
        // cdDocum and RowValues are written only after a choice, so a cancel leaves both as they
        // were. RowValues may be null when the caller wants the key alone.
        cdDocum = values.GetValue(QStringLiteral("cdDocum")).toInt();
        if (RowValues) {
            for (const char *name : {"DocNumber", "DocDate", "SummaDocum"})
                RowValues->SetValue(QLatin1String(name), values.GetValue(QLatin1String(name)));
        }
    }
    return chosen;
}

void ShowCurrencyRates()
{
    // The window frees the list when it goes (it is the list's owner).
    auto list = std::make_unique<TKivSQLList>();
    list->SetFormCaption(QStringLiteral("Курсы валют"));
    list->SetSQL({QStringLiteral("select R.*, M.Money from MoneyRate R, MoneyRef M where R.cdMoney = M.cdMoney")});
    list->SetInsertSQL({QStringLiteral("insert into MoneyRate (cdMoneyRate, cdMoney, Rate, DateMoneyRate) values "
                                       "(:cdMoneyRate, :cdMoney, :Rate, :DateMoneyRate)")});
    // The row is found by :OLD_cdMoneyRate while the set part writes :cdMoneyRate, so one
    // statement can also change the key.
    list->SetModifySQL({QStringLiteral("update MoneyRate set cdMoneyRate = :cdMoneyRate, cdMoney = :cdMoney, "
                                       "Rate = :Rate, DateMoneyRate = :DateMoneyRate where cdMoneyRate = "
                                       ":OLD_cdMoneyRate")});
    list->SetDeleteSQL({QStringLiteral("delete from MoneyRate where cdMoneyRate = :OLD_cdMoneyRate")});
    list->SetKeyField(QStringLiteral("cdMoneyRate"));
    list->SetMementoID(QStringLiteral("MoneyRate"));
    list->SetNewBtnEnabled(true);
    list->SetEditBtnEnabled(true);
    list->SetDelBtnEnabled(true);
    list->SetSaveBtnEnabled(true);
    list->SetReadOnly(false);
    list->SetEditBtnCaption(QStringLiteral("Редактировать"));
    using A = controls::ColumnAlignment;
    std::vector<controls::TKivColumnDesc> columns = {
        column("cdMoneyRate", "Код", 35, A::Right), column("cdMoney", "Код валюты", 35, A::Right),
        column("Money", "Валюта", 50, A::Left), column("Rate", "Курс", 50, A::Right),
        column("DateMoneyRate", "Дата", 50, A::Right)};
    // Indexes 1 and 2 are cdMoney and Money in the list above and must follow its order. The code
    // is read-only; the currency is picked in the Money column, which names cdMoney as its key
    // field.
    columns[1].ReadOnly = true;
    columns[2].Kind = controls::ColumnKind::Reference;
    columns[2].Reference = QStringLiteral("MoneyRef");
    columns[2].KeyFieldName = QStringLiteral("cdMoney");
    list->SetColumns(columns);
    // A rate of no currency would reach the engine as its not-null error.
    list->OnBeforePost = [](data::DataSet &rates) {
        const data::Field *money = rates.FindField(QStringLiteral("cdMoney"));
        // A null and a 0 both count as no currency. The test is skipped when the data set has no
        // cdMoney field.
        if (money && (money->IsNull() || money->AsInteger() == 0))
            throw rtl::Error(QStringLiteral("{*Укажите валюту*}"));
    };
    // New rows get their key from the table's generator.
    list->SetDefaultValues({QStringLiteral("cdMoneyRate=(select Res from Next_Key('MONEYRATE'))")});
    list->SetDefaultOrderingList({QStringLiteral("DateMoneyRate"), QStringLiteral("cdMoney")});
    // Plain pointers to the list and the view are taken now, because `view` is empty once it has
    // been moved into Show.
    TKivSQLList *shown = list.get();
    ViewPtr<TKivSQLView> view = TView::make<TKivSQLView>(QStringLiteral("ID=0"), shown);
    TView *raw = view.get();
    // raw is looked at only after Show has returned true. With a form there, the list passes from
    // the unique_ptr to the form, which deletes it as its QObject child; otherwise `list` frees it
    // on return.
    if (TView::Show(std::move(view)) && raw->Form())
        list.release()->setParent(raw->Form());
}

double SelectMoneyRate(int cdMoney, double DocDate)
{
    data::Query q;
    q.setDatabaseName(shell::kMainDatabase);
    // The procedure takes its date as a text, in the form it reads whatever
    // the program's date format.
    q.setSQL(QStringLiteral("select * from GET_MONEYRATE (:cdMoney, :DocDate) order by Rate"));
    q.ParamByName(QStringLiteral("cdMoney")).setAsInteger(cdMoney);
    // A DocDate at midnight goes as a bare date, any other with hh:mm:ss after it.
    q.ParamByName(QStringLiteral("DocDate")).setAsString(dateText(rtl::fromDateTime(DocDate)));
    q.Open();
    // Only the first row is read, and the rows are ordered by Rate, so of several rates the lowest
    // is taken. No row or a null raises an error instead of passing for a rate of 0.
    if (q.IsEmpty() || q.Fields(0)->IsNull())
        throw rtl::ConvertError(QStringLiteral("'' is not a valid floating point value"));
    // With "select *" the first column is whatever the procedure returns first, so this relies on
    // the rate standing there.
    return q.Fields(0)->AsFloat();
}

// Copies the data of a payment order into the document cdDocum, with the order named either by its
// date or by its number. One procedure serves both ways: by date the number goes empty, by number
// the date goes without a value.
bool CopyPaymentOrder(int cdDocum, bool ByDate, QString &Number)
{
    QVariant date;
    if (ByDate) {
        // Cleared before the dialog opens, so Number is empty after a cancel too.
        Number.clear();
        double chosen = rtl::toDate(QDate::currentDate());
        if (!controls::SelectDate(chosen))
            return false;
        date = rtl::fromDateTime(chosen);
    } else {
        // The dialog edits a copy, so a cancel leaves Number alone. After OK the trimmed text is
        // both sent to the procedure and handed back to the caller.
        QString typed = Number;
        if (!ui::DialogService::instance().InputQuery(QStringLiteral("Копирование с платежки"), QStringLiteral("Номер"),
                                                      typed))
            return false;
        Number = typed.trimmed();
    }
    data::Query q;
    q.setDatabaseName(shell::kMainDatabase);
    q.setSQL(QStringLiteral("execute procedure WRITEBANKCOPYPLAT(:CDDOCUM, :DATEPLAT, :DOCNUMBER)"));
    q.ParamByName(QStringLiteral("CDDOCUM")).setAsInteger(cdDocum);
    // By number, date is still an invalid QVariant, which has no type of its own, so the
    // parameter's type is given here.
    q.ParamByName(QStringLiteral("DATEPLAT")).setValue(date, data::FieldType::DateTime);
    q.ParamByName(QStringLiteral("DOCNUMBER")).setAsString(Number);
    q.ExecSQL();
    // True says only that the procedure was run; no result is read from it.
    return true;
}

bool CopyPaymentOrderByNumber(int cdDocum, QString &Number)
{
    return CopyPaymentOrder(cdDocum, false, Number);
}

bool CopyPaymentOrderByDate(int cdDocum)
{
    // Needed only to fill the reference argument: in this mode the number is cleared and sent
    // empty, so there is nothing to give back.
    QString number;
    return CopyPaymentOrder(cdDocum, true, number);
}

} // namespace views
