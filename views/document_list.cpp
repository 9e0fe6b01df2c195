/*
 * Shows the journal of documents: a view object keeps the period, the firm or group of firms, the
 * document type, the kind and the two child switches, and a form shows the matching rows as a
 * read-only list with commands. Setters of the view store the new value first and then have the
 * form reopen its query, because the hook run before opening copies the view's state and the
 * filter keys into the parameters. The hook run after opening renews the count and the entries
 * grid below, which follows the current row. New, edit, copy and delete work on whole documents
 * through the document factory, openers and shared services, not on the row. Saves in other
 * windows arrive through ViewChanged, which rereads the list when the saved type concerns this
 * journal. The free functions register the journal as a reference, open it, and record which
 * journals follow which document types.
 */
#include "views/document_list.h"

#include "controls/kiv_date_dialog.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/kiv_ref_edit.h"
#include "controls/layout_store.h"
#include "controls/ob_context.h"
#include "controls/ob_db_navigator.h"
#include "controls/ob_speed_button.h"
#include "controls/xml_node.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/date_time_format.h"
#include "platform/system/help.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "shell/services/wait_window.h"
#include "views/document_factory.h"
#include "views/document_openers.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"
#include "views/show_help.h"
#include "views/sign_docum.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

namespace views {

namespace {

// The same name is the key field of the list, the field Locate searches and the parameter of the
// entries query, so changing it touches both selects.
const QString kDocum = QStringLiteral("cdDocum");

// The journal's select; the fourth line is where the invoice filter goes.
const QStringList &listLines()
{
    // ListQBeforeOpen replaces the line at index 3, so inserting or removing a line above it would
    // put the filter in the wrong place.
    static const QStringList lines = {
        QStringLiteral("select *"),
        QStringLiteral("from Select_DocumList (:FromDate, :ToDate, :cdClientSelf, :flShowChild,"),
        QStringLiteral("                       :cdSignDocum, :AddPrmInt, :fl_ShowChild_Docs, :cdClientSelfGroup, "
                       ":cdMain, :cdSignSub, :cdSign) D "),
        QStringLiteral("where (1=1)/* line for search scf */"),
        QStringLiteral("order by d.cdDocum"),
    };
    return lines;
}

// Gives the where line for the invoice switch: mode 1 keeps documents that have a child of type
// 28, 30 or 31, mode 2 keeps those without one. Any other mode gives an empty line, which leaves
// the select unfiltered.
QString scfLine(int mode)
{
    const QString exists = QStringLiteral("Exists (Select * From Documref D2 Where (D2.cdDocumParent = D.cdDocum) and "
                                          "(D2.cdSignDocum in (28, 30, 31)))");
    switch (mode) {
    case 1:
        return QStringLiteral("where ") + exists;
    case 2:
        return QStringLiteral("where not ") + exists;
    default:
        return QString();
    }
}

// The suffix starts with a space because both callers append it straight to the type name; kinds
// other than 3, 4 and 5 add nothing.
QString kindSuffix(int kind)
{
    switch (kind) {
    case 3:
        return QStringLiteral(" ОС");
    case 4:
        return QStringLiteral(" НА");
    case 5:
        return QStringLiteral(" МЦ");
    default:
        return QString();
    }
}

// For these kinds the constructor takes its text as a select and not as a caption, and the title
// comes from the document type plus kindSuffix.
bool isAssetKind(int kind)
{
    return kind >= 3 && kind <= 5;
}

// Text that does not parse as a date gives the fallback unchanged; a parsed value loses its time
// part, so periods compare by whole days.
double contextDate(const QString &text, double otherwise)
{
    const std::optional<double> value = rtl::tryStrToDate(text);
    return value ? rtl::truncDate(*value) : otherwise;
}

// Binds the day at midnight, so a value carrying a time, such as 14:30, still reaches the server
// as the start of that day.
QDateTime paramDate(double value)
{
    return QDateTime(rtl::dateOf(value), QTime(0, 0));
}

void setParam(controls::TKivQuery &query, const QString &name, const QVariant &value)
{
    controls::SetParamValue(query, name, value);
}

// A neighbour window's command: the entry's maker or call, when the part
// that owns it is in this build.
bool hasEntry(const char *name)
{
    const QString n = QLatin1String(name);
    return TEntryPoints::instance().HasView(n) || TEntryPoints::instance().HasCall(n);
}

// A registered view maker is preferred over a plain call of the same name, so a name that has both
// opens a window. Callers enable their buttons by hasEntry, which accepts either.
void runEntry(const char *name, const QVariantList &args)
{
    const QString n = QLatin1String(name);
    TEntryPoints &entries = TEntryPoints::instance();
    if (entries.HasView(n))
        TView::Show(entries.MakeView(n, args));
    else
        entries.Invoke(n, args);
}

void runEntry(const char *name, int key)
{
    runEntry(name, QVariantList{key});
}

} // namespace

// --- TDocumentList --------------------------------------------------------

TDocumentList::TDocumentList(Token token, const QString &params, int cdSignDocum, const QString &Text, int Kind)
    : TViewList(token, params)
    , m_cdSignDocum(cdSignDocum)
    , m_kind(Kind)
{
    // What Text means depends on Kind: the select for kinds 3 to 5, select and caption together
    // for kind 6, and the caption otherwise.
    if (isAssetKind(Kind)) {
        m_sqlText = Text;
    } else if (Kind == 6) {
        // The first carriage return parts the two: "select 1\rСписок" gives the select "select 1"
        // and the caption "Список". Without a carriage return the whole text is the select and the
        // caption stays empty, so the title falls back to the type's name.
        const int cr = Text.indexOf(QLatin1Char('\r'));
        m_sqlText = cr < 0 ? Text : Text.left(cr);
        m_caption = cr < 0 ? QString() : Text.mid(cr + 1);
    } else {
        m_caption = Text;
    }
    // Today stands in for each end of the period when there are no stored settings or the stored
    // text is not a date.
    const double today = rtl::truncDate(rtl::toDate(QDate::currentDate()));
    m_startDate = shell::StoreVars ? contextDate(shell::StoreVars->StartDate(), today) : today;
    m_stopDate = shell::StoreVars ? contextDate(shell::StoreVars->StopDate(), today) : today;
}

// Null while the view has no form or has one of another class, which is why the setters below test
// it and can run before the form exists.
TDocumentListForm *TDocumentList::journalForm() const
{
    return qobject_cast<TDocumentListForm *>(Form());
}

std::unique_ptr<TViewForm> TDocumentList::FormClass()
{
    return std::make_unique<TDocumentListForm>();
}

void TDocumentList::GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *)
{
    if (IsZeroValue(cdVal, Val, Accept))
        return;
    // The date as the program shows dates, whatever the server's own text of a date.
    QueryValue(QStringLiteral("select C.Name || ' ' || coalesce(D.DocNumber, '') || ' от ' || "
                              "coalesce(lpad(extract(day from D.DocDate), 2, '0') || '.' || "
                              "lpad(extract(month from D.DocDate), 2, '0') || '.' || extract(year from D.DocDate), '') "
                              "|| ' (' || D.cdDocum || ')' "
                              "from DocumRef D join SignDocumRef C on C.cdSignDocum = D.cdSignDocum "
                              "where D.cdDocum = :K"),
               {{QStringLiteral("K"), cdVal}}, Val, Accept);
}

// The arguments are ignored: a choice starts from a journal of type 0 and kind 0, which covers all
// document types.
ViewPtr<TRefer> TDocumentList::CreateForInput(int, const QString &, bool, controls::TobContext *)
{
    // A key no twin has: a choice never takes over an open journal.
    return TView::make<TDocumentList>(QStringLiteral("ID=-10000"), 0, QString(), 0);
}

// The name is worked out once and kept, because the type's name costs a query. The fixed prefix
// makes the kept text non-empty even for a type without a name, so the query is not repeated in
// that case either.
QString TDocumentList::ViewName() const
{
    if (m_viewNameCache.isEmpty()) {
        QString name;
        if (m_kind != 0 && !isAssetKind(m_kind))
            name = m_caption;
        else
            GetDocTypePluralName(m_cdSignDocum, name);
        m_viewNameCache = QStringLiteral("Список документов: ") + name + kindSuffix(m_kind);
    }
    return m_viewNameCache;
}

int TDocumentList::HelpContext() const
{
    return m_cdSignDocum == 0 ? 1002 : 1001;
}

// Publishes the chosen row to the caller. Clearing comes first, so an empty list or a missing form
// leaves no values of an earlier choice behind.
void TDocumentList::StoreSelection()
{
    Values().Clear();
    TDocumentListForm *form = journalForm();
    if (!form || form->ListQ->IsEmpty())
        return;
    // A column the select does not return reads as empty text, which lets a journal with its own
    // select still be used for choosing.
    const auto text = [form](const char *name) {
        const data::Field *f = form->ListQ->FindField(QLatin1String(name));
        return f ? f->AsString() : QString();
    };
    // A missing or null date must not reach dateToStr; it leaves the date part of the description
    // empty.
    const data::Field *date = form->ListQ->FindField(QStringLiteral("DOCDATE"));
    const QString docDate = date && !date->IsNull() ? rtl::dateToStr(rtl::truncDate(date->AsDateTime())) : QString();
    Values().SetValue(QStringLiteral("cdDocum"), form->CurrentDocum());
    Values().SetValue(QStringLiteral("Info"), text("SIGNDOCUM") + QStringLiteral(" № ") + text("DOCNUMBER")
                                                  + QStringLiteral(" от ") + docDate + QStringLiteral(" (")
                                                  + text("CDDOCUM") + QStringLiteral(")"));
    // The same key and text go out a second time under the names cdVal and Val, so both pairs have
    // to stay equal.
    Values().SetValue(QStringLiteral("cdVal"), form->CurrentDocum());
    Values().SetValue(QStringLiteral("Val"), Values().GetValue(QStringLiteral("Info")));
}

void TDocumentList::GetProperty(const QString &Name, rtl::Variant &Value)
{
    if (Name.compare(QLatin1String("SQLText"), Qt::CaseInsensitive) == 0) {
        Value = m_sqlText;
        return;
    }
    TViewList::GetProperty(Name, Value);
}

// An empty text is ignored, so a select once set cannot be removed this way. The form copies the
// text into its query in Init; a later change does not alter the query by itself.
void TDocumentList::SetProperty(const QString &Name, const rtl::Variant &Value)
{
    if (Name.compare(QLatin1String("SQLText"), Qt::CaseInsensitive) == 0) {
        const QString text = Value.toString();
        if (!text.isEmpty() && text != m_sqlText)
            m_sqlText = text;
        return;
    }
    TViewList::SetProperty(Name, Value);
}

void TDocumentList::LoadState(controls::XmlNode &XML)
{
    TViewList::LoadState(XML);
    // Only the texts "0" and "1" are taken. An empty node, which findOrAdd makes when the setting
    // was not stored, or a value such as "2" leaves the switch as it was.
    const auto read = [&XML](const char *name, bool &value) {
        controls::XmlNode *node = XML.findOrAdd(QLatin1String(name));
        bool ok = false;
        const int v = node->text().trimmed().toInt(&ok);
        if (ok && (v == 0 || v == 1))
            value = v == 1;
    };
    read("ShowChild", m_showChild);
    read("ShowChildDocs", m_showChildDocs);
}

void TDocumentList::SaveState(controls::XmlNode &XML)
{
    XML.findOrAdd(QStringLiteral("ShowChild"))->setText(m_showChild ? QStringLiteral("1") : QStringLiteral("0"));
    XML.findOrAdd(QStringLiteral("ShowChildDocs"))
        ->setText(m_showChildDocs ? QStringLiteral("1") : QStringLiteral("0"));
    TViewList::SaveState(XML);
}

// Makes one firm the journal's filter. Firm and group exclude each other, so the group is zeroed
// here just as SetFirmGroup zeroes the firm. Both fields are set before ReopenList, since
// ListQBeforeOpen reads them while the query opens.
void TDocumentList::SetFirm(int Key)
{
    TDocumentListForm *form = journalForm();
    if (Key != m_cdClientSelf) {
        m_cdClientSelf = Key;
        m_cdClientSelfGroup = 0;
        QString name;
        bool accept = false;
        ReferenceCollector().GetValue(QStringLiteral("FirmRef"), Key, name, accept, nullptr);
        // The working firm of the session moves along with the journal, and RenewCaption later
        // reads the name from ClientSelfGlb, so callers that show the caption must renew it after
        // this call.
        if (shell::StoreVars && shell::StoreVars->cdClientSelf() != Key) {
            shell::StoreVars->SetcdClientSelf(Key);
            shell::ClientSelfGlb = name;
        }
        if (form) {
            form->setStatusText(1, name);
            form->ReopenList();
        }
    }
    // This part runs even when the firm did not change: the account and the parent in
    // cdClientSelfC can differ for the same key. Empty values are passed over, so a firm set
    // without a choice from the reference keeps the session's present ones.
    if (form && form->cdClientSelfC) {
        const rtl::Variant account = form->cdClientSelfC->GetValue(QStringLiteral("cdAccount"));
        if (!account.isEmpty() && !(account == shell::cdAccountClientSelfGlb))
            shell::cdAccountClientSelfGlb = account;
        const rtl::Variant parent = form->cdClientSelfC->GetValue(QStringLiteral("cdClientParent"));
        if (!parent.isEmpty() && parent.toInt() != shell::cdClientSelfParentGlb)
            shell::cdClientSelfParentGlb = parent.toInt();
    }
}

// Unlike SetFirm, this does not write the session's settings or globals; SelFirmGroupMIClick does
// that after the call. An unchanged group returns at once without reopening, which Init relies on.
void TDocumentList::SetFirmGroup(int Group)
{
    if (Group == m_cdClientSelfGroup)
        return;
    m_cdClientSelfGroup = Group;
    m_cdClientSelf = 0;
    QString name;
    bool accept = false;
    ReferenceCollector().GetValue(QStringLiteral("ClientGroupRef"), Group, name, accept, nullptr);
    if (TDocumentListForm *form = journalForm()) {
        form->setStatusText(1, name);
        form->ReopenList();
    }
}

// An unchanged period returns early, which saves a costly rereading of the list. The dates are
// stored before the reopening, since ListQBeforeOpen takes them from the journal.
void TDocumentList::SetPeriod(double Start, double Stop)
{
    if (Start == m_startDate && Stop == m_stopDate)
        return;
    m_startDate = Start;
    m_stopDate = Stop;
    // The journal's period becomes the working period of the whole program.
    if (shell::StoreVars) {
        // The stored settings keep dates as text, so the comparison is made on text, and only an
        // end that really moved is written.
        const QString start = rtl::dateToStr(Start);
        const QString stop = rtl::dateToStr(Stop);
        if (start != shell::StoreVars->StartDate())
            shell::StoreVars->SetStartDate(start);
        if (stop != shell::StoreVars->StopDate())
            shell::StoreVars->SetStopDate(stop);
    }
    if (TDocumentListForm *form = journalForm()) {
        form->setStatusText(0, QStringLiteral("C ") + rtl::dateToStr(Start) + QStringLiteral(" по ")
                                   + rtl::dateToStr(Stop));
        form->ReopenList();
    }
}

// The list is reread with the new switch first, and then the menu item and the button are aligned
// with it. Without a form only the value is kept, to be used at the first opening.
void TDocumentList::SetShowChild(bool Value)
{
    if (Value == m_showChild)
        return;
    m_showChild = Value;
    if (TDocumentListForm *form = journalForm()) {
        form->ReopenList();
        form->FollowChildSwitches();
    }
}

void TDocumentList::SetShowChildDocs(bool Value)
{
    if (Value == m_showChildDocs)
        return;
    m_showChildDocs = Value;
    if (TDocumentListForm *form = journalForm()) {
        form->ReopenList();
        form->FollowChildSwitches();
    }
}

// Looking each class up by its reference name first means a repeated call does not register a name
// that is already there.
void RegisterDocumentJournal()
{
    TReferenceCollector &collector = ReferenceCollector();
    const TReferClass *found = nullptr;
    if (!collector.FindClass(found, TDocumentList::ReferenceName()))
        collector.RegisterReference(referClass<TDocumentList>());
    if (!collector.FindClass(found, TSignDocum::ReferenceName()))
        collector.RegisterReference(referClass<TSignDocum>());
}

void ShowDocumentList(int cdSignDocum, int Kind, const QString &Text)
{
    TView::Show(TView::make<TDocumentList>(QString(), cdSignDocum, Text, Kind));
}

// Name is always overwritten: when the select finds nothing it becomes empty, and no earlier text
// of the caller survives.
void GetDocTypePluralName(int cdSignDocum, QString &Name)
{
    QVariant value;
    Name = shell::SelectValue(QStringLiteral("select Name_Multy from SignDocumRef where cdSignDocum = :K"), value,
                              {{QStringLiteral("K"), cdSignDocum}})
               ? value.toString()
               : QString();
}

namespace {

// The table is built at the first call, so registrations work in whatever order they run. It is a
// multi-hash because one journal may follow several document types.
QMultiHash<int, int> &journalFollowers()
{
    static QMultiHash<int, int> follows;
    return follows;
}

} // namespace

// The pair is tested before it is added, since a multi-hash would otherwise keep duplicates.
void RegisterJournalFollows(int Journal, int Source)
{
    if (!journalFollowers().contains(Journal, Source))
        journalFollowers().insert(Journal, Source);
}

// The relation has one direction: after RegisterJournalFollows(1, 28) the journal of type 1 is
// reread when a document of type 28 is saved, but not the reverse.
bool JournalFollows(int Journal, int Source)
{
    return journalFollowers().contains(Journal, Source);
}

// --- TDocumentListForm ----------------------------------------------------

TDocumentListForm::TDocumentListForm(QWidget *parent)
    : TViewListForm(parent)
{
    // The base constructor must have made ListQ, ListDS, ListGr, ListDBN, PanelMain and the menus
    // already, because the code below rearranges and connects them. Handlers are connected last,
    // after the widgets and actions they use exist.
    setObjectName(QStringLiteral("DocumentListForm"));
    setWindowTitle(QStringLiteral("DocumentListForm"));
    resize(842, 446);

    // Each row holds a reference to one of the form's own button pointers, so the loop fills the
    // member by assigning through the row, even though the row itself is const.
    struct Btn
    {
        QAbstractButton *&button;
        const char *name;
        const char *hint;
        const char *glyph;
        bool toggles;
    };
    const Btn buttons[] = {
        {NewSBtn, "NewSBtn", "Новый документ <F3>", "New", false},
        {EditSBtn, "EditSBtn", "Редактировать документ <F4>", "Edit", false},
        {DelSBtn, "DelSBtn", "Удалить документ <Ctrl+Delete>", "Delete", false},
        {CopySBtn, "CopySBtn", "Копировать документ <F5>", "Copy", false},
        {SaldoSBtn, "SaldoSBtn", "Сальдо по клиенту <F7>", "View", false},
        {PeriodSBtn, "PeriodSBtn", "Установить период", "PeriodSelect", false},
        {FirmSBtn, "FirmSBtn", "Выбрать фирму (подразделение)", "FirmSelect", false},
        {ShowChildDocSBtn, "ShowChildDocSBtn", "Показывать зависимые документы", "Forw", true},
        {ShowChildSBtn, "ShowChildSBtn", "Показывать подразделения", "FirmSelectAll", true},
        {obSpeedButton1, "obSpeedButton1", "Хозяйственные операции", "Chart", false},
    };
    for (const Btn &b : buttons) {
        b.button = makeSpeedButton(SpeedBtnPanel, QLatin1String(b.name), QString::fromUtf8(b.hint),
                                   QLatin1String(b.glyph), b.toggles);
        addSpeedButton(b.button);
    }
    SelectSBtn->setToolTip(QStringLiteral("Выбрать документ"));
    // The right click on this button is not a signal; eventFilter has to see the mouse press to
    // open the menu of firm and group.
    FirmSBtn->installEventFilter(this);

    // The all-types panel and the goods filter above the list.
    AllDocumsP = new QWidget(this);
    AllDocumsP->setObjectName(QStringLiteral("AllDocumsP"));
    auto *allLayout = new QHBoxLayout(AllDocumsP);
    allLayout->setContentsMargins(2, 2, 2, 2);
    const Btn allButtons[] = {
        {EconBtn, "EconBtn", "Хозяйственные операции на выбранном документе", "Chart", false},
        {ChangesBtn, "ChangesBtn", "Изменения выбранного документа", "Back", false},
        {ScfAllBtn, "ScfAllBtn", "Показывать документы независимо от наличия счёта-фактуры", "bbAll", true},
        {ScfPresentBtn, "ScfPresentBtn", "Показывать документы только при наличии счёта-фактуры", "bbYes", true},
        {ScfMissedBtn, "ScfMissedBtn", "Показывать документы только в отсутствии счёта-фактуры", "bbNo", true},
        {ShowEconomyBtn, "ShowEconomyBtn", "Показывать хозяйственные операции на выбранном документе", "EditChart",
         true},
    };
    for (const Btn &b : allButtons) {
        b.button = makeSpeedButton(AllDocumsP, QLatin1String(b.name), QString::fromUtf8(b.hint), QLatin1String(b.glyph),
                                   b.toggles);
        allLayout->addWidget(b.button);
    }
    allLayout->addStretch();

    MainFilterP = new QWidget(this);
    MainFilterP->setObjectName(QStringLiteral("MainFilterP"));
    auto *filterLayout = new QHBoxLayout(MainFilterP);
    filterLayout->setContentsMargins(2, 2, 2, 2);
    // The three goods filters differ only in their reference. Each change goes to MainEChange, and
    // the keys are read from the edits when the list opens.
    const auto refEdit = [&](controls::TKivRefEdit *&edit, const char *name, const char *caption, const char *ref) {
        filterLayout->addWidget(new QLabel(QString::fromUtf8(caption), MainFilterP));
        edit = new controls::TKivRefEdit(MainFilterP);
        edit->setObjectName(QLatin1String(name));
        edit->SetReferenceName(QLatin1String(ref));
        edit->OnChange = [this](controls::TKivCustomRefEdit &) { ui::guarded([&] { MainEChange(); }, this); };
        filterLayout->addWidget(edit, 1);
    };
    refEdit(MainE, "MainE", "Номенклатура: ", "MainRef");
    refEdit(SignE, "SignE", "Группа: ", "SignRef");
    refEdit(SignSubE, "SignSubE", "Подгруппа: ", "SignSubRef");

    // The entries grid under the list.
    MainBookQ = shell::DrugDataModule ? new controls::TKivQuery(shell::DrugDataModule->MainBase(), this)
                                      : new controls::TKivQuery(this);
    MainBookQ->setObjectName(QStringLiteral("MainBookQ"));
    // Reads the entries of a single document; MainBookQBeforeOpen supplies :cdDocum from the
    // current row at each opening.
    MainBookQ->SetSQL(QStringLiteral("Select *\nFrom \nSelect_EconomyPost (0, :cdDocum)"));
    MoveBookDS = new data::DataSource(MainBookQ, this);
    MoveBookDS->setObjectName(QStringLiteral("MoveBookDS"));
    Splitter = new QSplitter(Qt::Vertical, PanelMain);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    // The base puts the grid straight into this layout. It is taken out and handed to the
    // splitter, and the splitter is added after the two filter panels, so the panels stand above
    // the list. The cast needs PanelMain to keep a QVBoxLayout.
    auto *panelLayout = static_cast<QVBoxLayout *>(PanelMain->layout());
    panelLayout->removeWidget(ListGr);
    panelLayout->addWidget(AllDocumsP);
    panelLayout->addWidget(MainFilterP);
    Splitter->addWidget(ListGr);
    EconomyG = new controls::TKivDBGrid(Splitter);
    EconomyG->setObjectName(QStringLiteral("EconomyG"));
    EconomyG->setQuery(MainBookQ);
    const auto column = [](const char *field, const char *title, int width) {
        controls::TKivColumnDesc c;
        c.FieldName = QLatin1String(field);
        c.TitleCaption = QString::fromUtf8(title);
        c.Width = width;
        c.ReadOnly = true;
        return c;
    };
    EconomyG->SetColumns({column("ECONOMY", "Хоз. операция", 160), column("DEBET", "Дебет", 70),
                          column("CREDIT", "Кредит", 70), column("SUMMA", "Сумма", 90),
                          column("INFODEBET", "Описание дебет", 160), column("INFOCREDIT", "Описание кредит", 160)});
    Splitter->addWidget(EconomyG);
    // When the window grows, the list gets three parts of the extra height for each part of the
    // entries grid.
    Splitter->setStretchFactor(0, 3);
    Splitter->setStretchFactor(1, 1);
    panelLayout->addWidget(Splitter, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    // The order gives the panel numbers used by setStatusText: 0 is the period, 1 the firm or
    // group, 2 the type of the current document, 3 the count. The panel 300 wide takes the spare
    // width, as names of firms can be long.
    for (int width : {170, 300, 150, 150}) {
        auto *label = new QLabel(StatusBar);
        label->setMinimumWidth(width);
        StatusBar->addWidget(label, width == 300 ? 1 : 0);
        m_panels.push_back(label);
    }
    setStatusBar(StatusBar);

    // Menus.
    MainMI->setTitle(QStringLiteral("&Документ"));
    // The document commands are inserted before the base menu's first item. With an empty menu
    // this is null, and insertAction then appends.
    QAction *first = MainMI->actions().value(0);
    const auto item = [this](QMenu *menu, QAction *before, const char *name, const char *caption,
                             const QKeySequence &key) {
        auto *action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        // Window scope lets the key work wherever the input focus is in this window, without
        // reaching other windows.
        action->setShortcutContext(Qt::WindowShortcut);
        menu->insertAction(before, action);
        return action;
    };
    NewMI = item(MainMI, first, "NewMI", "&Новый...", QKeySequence(Qt::Key_F3));
    EditMI = item(MainMI, first, "EditMI", "&Редактировать...", QKeySequence(Qt::Key_F4));
    CopyMI = item(MainMI, first, "CopyMI", "&Копировать", QKeySequence(Qt::Key_F5));
    DeleteMI = item(MainMI, first, "DeleteMI", "&Удалить", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    ParamsMI->addSeparator();
    FirmMI = item(ParamsMI, nullptr, "FirmMI", "Выбрать &фирму (подразделение)...", {});
    ShowChildMI = item(ParamsMI, nullptr, "ShowChildMI", "Показывать под&разделения", {});
    ShowChildMI->setCheckable(true);
    ShowChildDocsMI = item(ParamsMI, nullptr, "ShowChildDocsMI", "Показывать &зависимые документы", {});
    ShowChildDocsMI->setCheckable(true);
    AllDocumsShowStateMI = ParamsMI->addMenu(QStringLiteral("Показывать документы"));
    AllDocumsShowStateMI->setObjectName(QStringLiteral("AllDocumsShowStateMI"));
    ScfAllMI = item(AllDocumsShowStateMI, nullptr, "ScfAllMI", "независимо от наличия счёта-фактуры", {});
    ScfPresentMI = item(AllDocumsShowStateMI, nullptr, "ScfPresentMI", "только при наличии счёта-фактуры", {});
    ScfMissedMI = item(AllDocumsShowStateMI, nullptr, "ScfMissedMI", "только в отсутствии счёта-фактуры", {});
    // The group is exclusive, so checking one of the three unchecks the others; the matching
    // buttons are not in it and are aligned by followScf.
    auto *scfGroup = new QActionGroup(this);
    for (QAction *a : {ScfAllMI, ScfPresentMI, ScfMissedMI}) {
        a->setCheckable(true);
        scfGroup->addAction(a);
    }
    ScfAllMI->setChecked(true);
    ShowEconomyMI = item(ParamsMI, nullptr, "ShowEconomyMI", "Показывать хоз. операции", {});
    ShowEconomyMI->setCheckable(true);
    PeriodMI = item(ParamsMI, nullptr, "PeriodMI", "Установить &период...", {});
    N9 = new QMenu(QStringLiteral("&Сервис"), this);
    N9->setObjectName(QStringLiteral("N9"));
    menuBar()->insertMenu(HelpMainMI->menuAction(), N9);
    SaldoMI = item(N9, nullptr, "SaldoMI", "&Сальдо по клиенту...", QKeySequence(Qt::Key_F7));
    EconMI = item(N9, nullptr, "EconMI", "Хоз. операции на документе", QKeySequence(Qt::Key_F6));
    ChangesMI = item(N9, nullptr, "ChangesMI", "Изменения документа", {});
    HelpMI->setText(QStringLiteral("Справка: Списки"));
    N4 = item(HelpMainMI, nullptr, "N4", "Горячие клавиши", {});
    FirmPM = new QMenu(this);
    FirmPM->setObjectName(QStringLiteral("FirmPM"));
    SelFirmMI = item(FirmPM, nullptr, "SelFirmMI", "Выбрать фирму", {});
    SelFirmGroupMI = item(FirmPM, nullptr, "SelFirmGroupMI", "Выбрать группировку фирм", {});

    // The firm and group choices get this context, and SetFirm afterwards reads the account and
    // the parent firm from it.
    cdClientSelfC = new controls::TobContext(this);
    cdClientSelfC->setObjectName(QStringLiteral("cdClientSelfC"));
    cdClientSelfC->SetFieldList({QStringLiteral("cdAccountClientSelf=cdAccount")});

    // The handler is copied into the connection, so it outlives this constructor, and the form as
    // context object ends the connection when the form goes. Arguments of the signal, such as the
    // checked state, are dropped.
    const auto on = [this](auto owner, auto signal, auto handler) {
        connect(owner, signal, this, [this, handler] { ui::guarded([&] { handler(); }, this); });
    };
    // A button and its menu item share one handler, so they cannot drift apart; either may be null
    // when the command has just one of them.
    const auto both = [&](QAbstractButton *button, QAction *action, auto handler) {
        if (button)
            on(button, &QAbstractButton::clicked, handler);
        if (action)
            on(action, &QAction::triggered, handler);
    };
    both(NewSBtn, NewMI, [this] { NewBtnClick(); });
    both(EditSBtn, EditMI, [this] { EditBtnClick(); });
    both(DelSBtn, DeleteMI, [this] { DelBtnClick(); });
    both(CopySBtn, CopyMI, [this] { CopyBtnClick(); });
    both(SaldoSBtn, SaldoMI, [this] { SaldoBtnClick(); });
    both(PeriodSBtn, PeriodMI, [this] { PeriodBtnClick(); });
    both(FirmSBtn, FirmMI, [this] { FirmBtnClick(); });
    both(nullptr, SelFirmMI, [this] { FirmBtnClick(); });
    both(nullptr, SelFirmGroupMI, [this] { SelFirmGroupMIClick(); });
    both(ShowChildSBtn, ShowChildMI, [this] { ShowChildMIClick(); });
    both(ShowChildDocSBtn, ShowChildDocsMI, [this] { ShowChildDocsMIClick(); });
    both(EconBtn, EconMI, [this] { EconMIClick(); });
    both(ChangesBtn, ChangesMI, [this] { ChangesMIClick(); });
    both(obSpeedButton1, nullptr, [this] { obSpeedButton1Click(); });
    both(ScfAllBtn, ScfAllMI, [this] { ScfClick(0); });
    both(ScfPresentBtn, ScfPresentMI, [this] { ScfClick(1); });
    both(ScfMissedBtn, ScfMissedMI, [this] { ScfClick(2); });
    both(ShowEconomyBtn, ShowEconomyMI, [this] { ShowEconomyBtnClick(); });
    // The journal's keys have a page of their own.
    both(nullptr, N4, [] { ShowHelp(sys::kHelpContext, 2001); });
    // The navigator's edit goes to the card of the document, never into the row.
    if (EditNavBtn) {
        // Removes what was connected from this button to the form before. Without it one click
        // would run both the earlier handler and the opening of the card.
        EditNavBtn->disconnect(this);
        on(EditNavBtn, &QAbstractButton::clicked, [this] { EditBtnClick(); });
    }
    // Neither edits the row in place: both open the document's card.
    ListDBN->SetDoDBAction(controls::TobNavigateButtonSet::all()
                               .without(controls::TobNavigateBtn::btEdit)
                               .without(controls::TobNavigateBtn::btAppend));
    if (QAbstractButton *append = ListDBN->button(controls::TobNavigateBtn::btAppend)) {
        append->disconnect(this);
        on(append, &QAbstractButton::clicked, [this] { NewBtnClick(); });
    }
    {
        using B = controls::TobNavigateBtn;
        // The list is read-only, so the navigator's delete, post and cancel have nothing to act
        // on; deleting goes through DelBtnClick with its check of the author.
        ListDBN->SetButtons(ListDBN->Buttons().without(B::btDelete).without(B::btPost).without(B::btCancel));
    }
    // Moving to another row and rereading the data both change the current document, so both
    // signals lead to the same handler.
    on(ListDS, &data::DataSource::dataSetScrolled, [this] { ListDSRowChange(); });
    on(ListDS, &data::DataSource::dataSetChanged, [this] { ListDSRowChange(); });

    ListQ->setCachedUpdates(false);
    ListQ->setReadOnly(true);
    ListQ->setSQL(listLines().join(QLatin1Char('\n')));
    ListQ->BeforeOpen = [this](data::DataSet &) { ListQBeforeOpen(); };
    ListQ->AfterOpen = [this](data::DataSet &) { ListQAfterOpen(); };
    // The entries belong to a row of the list, so they close before it does; followEconomy opens
    // them again after the list has reopened, if they are wanted.
    ListQ->BeforeClose = [this](data::DataSet &) {
        if (!m_going)
            MainBookQ->Close();
    };
    MainBookQ->BeforeOpen = [this](data::DataSet &) { MainBookQBeforeOpen(); };
    MainBookQ->AfterOpen = [](data::DataSet &) { shell::HideWait(); };
    ListGr->SetEditByDefault(false);
    // The grid a user starts with; the rest of the select's columns can be
    // shown from the grid's own menu, and the user's layout is kept.
    const auto listColumn = [&column](const char *field, const char *title, int width, bool visible = true) {
        // Hidden columns are still part of the query, and the commands read values such as
        // CDSIGNDOCUM and CDCLIENT from the query and not from the grid. Hiding a column therefore
        // does not affect them.
        controls::TKivColumnDesc c = column(field, title, width);
        c.Visible = visible;
        return c;
    };
    // Sums read as money: two decimals, thousands apart, to the right.
    const auto money = [](controls::TKivColumnDesc c) {
        c.DisplayFormat = QStringLiteral(",0.00");
        c.Alignment = controls::ColumnAlignment::Right;
        return c;
    };
    ListGr->SetColumns(
        {listColumn("CDDOCUM", "Код", 50, false), listColumn("DOCDATE", "Дата", 75), listColumn("LIT", "Литера", 45),
         listColumn("DOCNUMBER", "Номер", 70), listColumn("CLIENT", "Клиент", 180),
         money(listColumn("SUMMADOCUM", "Сумма р", 90)), listColumn("CLIENTSELF", "Подразделение", 150),
         listColumn("SIGNDOCUM", "Тип док.", 150), listColumn("CLIENTEMPLOYEE", "Сотрудник", 150),
         listColumn("CDCLIENT", "Код клиента", 60, false), listColumn("CDSIGNDOCUM", "Код типа док.", 60, false),
         listColumn("CDDOCUMPARENT", "Код родителя", 60, false)});
}

TDocumentListForm::~TDocumentListForm()
{
    // The queries can still close or signal while the base classes and child objects are being
    // destroyed, when this class's part is already gone. The flag and the cleared hooks keep such
    // late calls from reaching it; a new hook that captures the form must be cleared here too.
    m_going = true;
    ListDS->disconnect(this);
    ListQ->BeforeOpen = nullptr;
    ListQ->AfterOpen = nullptr;
    ListQ->BeforeClose = nullptr;
    MainBookQ->BeforeOpen = nullptr;
    MainBookQ->AfterOpen = nullptr;
}

TDocumentList *TDocumentListForm::Journal() const
{
    // Null for a form without a view or with a view of another class, so callers test it first.
    return dynamic_cast<TDocumentList *>(View());
}

QString TDocumentListForm::statusText(int panel) const
{
    // The panel number must be 0 to 3, the four labels made in the constructor.
    return m_panels.at(static_cast<std::size_t>(panel))->text();
}

void TDocumentListForm::setStatusText(int panel, const QString &text)
{
    m_panels.at(static_cast<std::size_t>(panel))->setText(text);
}

// Prepares the query, its order and totals, and opens the list for the session's firm or group.
// The select and the period have to be in place before the branch near the end, because that
// branch does the opening.
void TDocumentListForm::Init(bool SelectMode, bool &Cancel)
{
    TViewListForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    TDocumentList *journal = Journal();
    if (!journal)
        return;
    setWidthMin(600);
    setHeightMin(300);
    journal->SetKeyFieldName(kDocum);
    ListQ->Close();
    // Rows are sorted by date and then by number; the update bracket lets both fields count as one
    // change.
    ListQ->Ordering().BeginUpdate();
    ListQ->Ordering().Clear();
    ListQ->Ordering().Add(QStringLiteral("DocDate"));
    ListQ->Ordering().Add(QStringLiteral("DocNumber"));
    ListQ->Ordering().EndUpdate();
    // A select given to the journal replaces the standard one, and ListQBeforeOpen then leaves its
    // text alone.
    if (!journal->SQLText().isEmpty())
        ListQ->setSQL(journal->SQLText());
    m_baseSQL = ListQ->SQL();
    ListQ->Aggregates().Clear();
    ListQ->Aggregates().Add(QStringLiteral("SUMMADOCUM"));
    ListQ->Aggregates().Add(QStringLiteral("SUMMADOCUMPREV"));
    FollowChildSwitches();
    setStatusText(0, QStringLiteral("C ") + rtl::dateToStr(journal->StartDate()) + QStringLiteral(" по ")
                         + rtl::dateToStr(journal->StopDate()));
    // The title is needed before the list opens, because the wait window shown by ListQBeforeOpen
    // quotes it.
    RenewCaption();
    const shell::TStoreVars &context = journal->Context();
    // Either branch opens the list once. With an equal key the setter returns without reopening,
    // so ReopenList is called here; with a different key the setter reopens by itself. For
    // example, a journal at firm 0 and a session at firm 5 open through SetFirm(5).
    if (shell::ClientSelfFilterGlb == 1) {
        const int group = context.cdClientGroup();
        if (group == journal->cdClientSelfGroup())
            ReopenList();
        journal->SetFirmGroup(group);
    } else {
        const int firm = context.cdClientSelf();
        if (firm == journal->cdClientSelf()) {
            QString name;
            bool accept = false;
            ReferenceCollector().GetValue(QStringLiteral("FirmRef"), firm, name, accept, nullptr);
            setStatusText(1, name);
            ReopenList();
        }
        // Also called for an unchanged firm, since SetFirm then still takes over the account and
        // the parent firm.
        journal->SetFirm(firm);
    }
    // LoadSettings keeps the key of the last current document here because Locate needs an open
    // list. It is zeroed after use, so it moves the cursor just once.
    if (m_pendingKey != 0) {
        ListQ->Locate(kDocum, m_pendingKey);
        m_pendingKey = 0;
    }
    followScf();
    // Renewed a second time because SetFirm may have changed the firm's name that the title shows.
    RenewCaption();
}

// Sets the title and also decides which panels and commands this type of journal shows, so it must
// run after anything that changes the firm, the group or the caption.
void TDocumentListForm::RenewCaption()
{
    TDocumentList *journal = Journal();
    if (!journal)
        return;
    QString name = journal->Caption();
    if (name.isEmpty())
        GetDocTypePluralName(journal->cdSignDocum(), name);
    // The name comes from the session's globals and not from the journal, and the filter flag
    // selects which of the two is meant. Callers therefore update flag and name before they call.
    const QString firm = shell::ClientSelfFilterGlb != 0 ? shell::ClientGroupNameGlb : shell::ClientSelfGlb;
    setWindowTitle(QStringLiteral("Список документов: ") + name + kindSuffix(journal->Kind()) + QStringLiteral(" (")
                   + firm + QStringLiteral(")"));
    // Type 0 is the journal of all document types; the invoice switch and the entries grid are
    // offered just there.
    const bool all = journal->cdSignDocum() == 0;
    for (QWidget *w : {AllDocumsP, static_cast<QWidget *>(EconomyG)})
        w->setVisible(all);
    for (QAction *a : {AllDocumsShowStateMI->menuAction(), ShowEconomyMI, EconMI, ChangesMI})
        a->setVisible(all);
    const int type = journal->cdSignDocum();
    // Hiding the panel does not clear its edits: ListQBeforeOpen passes their keys whether or not
    // the panel is visible.
    MainFilterP->setVisible(type == 1 || type == 2 || type == 3 || type == 40 || type == 41);
}

// Aligns the items and buttons with the journal. setChecked emits neither clicked nor triggered,
// the signals the handlers listen to, so this does not start another switch.
void TDocumentListForm::FollowChildSwitches()
{
    const TDocumentList *journal = Journal();
    if (!journal)
        return;
    ShowChildMI->setChecked(journal->ShowChild());
    ShowChildSBtn->setChecked(journal->ShowChild());
    ShowChildDocsMI->setChecked(journal->ShowChildDocs());
    ShowChildDocSBtn->setChecked(journal->ShowChildDocs());
}

// Closing and opening runs the hooks, which renew parameters, count and entries. The cursor is not
// put back; ReopenAt is for that.
void TDocumentListForm::ReopenList()
{
    ListQ->Close();
    ListQ->Open();
}

// The key arrives by value, so a caller may pass CurrentDocum(), which is read before the list
// closes. The result of Locate is not examined: a document outside the period or the filters
// simply is not found.
void TDocumentListForm::ReopenAt(int cdDocum)
{
    ListQ->Close();
    ListQ->Open();
    ListQ->Locate(kDocum, cdDocum);
}

// The single place where the state of the journal and the filters becomes query parameters.
// Whoever changes that state just has to reopen the list.
void TDocumentListForm::ListQBeforeOpen()
{
    TDocumentList *journal = Journal();
    if (!journal)
        return;
    // Paired with the HideWait in ListQAfterOpen.
    shell::ShowWait(QStringLiteral("Построение списка документов - ") + windowTitle());
    // The invoice filter is worked into the standard select of the all-types journal alone; a
    // journal of one type or with its own select keeps its text.
    if (journal->cdSignDocum() == 0 && journal->SQLText().isEmpty()) {
        QStringList lines = listLines();
        // With mode 1 the fourth line becomes "where Exists (...)", with mode 0 an empty line. The
        // text is set again only when it differs from the present one.
        lines[3] = scfLine(m_scfMode);
        if (ListQ->SQL() != lines.join(QLatin1Char('\n')))
            ListQ->setSQL(lines.join(QLatin1Char('\n')));
    }
    // A select of the journal's own may use any subset of these parameters, so names it does not
    // contain are passed over.
    const auto set = [this](const char *name, const QVariant &value) {
        if (ListQ->params().FindParam(QLatin1String(name)))
            setParam(*ListQ, QLatin1String(name), value);
    };
    set("FromDate", paramDate(journal->StartDate()));
    set("ToDate", paramDate(journal->StopDate()));
    set("cdClientSelf", journal->cdClientSelf());
    set("cdClientSelfGroup", journal->cdClientSelfGroup());
    set("flShowChild", journal->ShowChild() ? 1 : 0);
    set("fl_ShowChild_Docs", journal->ShowChildDocs() ? 1 : 0);
    set("cdSignDocum", journal->cdSignDocum());
    set("AddPrmInt", journal->Kind());
    // Kinds 3, 4 and 5 become 0, 1 and 2 here.
    if (isAssetKind(journal->Kind()))
        set("cdSignInv", journal->Kind() - 3);
    set("cdMain", MainE->Key());
    set("cdSign", SignE->Key());
    set("cdSignSub", SignSubE->Key());
}

// Rows are counted after each opening, and the entries are brought back here because BeforeClose
// closed them.
void TDocumentListForm::ListQAfterOpen()
{
    shell::HideWait();
    setStatusText(3, QStringLiteral("Документов: ") + QString::number(ListQ->RecordCount()));
    followEconomy();
}

void TDocumentListForm::MainBookQBeforeOpen()
{
    shell::ShowWait(QStringLiteral("Построение списка хоз. операций"));
    // With an empty list the key is 0.
    setParam(*MainBookQ, kDocum, CurrentDocum());
}

// Entries are shown when the list is open, the user wants them and the journal covers all types.
// Closing before opening makes the query take the key of the present row; in the other cases it
// stays closed and costs nothing.
void TDocumentListForm::followEconomy()
{
    const bool all = Journal() && Journal()->cdSignDocum() == 0;
    if (ListQ->Active() && m_showEconomy && all) {
        MainBookQ->Close();
        MainBookQ->Open();
    } else {
        MainBookQ->Close();
    }
    ShowEconomyMI->setChecked(m_showEconomy);
    ShowEconomyBtn->setChecked(m_showEconomy);
}

// Checks exactly one button and one menu item for the modes 0, 1 and 2, whichever of them was
// clicked, as a checkable button also changes its own state on a click.
void TDocumentListForm::followScf()
{
    ScfAllBtn->setChecked(m_scfMode == 0);
    ScfPresentBtn->setChecked(m_scfMode == 1);
    ScfMissedBtn->setChecked(m_scfMode == 2);
    ScfAllMI->setChecked(m_scfMode == 0);
    ScfPresentMI->setChecked(m_scfMode == 1);
    ScfMissedMI->setChecked(m_scfMode == 2);
}

void TDocumentListForm::ListDSRowChange()
{
    // Signals also arrive while the list is closed or the form is being destroyed, when there is
    // no current row to read.
    if (m_going || !ListQ->Active())
        return;
    // Publishes the current document to the shared record, with 0 for an empty list.
    GlbRec().SetcdDocum(CurrentDocum());
    setStatusText(2, QStringLiteral("Тип: ") + rowText(QStringLiteral("SIGNDOCUM")));
    // The entries follow the row only when they are already open. During a reopening of the list
    // BeforeClose has closed them, so row signals cause no extra queries, and followEconomy opens
    // them afterwards.
    if (MainBookQ->Active()) {
        MainBookQ->Close();
        MainBookQ->Open();
    }
}

bool TDocumentListForm::hasRows() const
{
    return ListQ->Active() && !ListQ->IsEmpty();
}

// Empty text stands for no row as well as for a missing column, and callers that turn it into a
// number then get 0.
QString TDocumentListForm::rowText(const QString &field) const
{
    if (!hasRows())
        return QString();
    const data::Field *f = ListQ->FindField(field);
    return f ? f->AsString() : QString();
}

// 0 means there is no current document; commands test hasRows before they use the key.
int TDocumentListForm::CurrentDocum() const
{
    if (!hasRows())
        return 0;
    const data::Field *f = ListQ->FindField(kDocum);
    return f ? f->AsInteger() : 0;
}

void TDocumentListForm::UpdateActions()
{
    TViewListForm::UpdateActions();
    if (!NewSBtn)
        return; // still being made
    const bool rows = hasRows();
    const int type = Journal() ? Journal()->cdSignDocum() : 0;
    // The balance button is set here with the others and narrowed below, where the window it opens
    // must also be registered.
    for (QAbstractButton *b : {EditSBtn, DelSBtn, CopySBtn, SaldoSBtn})
        b->setEnabled(rows);
    // Issued, prepayment and deleted VAT invoices are made by the server from
    // their base documents; an incoming one is typed in from the supplier's
    // paper, so its journal offers New.
    NewSBtn->setEnabled(ListQ->Active() && type != 0 && type != 28 && type != 30 && type != 32);
    SaldoSBtn->setEnabled(rows && hasEntry("TSaldoClient.Create"));
    EconBtn->setEnabled(rows && hasEntry("ShowEconomyDocum"));
    obSpeedButton1->setEnabled(rows && hasEntry("ShowEconomyDocum"));
    ChangesBtn->setEnabled(rows && hasEntry("ShowDocumentHistory"));
    // Menu items copy the state of their buttons, so the shortcuts F3, F4, F5, F7 and Ctrl+Delete
    // are blocked together with the buttons.
    NewMI->setEnabled(NewSBtn->isEnabled());
    EditMI->setEnabled(EditSBtn->isEnabled());
    DeleteMI->setEnabled(DelSBtn->isEnabled());
    CopyMI->setEnabled(CopySBtn->isEnabled());
    SaldoMI->setEnabled(SaldoSBtn->isEnabled());
    EconMI->setEnabled(EconBtn->isEnabled());
    ChangesMI->setEnabled(ChangesBtn->isEnabled());
    if (EditNavBtn)
        EditNavBtn->setEnabled(rows);
}

// The enabled state is tested again because the navigator's append button also leads here and
// UpdateActions does not set that button.
void TDocumentListForm::NewBtnClick()
{
    TDocumentList *journal = Journal();
    if (!journal || journal->cdSignDocum() == 0 || !NewSBtn->isEnabled())
        return;
    const int type = journal->cdSignDocum();
    // When the factory makes the document, its card is opened and this method ends without waiting
    // for a result. The owner list is set before the document is moved away, since the pointer is
    // empty afterwards.
    if (ViewPtr<TDocument> document = DocumentFactory().CreateDocument(type, journal->Kind(), -1)) {
        document->setOwnerList(journal);
        TView::Show(std::move(document)); // the saved document comes back with code 4
        return;
    }
    // Types the factory does not make take this way, which answers with a key at once: a positive
    // key rereads the list and moves to the new document, anything else leaves it alone. The kind
    // goes in with 1000 added, so kind 3 is passed as 1003.
    const int key = type == 49 ? CopyPromissoryNote() : OpenDocument(-1, type, journal->Kind() + 1000, false);
    if (key > 0)
        ReopenAt(key);
}

void TDocumentListForm::EditBtnClick()
{
    if (!hasRows())
        return;
    // The type comes from the row, because the journal of all types holds 0 and its rows can
    // differ in type.
    const QString type = rowText(QStringLiteral("CDSIGNDOCUM"));
    OpenDocument(CurrentDocum(), type.toInt(), Journal() ? Journal()->Kind() : 0, false);
}

// A document of another author is deleted only with the right to change other people's documents;
// otherwise the user is told whose it is. An empty author reads as 0 and is compared like any
// other key.
void TDocumentListForm::DelBtnClick()
{
    if (!hasRows())
        return;
    const int author = rowText(QStringLiteral("CDCLIENTEMPLOYEE")).toInt();
    if (author != shell::cdClientUserGlb && !shell::CanChangeAlienDocums()) {
        ui::DialogService::instance().InfoBox(QStringLiteral("Этот документ может удалять только ")
                                              + rowText(QStringLiteral("CLIENTEMPLOYEE")));
        return;
    }
    shell::DeleteDocum(CurrentDocum(), true, ListQ);
    // ListQAfterOpen writes the count only when the list is opened, so it is renewed here for a
    // row removed without reopening.
    setStatusText(3, QStringLiteral("Документов: ") + QString::number(ListQ->RecordCount()));
}

void TDocumentListForm::CopyBtnClick()
{
    if (!hasRows())
        return;
    const ui::Button answer = ui::DialogService::instance().MessageBox(
        QStringLiteral("Подтверждение операции"), QStringLiteral("Копировать документ с текущей датой?"),
        ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No, ui::Button::Cancel}, ui::Button::Yes);
    // Yes and No both copy and differ in one argument, 0 for Yes and 2 for No. Cancel, or any
    // other answer, does nothing.
    if (answer != ui::Button::Yes && answer != ui::Button::No)
        return;
    const int type = rowText(QStringLiteral("CDSIGNDOCUM")).toInt();
    int copy = 0;
    CopyDocument(CurrentDocum(), 0, type, 100, 1, 0, 1, answer == ui::Button::Yes ? 0 : 2, copy);
    // The list is reread before the search, since the copy is not among the rows loaded earlier.
    // When no key came back, the cursor is not moved to a copy.
    shell::ReopenAndLocate(*ListQ, kDocum);
    if (copy > 0)
        ListQ->Locate(kDocum, copy);
}

void TDocumentListForm::SaldoBtnClick()
{
    if (!hasRows())
        return;
    // The balance in the session's firm (0).
    runEntry("TSaldoClient.Create", QVariantList{0, rowText(QStringLiteral("CDCLIENT")).toInt()});
}

void TDocumentListForm::EconMIClick()
{
    // The row is tested here because F6 can arrive through KeyDown, which does not look at the
    // state of the button or the menu item.
    if (hasRows())
        runEntry("ShowEconomyDocum", CurrentDocum());
}

void TDocumentListForm::ChangesMIClick()
{
    if (hasRows())
        runEntry("ShowDocumentHistory", CurrentDocum());
}

void TDocumentListForm::obSpeedButton1Click()
{
    // "Хозяйственные операции" opens the operations with their commands;
    // the window's own "Все проводки" switches to every posting.
    EconMIClick();
}

// A hidden action does not answer its shortcut, and EconMI is hidden in journals of one type, so
// F6 is also caught here. Setting Key to 0 marks it as used.
void TDocumentListForm::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    const bool plain = !(Shift & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    if (plain && Key == Qt::Key_F6) {
        Key = 0;
        EconMIClick();
        return;
    }
    // Enter acts as a double click when the list itself has the focus and the window is not modal;
    // in a modal window the key is left to the base class.
    if (plain && (Key == Qt::Key_Return || Key == Qt::Key_Enter) && !Modal() && focusWidget() == ListGr
        && !ListQ->isEditing()) {
        Key = 0;
        ListGRDblClick();
        return;
    }
    TViewListForm::KeyDown(Key, Shift);
}

void TDocumentListForm::PeriodBtnClick()
{
    TDocumentList *journal = Journal();
    if (!journal)
        return;
    // The dialog works on copies, so a cancelled choice leaves the journal's period as it was.
    double start = journal->StartDate();
    double stop = journal->StopDate();
    if (controls::SelectPeriod(start, stop, this))
        journal->SetPeriod(start, stop);
}

void TDocumentListForm::FirmBtnClick()
{
    TDocumentList *journal = Journal();
    if (!journal)
        return;
    int key = journal->cdClientSelf();
    QString text;
    bool accept = false;
    // The context receives the chosen firm's further values, which SetFirm reads right after.
    ReferenceCollector().InputValue(QStringLiteral("FirmRef"), QString(), key, text, accept, cdClientSelfC);
    if (!accept)
        return;
    // The flag goes back to single firm before the caption is renewed, since RenewCaption selects
    // the name by it; Init uses the same flag to decide between firm and group.
    shell::ClientSelfFilterGlb = 0;
    journal->SetFirm(key);
    RenewCaption();
}

void TDocumentListForm::SelFirmGroupMIClick()
{
    TDocumentList *journal = Journal();
    if (!journal)
        return;
    int key = journal->cdClientSelfGroup();
    QString text;
    bool accept = false;
    ReferenceCollector().InputValue(QStringLiteral("ClientGroupRef"), QString(), key, text, accept, cdClientSelfC);
    if (!accept)
        return;
    // SetFirmGroup writes no globals, so the flag, the group's name and the stored group are set
    // here, all before RenewCaption reads them.
    shell::ClientSelfFilterGlb = 1;
    journal->SetFirmGroup(key);
    shell::ClientGroupNameGlb = text;
    if (shell::StoreVars && shell::StoreVars->cdClientGroup() != key)
        shell::StoreVars->SetcdClientGroup(key);
    RenewCaption();
}

void TDocumentListForm::ShowChildMIClick()
{
    // Turns over the journal's value and not the state of whatever was clicked;
    // FollowChildSwitches then gives button and menu item the same mark.
    if (TDocumentList *journal = Journal())
        journal->SetShowChild(!journal->ShowChild());
}

void TDocumentListForm::ShowChildDocsMIClick()
{
    if (TDocumentList *journal = Journal())
        journal->SetShowChildDocs(!journal->ShowChildDocs());
}

// The mode is stored before the reopening because ListQBeforeOpen builds the filter line from it.
void TDocumentListForm::ScfClick(int Mode)
{
    m_scfMode = Mode;
    followScf();
    shell::ReopenAndLocate(*ListQ, kDocum);
}

void TDocumentListForm::ShowEconomyBtnClick()
{
    m_showEconomy = !m_showEconomy;
    followEconomy();
}

void TDocumentListForm::MainEChange()
{
    // Before the first opening there is nothing to reread; the keys are picked up when the list
    // opens.
    if (ListQ->Active())
        shell::ReopenAndLocate(*ListQ, kDocum);
}

// Rereads the list after a save in another window. Changes of this form itself, and of types that
// neither belong to the journal nor are followed by it, are ignored, which spares needless
// queries.
void TDocumentListForm::ViewChanged(TViewForm *Sender)
{
    TDocumentList *journal = Journal();
    if (!Sender || Sender == this || !journal || !ListQ->Active())
        return;
    const TViewIdentity &sender = Sender->Identity();
    const int type = journal->cdSignDocum();
    const bool own = type == 0 || sender.DocType == type;
    if (!own && !JournalFollows(type, sender.DocType))
        return;
    // A new document of the journal's own type becomes the current row; otherwise the cursor
    // stays. A journal of type 1 that follows 28 moves to a new document 500 of type 1, but keeps
    // its row when 500 is of type 28.
    ReopenAt(own && sender.IsNew ? sender.ID : CurrentDocum());
}

bool TDocumentListForm::eventFilter(QObject *watched, QEvent *event)
{
    // The firm button's right click offers the firm or a group of firms.
    if (watched == FirmSBtn && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        // Opened at the button's lower left corner. Returning true keeps the press from the button
        // itself.
        FirmPM->popup(FirmSBtn->mapToGlobal(QPoint(0, FirmSBtn->height())));
        return true;
    }
    return TViewListForm::eventFilter(watched, event);
}

void TDocumentListForm::LoadSettings(const controls::XmlNode &Node)
{
    TViewListForm::LoadSettings(Node);
    if (const controls::XmlNode *economy = Node.find(QStringLiteral("EconomyG"))) {
        // Loading starts from the grid's present layout and applies the result in one step;
        // without a stored node the columns from the constructor remain.
        controls::GridLayoutDesc layout = EconomyG->layoutDesc();
        controls::LoadGridLayout(*economy, layout, MainBookQ);
        EconomyG->applyLayoutDesc(layout);
    }
    // Kept for Init, as the list is not open yet; a missing attribute gives 0, which means no
    // document to look for.
    m_pendingKey = Node.attribute(QStringLiteral("cdDocum")).toInt();
    m_scfMode = 0; // the stored ScfSearch is written, never read back
    m_showEconomy = Node.attribute(QStringLiteral("ShowEconomy")).toInt() != 0;
}

void TDocumentListForm::SaveSettings(controls::XmlNode &Node)
{
    TViewListForm::SaveSettings(Node);
    controls::XmlNode *economy = Node.findOrAdd(QStringLiteral("EconomyG"));
    // Old child nodes go first, so that columns from an earlier save do not mix with the present
    // layout.
    economy->clearChildren();
    controls::SaveGridLayout(*economy, EconomyG->layoutDesc(), MainBookQ);
    // An empty or closed list stores 0, which Init takes as nothing to locate.
    Node.setAttribute(QStringLiteral("cdDocum"), CurrentDocum());
    Node.setAttribute(QStringLiteral("ScfSearch"), m_scfMode);
    Node.setAttribute(QStringLiteral("ShowEconomy"), m_showEconomy);
}

} // namespace views
