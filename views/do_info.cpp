/*
 * Shows the change log in a read-only list window for a document, a nomenclature item or a user's
 * actions over a period. A view object supplies the condition, its bound values and the caption,
 * while TDoInfoForm owns the common statement and reruns it through ApplyUserCondition. For the
 * user history, the form's two buttons change the user or period stored in the view and then call
 * the same method. The entry points at the end make the views, directly or by registered name.
 */
#include "views/do_info.h"

#include "controls/grid_layout_desc.h"
#include "controls/kiv_date_dialog.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/ob_db_navigator.h"
#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/ui/guarded.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/catalogue/ref_module.h"
#include "views/entry_points.h"
#include "views/kiv_sql_list.h"

#include <QAbstractButton>
#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QGuiApplication>
#include <QMenu>
#include <QStringList>

#include <optional>

namespace views {

namespace {

// The condition is joined with "and" to the link between the two tables, so one that contains a
// top-level "or" must bring its own brackets. A log row whose cdDo has no match in DoRef does not
// appear.
QStringList listLines(const QString &condition)
{
    return {QStringLiteral("Select I.DateTime, I.IP, R.WhatDo, I.cd1, I.cd2, I.cd3,I.cd4,I.cd5,I.Comment, I.cdLog"),
            QStringLiteral("From "),
            QStringLiteral("DoInfo I, DoRef R"),
            QStringLiteral("Where "),
            condition,
            QStringLiteral("and"),
            QStringLiteral("(R.cdDo = I.cdDo) "),
            QStringLiteral("Order By "),
            QStringLiteral("I.cdLog")};
}

controls::TKivColumnDesc column(const char *field, const QString &title, int width, bool visible = true,
                                const QString &displayFormat = QString())
{
    controls::TKivColumnDesc c;
    c.DisplayFormat = displayFormat;
    c.FieldName = QLatin1String(field);
    c.TitleCaption = title;
    c.Width = width;
    c.ReadOnly = true;
    c.Visible = visible;
    return c;
}

// A "dd.mm.yyyy" text as the midnight that starts the day; invalid for
// anything else.
QDateTime dayStart(const QString &text)
{
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

QString dayText(double date)
{
    // Writes the same day format that dayStart reads, so a period stored as text can be turned
    // back into a date when it is bound.
    return rtl::dateOf(date).toString(QStringLiteral("dd.MM.yyyy"));
}

// The catalogue's managers' list when the catalogue is in this build:
// none when it is not, else whether the user chose.
std::optional<bool> chooseFromCatalogue(int &cdUser, QString &name)
{
    TKivSQLList *managers = FindCatalogueList(QStringLiteral("ManagerSQL"));
    if (!managers)
        return std::nullopt;
    // False here means the user cancelled, unlike the empty result above, which sends the caller
    // to its own list. The output arguments are written only after a choice.
    if (!managers->Execute())
        return false;
    cdUser = managers->Values().GetValue(QStringLiteral("cdClient")).toInt();
    name = managers->Values().GetValue(QStringLiteral("Client")).toString();
    return true;
}

// Without the catalogue: the users (clients with a login) in a list of
// their own.
bool chooseFromUsers(int &cdUser, QString &name)
{
    // The list exists only for this one choice, so its values must be copied out before the
    // function returns.
    TKivSQLList users;
    users.SetSQL({QStringLiteral("select C.cdClient, C.Client, C.Log"), QStringLiteral("from ClientRef C"),
                  QStringLiteral("where C.cdSignClient = 1 and C.Log is not null and C.Log <> ''"),
                  QStringLiteral("order by C.Client")});
    users.SetKeyField(QStringLiteral("CDCLIENT"));
    users.SetViewField(QStringLiteral("CLIENT"));
    // The list only serves to pick a user, so editing and its buttons are all switched off.
    users.SetReadOnly(true);
    users.SetNewBtnEnabled(false);
    users.SetEditBtnEnabled(false);
    users.SetDelBtnEnabled(false);
    users.SetSaveBtnEnabled(false);
    users.SetFormCaption(QStringLiteral("Пользователи"));
    users.SetMementoID(QStringLiteral("Список: Пользователи истории"));
    users.SetColumns({column("CLIENT", QStringLiteral("Пользователь"), 220),
                      column("LOG", QStringLiteral("Имя входа"), 110), column("CDCLIENT", QStringLiteral("Код"), 50)});
    if (!users.Execute())
        return false;
    cdUser = users.Values().GetValue(QStringLiteral("cdClient")).toInt();
    name = users.Values().GetValue(QStringLiteral("Client")).toString();
    return true;
}

} // namespace

// --- TDoInfo ------------------------------------------------------------------

QString TDoInfo::ConditionLine() const
{
    // Names the parameter :cdKey, which BindCondition must fill; the condition and its binding
    // have to change together.
    return QStringLiteral("(I.cd1 = :cdKey)");
}

void TDoInfo::BindCondition(controls::TKivQuery &Query) const
{
    controls::SetParamValue(Query, QStringLiteral("cdKey"), ID());
}

QString TDoInfo::HistoryCaption() const
{
    return QStringLiteral("История изменений документа (код: %1)").arg(ID());
}

std::unique_ptr<TViewForm> TDoInfo::FormClass()
{
    return std::make_unique<TDoInfoForm>();
}

QString TDoInfoMain::ConditionLine() const
{
    // Looks for the key in another column but keeps the name :cdKey, the one
    // TDoInfo::BindCondition fills.
    return QStringLiteral("(I.cd5 = :cdKey)");
}

QString TDoInfoMain::HistoryCaption() const
{
    return QStringLiteral("История изменений номенклатуры (код: %1)").arg(ID());
}

// Bound values in both dialects, and the whole stop day: up to, not
// including, the midnight after it.
QString TDoInfoUser::ConditionLine() const
{
    return QStringLiteral("I.cdClientDo = :cdClientDo and I.DateTime >= :FromDate and I.DateTime < :ToDateNext");
}

void TDoInfoUser::BindCondition(controls::TKivQuery &Query) const
{
    // Both texts must be in "dd.mm.yyyy" form. A StopDate of "31.01.2024" binds 01.02.2024 00:00,
    // so an action at 23:59 on the 31st is still listed. A text that is no such date binds an
    // empty value; as an SQL null it makes the comparison unknown, and no row matches.
    const QDateTime from = dayStart(StartDate);
    const QDateTime stop = dayStart(StopDate);
    controls::SetParamValue(Query, QStringLiteral("cdClientDo"), cdUser);
    controls::SetParamValue(Query, QStringLiteral("FromDate"), from.isValid() ? QVariant(from) : QVariant());
    controls::SetParamValue(Query, QStringLiteral("ToDateNext"),
                            stop.isValid() ? QVariant(stop.addDays(1)) : QVariant());
}

QString TDoInfoUser::HistoryCaption() const
{
    // The three texts are replaced in one pass, so a "%2" inside a user name stays as it is.
    return QStringLiteral("История действий пользователя \"%1\", за период с \"%2\" по \"%3\"")
        .arg(UserName, StartDate, StopDate);
}

// --- TDoInfoForm --------------------------------------------------------------

TDoInfoForm::TDoInfoForm(QWidget *parent)
    : TViewListForm(parent)
{
    setObjectName(QStringLiteral("DoInfoForm"));
    setWindowTitle(QStringLiteral("История изменений"));
    resize(760, 420);
    MainMI->setTitle(QStringLiteral("История"));
    HelpMI->setText(QStringLiteral("История изменений"));

    UserSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("UserSBtn"), QStringLiteral("Пользователь..."),
                               QStringLiteral("PersonSelect"));
    PeriodSBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("PeriodSBtn"), QStringLiteral("Период..."),
                                 QStringLiteral("PeriodSelect"));
    addSpeedButton(UserSBtn);
    addSpeedButton(PeriodSBtn);
    connect(UserSBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { UserSBtnClick(); }, this); });
    connect(PeriodSBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { PeriodSBtnClick(); }, this); });

    // The log is read, never edited here.
    using B = controls::TobNavigateBtn;
    ListDBN->SetButtons({B::btFirst, B::btPrior, B::btNext, B::btLast, B::btRefresh});
    ListQ->setCachedUpdates(false);
    ListQ->setReadOnly(true);
    ListQ->setKeyField(QStringLiteral("CDLOG"));
    // A statement without parameters stands in until Init knows the view and ApplyUserCondition
    // sets the real one.
    ListQ->setSQL(listLines(QStringLiteral("(I.cd1 = 0)")).join(QLatin1Char('\n')));
    // The caption is renewed at each opening, so it follows a newly chosen user or period without
    // a separate call.
    ListQ->AfterOpen = [this](data::DataSet &) {
        if (TDoInfo *view = HistoryView())
            setWindowTitle(view->HistoryCaption());
    };
    ListGr->SetEditByDefault(false);
    ListGr->SetColumns(
        {column("DATETIME", QStringLiteral("Дата изменения"), 140, true, QStringLiteral("dd.mm.yyyy hh:nn:ss")),
         column("IP", QStringLiteral("Пользователь"), 190), column("WHATDO", QStringLiteral("Действие"), 160),
         column("CD1", QStringLiteral("Ключ 1"), 55), column("CD2", QStringLiteral("Ключ 2"), 55),
         column("CD3", QStringLiteral("Ключ 3"), 55), column("CD4", QStringLiteral("Ключ 4"), 55),
         column("CD5", QStringLiteral("Ключ 5"), 55), column("COMMENT", QStringLiteral("Комментарий"), 220),
         column("CDLOG", QStringLiteral("Код записи"), 60, false)});
}

TDoInfoForm::~TDoInfoForm()
{
    // The handler captures this form and must not be called once the form is being torn down.
    ListQ->AfterOpen = nullptr;
}

TDoInfo *TDoInfoForm::HistoryView() const
{
    // Null while the form has no view or has one of another kind, so each caller checks the
    // result.
    return dynamic_cast<TDoInfo *>(View());
}

void TDoInfoForm::Init(bool SelectMode, bool &Cancel)
{
    // The base goes first and may cancel; the view is then left untouched and no query runs.
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    TDoInfo *view = HistoryView();
    if (!view)
        return;
    view->SetKeyFieldName(QStringLiteral("cdLog"));
    // A user history starts with the current user and the period of the view's context. Both must
    // be set before ApplyUserCondition, which binds them.
    if (auto *user = dynamic_cast<TDoInfoUser *>(view)) {
        user->cdUser = shell::cdClientUserGlb;
        user->UserName = shell::UserFIOGlb;
        // Rewrites a date that the program's parser understands into the "dd.mm.yyyy" form
        // dayStart needs. Text it cannot parse is kept unchanged, and so still shows in the
        // caption.
        const auto text = [](const QString &date) {
            const std::optional<double> value = rtl::tryStrToDate(date);
            return value ? dayText(*value) : date;
        };
        user->StartDate = text(user->Context().StartDate());
        user->StopDate = text(user->Context().StopDate());
    }
    ApplyUserCondition();
    UpdateActions();
}

void TDoInfoForm::ApplyUserCondition()
{
    TDoInfo *view = HistoryView();
    if (!view)
        return;
    // Closing loses the row: its key goes along to the reopened list.
    const QVariant current =
        ListQ->Active() && !ListQ->IsEmpty() ? ListQ->FieldByName(QStringLiteral("CDLOG"))->Value() : QVariant();
    // The order matters: the query is closed before its statement changes, and the values are
    // bound only when the new statement with its parameters is in place. With no current row, the
    // key passed on is an empty value.
    ListQ->Close();
    ListQ->setSQL(listLines(view->ConditionLine()).join(QLatin1Char('\n')));
    view->BindCondition(*ListQ);
    shell::ReopenAndLocateValue(*ListQ, QStringLiteral("CDLOG"), current);
}

void TDoInfoForm::UpdateActions()
{
    TViewListForm::UpdateActions();
    if (!UserSBtn)
        return; // still being made
    const TDoInfo *view = HistoryView();
    // The buttons are enabled only when the view allows a choice of user; without a view both are
    // disabled.
    const bool choice = view && view->UserChoice();
    UserSBtn->setEnabled(choice);
    PeriodSBtn->setEnabled(choice);
}

void TDoInfoForm::UserSBtnClick()
{
    auto *user = dynamic_cast<TDoInfoUser *>(HistoryView());
    if (!user)
        return;
    // The choice works on copies, so a cancelled dialog leaves the view's user and the shown list
    // as they were.
    int key = user->cdUser;
    QString name = user->UserName;
    const std::optional<bool> fromCatalogue = chooseFromCatalogue(key, name);
    // The users' list opens only when the catalogue has no managers' list. A cancel in the
    // catalogue counts as the answer and does not open a second window.
    const bool chosen = fromCatalogue ? *fromCatalogue : chooseFromUsers(key, name);
    if (!chosen)
        return;
    user->cdUser = key;
    user->UserName = name;
    ApplyUserCondition();
}

void TDoInfoForm::PeriodSBtnClick()
{
    auto *user = dynamic_cast<TDoInfoUser *>(HistoryView());
    if (!user)
        return;
    // An unreadable start becomes today and an unreadable stop becomes the start. With both
    // unreadable, the dialog opens on today alone; with only the stop unreadable and a start of
    // 05.03.2024, it opens on that single day.
    double start = rtl::tryStrToDate(user->StartDate).value_or(rtl::toDate(QDate::currentDate()));
    double stop = rtl::tryStrToDate(user->StopDate).value_or(start);
    if (!controls::SelectPeriod(start, stop, this))
        return;
    // Stored as text in the form dayStart reads; the condition and the caption both take the
    // period from these fields.
    user->StartDate = dayText(start);
    user->StopDate = dayText(stop);
    ApplyUserCondition();
}

// --- entry points -------------------------------------------------------------

void ShowDocumentHistory(int cdDocum)
{
    TView::Show(TView::make<TDoInfo>(QStringLiteral("ID=%1").arg(cdDocum)));
}

void ShowNomenclatureHistory(int cdMain)
{
    TView::Show(TView::make<TDoInfoMain>(QStringLiteral("ID=%1").arg(cdMain)));
}

void ShowUserHistory()
{
    TView::Show(TView::make<TDoInfoUser>(QStringLiteral("ID=0")));
}

void RegisterHistoryEntries()
{
    TEntryPoints &entries = TEntryPoints::instance();
    // A call without arguments, or with a first argument that is not a number, gives key 0.
    // Further arguments are ignored.
    const auto key = [](const QVariantList &args) { return args.isEmpty() ? 0 : args.first().toInt(); };
    // These entries only make the view and return it, so showing it is left to the caller, whereas
    // the calls registered below under the same names show the window themselves.
    entries.RegisterView(QStringLiteral("ShowDocumentHistory"), [key](const QVariantList &args) -> ViewPtr<TView> {
        return TView::make<TDoInfo>(QStringLiteral("ID=%1").arg(key(args)));
    });
    entries.RegisterView(QStringLiteral("ShowNomenclatureHistory"), [key](const QVariantList &args) -> ViewPtr<TView> {
        return TView::make<TDoInfoMain>(QStringLiteral("ID=%1").arg(key(args)));
    });
    entries.RegisterView(QStringLiteral("ShowUserHistory"), [](const QVariantList &) -> ViewPtr<TView> {
        return TView::make<TDoInfoUser>(QStringLiteral("ID=0"));
    });
    // The same as calls, for callers that only run a command.
    entries.RegisterCall(QStringLiteral("ShowDocumentHistory"), [key](const QVariantList &args) {
        ShowDocumentHistory(key(args));
        // The command has no result, so the caller gets an empty value.
        return QVariant();
    });
    entries.RegisterCall(QStringLiteral("ShowNomenclatureHistory"), [key](const QVariantList &args) {
        ShowNomenclatureHistory(key(args));
        return QVariant();
    });
    entries.RegisterCall(QStringLiteral("ShowUserHistory"), [](const QVariantList &) {
        ShowUserHistory();
        return QVariant();
    });
}

bool IsDataSetModified(const data::DataSet *Query)
{
    if (!Query || !Query->Active())
        return false;
    // An open edit counts as modified even if no field has changed yet.
    if (Query->isEditing())
        return true;
    // In browse state only cached changes not yet applied count. For example, a row edited and
    // posted with cached updates on still gives true until the updates are applied or dropped.
    return Query->State() == data::DataSetState::Browse && Query->CachedUpdates() && Query->UpdatesPending();
}

void SetArrowCursor()
{
    // Qt keeps override cursors on a stack, and one restore removes only the top one. After three
    // nested wait cursors the loop runs three times; a later restore by the code that set them
    // then finds an empty stack and does nothing.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace views
