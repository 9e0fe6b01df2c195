/*
 * Runs a modal list window over one query, with the grid, navigator and search dialog all attached
 * to that query or its data source. Showing the window opens the query if its parameters ask for
 * it, then finds the card window; hiding it releases a card created here. New and Edit pass the
 * key to the card through ShowCard and reopen the query only if the card reports a save. Without a
 * data set card they insert or edit in the query itself. Signals of the data source keep the two
 * buttons in step with the query.
 */
#include "views/l_form.h"

#include "controls/hot_button.h"
#include "controls/my_db_navigator.h"
#include "controls/ref_grid.h"
#include "platform/data/data_source.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/register_form.h"
#include "shell/services/reopen_query.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/card_form.h"
#include "views/search_info_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace views {

namespace {

// The key field without its table prefix ("T__KEY" is KEY).
QString withoutPrefix(const QString &field)
{
    // Cuts at the first double underscore only: "A__B__C" gives "B__C", and a name without one
    // comes back whole.
    const qsizetype at = field.indexOf(QStringLiteral("__"));
    return at >= 0 ? field.mid(at + 2) : field;
}

} // namespace

TLForm::TLForm(QWidget *parent)
    : QDialog(parent)
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto hot = [this](const char *name, const QString &text, const QString &key) {
        auto *b = new controls::THotButton(Panel2);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->SetHotKey(key);
        // Push buttons in a QDialog are auto-default otherwise, and Enter pressed elsewhere in the
        // window could click one.
        b->setAutoDefault(false);
        return b;
    };
    CancelBtn = hot("CancelBtn", QStringLiteral("Выход"), QString());
    CancelBtn->SetModalResult(QDialog::Rejected);
    FilterBtn = hot("FilterBtn", QStringLiteral("&Фильтр"), QStringLiteral("F2"));
    NewBtn = hot("NewBtn", QStringLiteral("&Новый"), QStringLiteral("F3"));
    EditBtn = hot("EditBtn", QStringLiteral("&Редактировать"), QStringLiteral("F4"));
    SelectBtn = hot("SelectBtn", QStringLiteral("&Выбрать"), QString());
    // Hidden from the start; ShowModalNoSelect checks this flag, so the button matters only where
    // a descendant shows it.
    SelectBtn->hide();
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));

    ListQ = new shell::TReopenQuery(this);
    ListQ->setObjectName(QStringLiteral("ListQ"));
    ListQ->setDatabaseName(shell::kMainDatabase);
    ListQ->setCachedUpdates(true);
    ListUpd = new data::UpdateSql(this);
    ListQ->setUpdateObject(ListUpd);
    ListDS = new data::DataSource(ListQ, this);
    ListDS->setObjectName(QStringLiteral("ListDS"));
    SrcDlg = new TSearchInfoDialog(this);
    SrcDlg->SetSrcQuery(ListQ);
    SrcDlg->SetCaption(QStringLiteral("Поиск"));
    SrcDlg->DefaultCompare = TCompareTypes::tcContaining;

    ListGR = new controls::TRefGrid(Panel1);
    ListGR->setObjectName(QStringLiteral("ListGR"));
    ListGR->setDataSource(ListDS);
    ListGR->SrcDlg = SrcDlg;
    ListNV = new controls::TMyDBNavigator(Panel2);
    ListNV->setObjectName(QStringLiteral("ListNV"));
    ListNV->SetVisibleButtons({controls::TNavigateBtn::nbFirst, controls::TNavigateBtn::nbPrior,
                               controls::TNavigateBtn::nbNext, controls::TNavigateBtn::nbLast,
                               controls::TNavigateBtn::nbDelete});
    ListNV->SetDataSource(ListDS);

    auto *top = new QHBoxLayout(Panel2);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(ListNV);
    top->addStretch();
    for (QWidget *w : std::initializer_list<QWidget *>{FilterBtn, NewBtn, EditBtn, SelectBtn, CancelBtn})
        top->addWidget(w);
    auto *gridLayout = new QVBoxLayout(Panel1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(ListGR);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel2);
    layout->addWidget(Panel1, 1);
    resize(720, 420);

    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SelectBtn, &QPushButton::clicked, this, &QDialog::accept);
    // Filter, New and Edit run inside guarded because they may throw, and an exception must not
    // pass through Qt's signal delivery.
    connect(FilterBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { FilterBtnClick(); }, this); });
    connect(NewBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { NewBtnClick(); }, this); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { EditBtnClick(); }, this); });
    connect(ListDS, &data::DataSource::dataSetChanged, this, [this] { ListDSDataChange(); });
    connect(ListDS, &data::DataSource::activeChanged, this, [this] { ListDSDataChange(); });
    connect(ListDS, &data::DataSource::stateChanged, this, [this] { ListDSDataChange(); });
    // Sets the buttons for the query's initial state, before the first signal arrives.
    ListDSDataChange();
}

TLForm::~TLForm()
{
    // The children go before the query: nothing may follow its last signals.
    disconnect(ListDS, nullptr, this, nullptr);
    // Needed here as well as in hideEvent, for a window destroyed without a hide event reaching
    // this class; a second call finds nothing owned and does nothing.
    ReleaseCardForm();
}

data::DataSet *TLForm::refListDataSet() const
{
    return ListQ;
}

void TLForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::guarded(
        [this] {
            // A query opened before the show keeps its rows and position, whatever OpenQueryOnShow
            // says.
            if (!ListQ->Active() && LFP.OpenQueryOnShow)
                ListQ->Reopen();
            FindCardForm();
            ListDSDataChange();
            // Comes last so that a descendant finds the query and card prepared; if the reopen or
            // the card search throws, this step is skipped.
            FormShow();
        },
        this);
}

void TLForm::hideEvent(QHideEvent *event)
{
    ReleaseCardForm();
    QDialog::hideEvent(event);
}

void TLForm::ListDSDataChange()
{
    NewBtn->setEnabled(ListQ->Active());
    // Edit needs a row to work on, while New is also allowed on an open but empty list.
    EditBtn->setEnabled(ListQ->Active() && !ListQ->IsEmpty());
}

void TLForm::FilterBtnClick()
{
    ListQ->Search();
}

void TLForm::NewBtnClick()
{
    if (!ListQ->Active()) {
        ui::DialogService::instance().ErrorBox(QStringLiteral("Набор данных закрыт. Выполните \"фильтр\"."));
        return;
    }
    // The cast gives null both for no card and for a window of another class, and either way the
    // insert goes to the list itself.
    if (auto *card = qobject_cast<TDataSetForm *>(m_cardForm.data())) {
        ShowCard(*card, ListQ, true, m_cardParam, LFP.KeyNew);
        if (card->Saved) {
            // The reopen has to precede Locate, which looks for the key the card holds after
            // saving among the freshly read rows.
            ListQ->Reopen();
            ListQ->Locate(LFP.KeyNameField, card->KeyValue);
        }
        return;
    }
    ListQ->Insert();
}

void TLForm::EditBtnClick()
{
    if (!shell::CheckCurrentRecord(*ListQ, LFP.KeyNameField, true))
        return;
    if (auto *card = qobject_cast<TDataSetForm *>(m_cardForm.data())) {
        // The list's field is read by its full name, prefix included; with no key field named, the
        // card gets an empty key.
        const QString key = LFP.KeyNameField.isEmpty() ? QString() : ListQ->FieldByName(LFP.KeyNameField)->AsString();
        ShowCard(*card, ListQ, false, m_cardParam, key);
        if (card->Saved)
            ListQ->Reopen(LFP.KeyNameField);
        return;
    }
    ListQ->Edit();
}

void TLForm::FindCardForm()
{
    // A card already held is kept. The pointer is a QPointer, so it turns null when the window is
    // destroyed and the next show searches again.
    if (m_cardForm || LFP.NameCardForm.isEmpty())
        return;
    if (QWidget *made = shell::CreateRegisteredForm(LFP.NameCardForm)) {
        m_cardForm = made;
        // Only a card created here is marked as owned; a window found among the open ones below
        // belongs to someone else and must not be freed.
        m_ownsCard = true;
    } else {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName().compare(LFP.NameCardForm, Qt::CaseInsensitive) == 0) {
                m_cardForm = w;
                break;
            }
        }
    }
    if (!m_cardForm)
        throw rtl::Error(QStringLiteral("Форма ") + LFP.NameCardForm + QStringLiteral(" не найдена."));
    // Other window classes are accepted as cards but receive no key settings. The card gets the
    // bare field name, so "T__ID" in the list is "ID" there.
    if (auto *card = qobject_cast<TCardForm *>(m_cardForm.data())) {
        card->KeyFix = LFP.KeyFix;
        card->KeyField = withoutPrefix(LFP.KeyNameField);
    }
}

void TLForm::ReleaseCardForm()
{
    // The card may have been destroyed already, so the pointer is tested as well as the ownership
    // flag.
    if (m_ownsCard && m_cardForm)
        shell::FreeRegisteredFormInstance(LFP.NameCardForm, m_cardForm);
    // A borrowed window stays remembered after a hide, and the next show uses it without a new
    // search.
    if (m_ownsCard)
        m_cardForm = nullptr;
    m_ownsCard = false;
}

int TLForm::ShowCard(TDataSetForm &card, shell::TReopenQuery *query, bool isNew, int param, const QString &key)
{
    card.SourceQuery = query;
    card.IsNew = isNew;
    card.KeyValue = key;
    card.CardParam = param;
    // The same card instance serves many calls, so a save from the previous one must be cleared
    // before exec. Callers judge success by this flag and ignore the result of exec.
    card.Saved = false;
    return card.exec();
}

int TLForm::ShowModalNoSelect(TLForm &form)
{
    // Both settings are read before they are changed and put back after exec, since the same
    // window may later be shown for a real choice.
    const bool selectEnabled = form.SelectBtn->isEnabled();
    const bool stopModalEnter = form.ListGR->GetStopModalEnter();
    if (!form.SelectBtn->isHidden())
        form.SelectBtn->setEnabled(false);
    form.ListGR->SetStopModalEnter(false);
    const int result = form.exec();
    form.SelectBtn->setEnabled(selectEnabled);
    form.ListGR->SetStopModalEnter(stopModalEnter);
    return result;
}

int ShowRegisteredListForm(const QString &name)
{
    auto *form = qobject_cast<TLForm *>(shell::GetRegisteredForm(name));
    if (!form)
        throw rtl::Error(QStringLiteral("Форма ") + name + QStringLiteral(" не найдена."));
    // The destructor frees the form on return and also when the modal call throws. The result is
    // computed before it runs, so the form is still alive throughout the dialog.
    struct Free
    {
        QString name;
        ~Free() { shell::FreeRegisteredForm(name); }
    } free{name};
    return TLForm::ShowModalNoSelect(*form);
}

} // namespace views
