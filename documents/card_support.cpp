/*
 * Gives the document cards their common behaviour: asking before closing, save commands, keys and
 * defaults for new headers, grid layouts, report menus and guarded saving. The functions keep no
 * state of their own and work on the form passed in, its view and the shell's stored settings.
 * User clicks and data source signals reach the card's callbacks through ui::guarded. A new key is
 * spread to the places that identify the document, and a finished save is announced to the other
 * forms.
 */
#include "documents/card_support.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/layout_store.h"
#include "controls/save_data_sets.h"
#include "controls/xml_node.h"
#include "platform/data/data_set_model.h"
#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document.h"
#include "views/document_list.h"
#include "views/entry_points.h"
#include "views/view_form.h"
#include "views/visible_calculator.h"

#include <QAbstractButton>
#include <QAction>
#include <QDate>
#include <QMenu>
#include <QMenuBar>

namespace documents {

// True lets the form close. "Yes" closes only if the save succeeds, "No" drops the changes, and
// Cancel or any other answer keeps the form open.
bool AskSaveOnClose(views::TViewForm &Form, bool Modified)
{
    if (!Modified)
        return true;
    switch (ui::DialogService::instance().MessageBox(
        QStringLiteral("Документ был изменен"), QStringLiteral("Сохранить изменения"), ui::MessageKind::Confirmation,
        {ui::Button::Yes, ui::Button::No, ui::Button::Cancel})) {
    case ui::Button::Yes:
        if (!Form.Save())
            return false;
        Form.Refresh(true);
        return true;
    case ui::Button::No:
        return true;
    default:
        return false;
    }
}

// The report builders are looked up by name and may be unregistered; then the matching step is
// skipped. Without a Menu the panel is still built, with a null menu passed on. The list panel
// needs both ListPanel and a non-empty ListGroup.
void BuildReportGroup(views::TViewForm &Form, QMenu *Menu, const QString &Group, QWidget *ListPanel,
                      const QString &ListGroup)
{
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    const QString menuEntry = QStringLiteral("TMenuGenerator.BuildReportMenu");
    const QString panelEntry = QStringLiteral("TMenuGenerator.BuildReportPanel");
    if (entries.HasCall(menuEntry) && Menu)
        entries.Invoke(menuEntry, {QVariant::fromValue<QObject *>(Menu), Group});
    if (!entries.HasCall(panelEntry))
        return;
    entries.Invoke(panelEntry,
                   {QVariant::fromValue<QObject *>(Form.SpeedBtnPanel), Group, QVariant::fromValue<QObject *>(Menu)});
    if (ListPanel && !ListGroup.isEmpty())
        entries.Invoke(panelEntry,
                       {QVariant::fromValue<QObject *>(ListPanel), ListGroup, QVariant::fromValue<QObject *>(nullptr)});
}

void LoadFormAndGrids(views::TViewForm &Form, const controls::XmlNode &Node,
                      std::initializer_list<controls::TKivDBGrid *> Grids)
{
    // The qualified name bypasses the virtual call. Cards call this function from their own
    // LoadSettings, so a virtual call would come back here without end; SaveFormAndGrids does the
    // same.
    Form.views::TViewForm::LoadSettings(Node);
    for (controls::TKivDBGrid *grid : Grids) {
        // The grid's present layout is the starting point that the stored node is applied to.
        controls::GridLayoutDesc layout = grid->layoutDesc();
        controls::LoadGridLayoutNode(Node, layout, grid->query(), grid->objectName());
        grid->applyLayoutDesc(layout);
    }
}

void SaveFormAndGrids(views::TViewForm &Form, controls::XmlNode &Node,
                      std::initializer_list<controls::TKivDBGrid *> Grids)
{
    // Has to come before the form and the grids write, or it would wipe their nodes; it also keeps
    // repeated saves from piling up old ones.
    Node.clearChildren();
    Form.views::TViewForm::SaveSettings(Node);
    for (controls::TKivDBGrid *grid : Grids)
        controls::SaveGridLayoutNode(Node, grid->layoutDesc(), grid->query(), grid->objectName());
}

// Button and menu item start disabled, and the caller enables them through the returned pair when
// there is something to save.
SaveCommands AddSaveCommands(views::TViewForm &Form, const std::function<void()> &Click)
{
    SaveCommands commands;
    commands.button = views::TViewForm::makeSpeedButton(Form.SpeedBtnPanel, QStringLiteral("SaveBtn"),
                                                        QStringLiteral("Сохранить"), QStringLiteral("save"));
    commands.button->setEnabled(false);
    Form.addSpeedButton(commands.button);
    commands.item = new QAction(QStringLiteral("Сохранить"), &Form);
    commands.item->setObjectName(QStringLiteral("SaveMI"));
    commands.item->setShortcut(QKeySequence(Qt::Key_F2));
    commands.item->setEnabled(false);
    // Puts the item first in the menu. For an empty menu value(0) is null, and insertAction then
    // appends.
    Form.MainMI->insertAction(Form.MainMI->actions().value(0), commands.item);
    // Click is copied because the lambda outlives this call. The reference to Form holds, since
    // Form is the context of both connections and they end with it.
    const auto click = [&Form, Click] { ui::guarded([&] { Click(); }, &Form); };
    QObject::connect(commands.button, &QAbstractButton::clicked, &Form, click);
    QObject::connect(commands.item, &QAction::triggered, &Form, click);
    return commands;
}

// One user action can raise several of these signals, so Changed has to be cheap and bear being
// repeated. Form is the receiver, which lets a card's destructor disconnect them all at once.
void OnDataChange(views::TViewForm &Form, data::DataSource *Source, const std::function<void()> &Changed)
{
    const auto changed = [&Form, Changed] { ui::guarded([&] { Changed(); }, &Form); };
    QObject::connect(Source, &data::DataSource::recordChanged, &Form, changed);
    QObject::connect(Source, &data::DataSource::dataSetChanged, &Form, changed);
    QObject::connect(Source, &data::DataSource::dataSetScrolled, &Form, changed);
    QObject::connect(Source, &data::DataSource::stateChanged, &Form, changed);
}

// A positive key is returned untouched, so a second call uses up no further key; null, 0 and
// negative values count as no key. If NextKey yields 5012, the field, the document, the form's
// identity, each listed query parameter and GlbRec all get 5012, and lines opened or posted
// afterwards belong to the same document.
int TakeHeaderKey(views::TViewForm &Form, data::Field &Key,
                  std::initializer_list<std::pair<controls::TKivQuery *, QString>> Params)
{
    if (!Key.IsNull() && Key.AsInteger() > 0)
        return Key.AsInteger();
    const int value = shell::NextKey(QStringLiteral("DocumRef"));
    Key.setAsInteger(value);
    if (auto *document = dynamic_cast<views::TDocument *>(Form.View()))
        document->SetID(value);
    Form.Identity().ID = value;
    for (const auto &[query, name] : Params)
        query->ParamByName(name).setAsInteger(value);
    Form.GlbRec().SetcdDocum(value);
    return value;
}

// The journal the document was opened from takes precedence over the stored settings; with
// neither, both dates are today and the firm keeps the structure's default.
NewHeaderContext NewHeaderContextOf(const views::TViewForm &Form)
{
    NewHeaderContext context;
    const auto *document = dynamic_cast<const views::TDocument *>(Form.View());
    const auto *journal = document ? dynamic_cast<const views::TDocumentList *>(document->OwnerList()) : nullptr;
    const double today = rtl::toDate(QDate::currentDate());
    if (journal) {
        context.StartDate = journal->StartDate();
        context.StopDate = journal->StopDate();
        context.cdClientSelf = journal->cdClientSelf();
    } else if (shell::StoreVars) {
        // Each date falls back to today separately when its text cannot be read as a date.
        context.StartDate = rtl::tryStrToDate(shell::StoreVars->StartDate()).value_or(today);
        context.StopDate = rtl::tryStrToDate(shell::StoreVars->StopDate()).value_or(today);
        context.cdClientSelf = shell::StoreVars->cdClientSelf();
    } else {
        context.StartDate = context.StopDate = today;
    }
    return context;
}

QVariant ClientName(int cdClient)
{
    QVariant name;
    shell::SelectValue(QStringLiteral("select Client from ClientRef where cdClient = :K"), name,
                       {{QStringLiteral("K"), cdClient}});
    return name;
}

// The second query takes the key found by the first, so their order matters. If the item's cdMsh
// is null, the comparison matches no row.
GoodsUnit GoodsUnitOf(int cdMain)
{
    GoodsUnit unit;
    shell::SelectValue(QStringLiteral("select M.cdMsh from MainRef M where M.cdMain = :K"), unit.cdMsh,
                       {{QStringLiteral("K"), cdMain}});
    shell::SelectValue(QStringLiteral("select Msh from MshRef where cdMsh = :K"), unit.Msh,
                       {{QStringLiteral("K"), unit.cdMsh}});
    return unit;
}

// The state is recorded before the calculator is switched off. Pauses can therefore nest: an inner
// one records inactive and restores that, and the outer one brings back the original state. A null
// calculator is allowed; any other must outlive the pause.
CalculatorPause::CalculatorPause(views::TVisibleCalculator *Calculator)
    : m_calculator(Calculator)
    , m_active(Calculator && Calculator->Active())
{
    if (m_calculator)
        m_calculator->setActive(false);
}

CalculatorPause::~CalculatorPause()
{
    if (m_calculator)
        m_calculator->setActive(m_active);
}

// If saving throws, guarded ends the call and both flags are still false, so the result is false.
// Otherwise the return value and the success flag must both agree.
bool SaveShowingError(views::TViewForm &Form, const std::vector<data::DataSet *> &DataSets)
{
    bool saved = false;
    bool success = false;
    ui::guarded([&] { saved = controls::SaveDataSets(DataSets, success); }, &Form);
    return saved && success;
}

// The identity is set before the broadcast, because the message carries this form and a receiver
// may read the key and type from it.
void AnnounceSaved(views::TViewForm &Form, int cdDocum, int DocType)
{
    if (Form.View())
        Form.View()->SetSaved(true);
    Form.Identity().ID = cdDocum;
    Form.Identity().DocType = DocType;
    shell::BroadcastToViewForms(ui::WM_VIEWNOTIFY, views::kNotifySaved, ui::windowPayload(&Form));
}

// Without permission it ends the running operation by the same silent abort that the needs card
// uses to refuse new lines.
void InsertPermit::Check() const
{
    if (!m_allowed)
        data::abortSilently();
}

} // namespace documents
