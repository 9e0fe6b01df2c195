/*
 * Shows and edits the characteristics card of one product in a modal dialog keyed by cdMain. One
 * cached query holds the product's single VodkaRef row and a second holds its list of
 * certificates; controls reach both through data sources, and edits stay in memory until
 * SaveBtnClick passes the two queries on together. Signals of the data sources drive
 * UpdateActions, which enables the save button while something is unsaved. The constructor builds
 * the widgets first, connects the signals next and opens the queries last, since the handlers use
 * both queries and the button. The list of kinds is loaded separately, when the dialog is shown.
 */
#include "masterdata/vodka_ref.h"

#include "controls/db_edit.h"
#include "controls/grid_layout_desc.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_db_navigator.h"
#include "controls/ref_db_edit.h"
#include "controls/save_data_sets.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "platform/ui/guarded.h"
#include "shell/services/drug_data_module.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace masterdata {

namespace {

// Every column of VodkaRef but the key, in the order of the table.
const char *const kVodkaFields[] = {
    "KREPOST",
    "KREPOST_ALTER_LIMIT",
    "CDKINDVODKA",
    "CDPROTIVOPOK",
    "SERTWHODISTR",
    "SERTPAGE",
    "SERTNUMBER",
    "SERTNUMBERADD",
    "SERTDISTRDATE",
    "SERTACTUALDATE",
    "ATTESTATPAGE",
    "ATTESTATREGNUMBER",
    "ATTESTATDISTRDATE",
    "ATTESTATACTUALDATE",
    "CDEXTVIEW",
    "CDCOLOR",
    "CDRELISH",
    "SHELOCHNOST",
    "SHELOCHNOST_ALTER_LIMIT",
    "NORMSHELOCH",
    "NORMSHELOCH_ALTER_LIMIT",
    "ALDEGID",
    "ALDEGID_ALTER_LIMIT",
    "METILSPIRT",
    "METILSPIRT_ALTER_LIMIT",
    "EFIRY",
    "EFIRY_ALTER_LIMIT",
    "SIVUSHNMASLA",
    "SIVUSHNMASLA_ALTER_LIMIT",
    "GENEKSTRACT",
    "GENEKSTRACT_ALTER_LIMIT",
    "KISLOTNOST",
    "KISLOTNOST_ALTER_LIMIT",
    "SAHAR",
    "SAHAR_ALTER_LIMIT",
    "FERRUM",
    "FERRUM_ALTER_LIMIT",
};

// Builds column list and parameter list from the same array, so the two cannot drift apart:
// "insert into VodkaRef (CDMAIN, KREPOST, ...) values (:CDMAIN, :KREPOST, ...)". The texts joined
// in by the select, such as COLOR, are absent from the array and so are not written; a new
// editable column has to be added there to be saved.
QString vodkaInsertSql()
{
    QStringList names{QStringLiteral("CDMAIN")};
    QStringList values{QStringLiteral(":CDMAIN")};
    for (const char *f : kVodkaFields) {
        names << QLatin1String(f);
        values << QLatin1Char(':') + QLatin1String(f);
    }
    return QStringLiteral("insert into VodkaRef (%1) values (%2)")
        .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

// The key stands in the set list as :CDMAIN and in the condition as :OLD_CDMAIN, so the row is
// looked up by the key it was read with even if the current value differs. Each array entry
// becomes a pair such as "KREPOST = :KREPOST".
QString vodkaModifySql()
{
    QStringList sets{QStringLiteral("CDMAIN = :CDMAIN")};
    for (const char *f : kVodkaFields)
        sets << QLatin1String(f) + QStringLiteral(" = :") + QLatin1String(f);
    return QStringLiteral("update VodkaRef set %1 where CDMAIN = :OLD_CDMAIN").arg(sets.join(QStringLiteral(", ")));
}

// Needs shell::DrugDataModule to exist already, as its MainBase() is taken here. The owner deletes
// the query. Cached updates are switched on for every query made here, so one that is only read
// has to switch them off again, as KindQ does.
controls::TKivQuery *vodkaQuery(QObject *owner, const char *name, const QString &sql)
{
    auto *q = new controls::TKivQuery(shell::DrugDataModule->MainBase(), owner);
    q->setObjectName(QLatin1String(name));
    q->setCachedUpdates(true);
    q->setSQL(sql);
    return q;
}

// Fills span + 1 grid columns: the label takes the given column and the edit starts in the next.
// With column 0 and span 3 the edit covers columns 1 to 3, which lines its right edge up with a
// row holding two pairs at columns 0 and 2. The field name also becomes the object name.
controls::TDBEdit *vodkaEdit(QWidget *parent, QGridLayout *grid, data::DataSource *source, const char *field,
                             const char *caption, int row, int column, int span = 1)
{
    auto *label = new QLabel(QString::fromUtf8(caption), parent);
    auto *edit = new controls::TDBEdit(parent);
    edit->setObjectName(QLatin1String(field));
    edit->setDataSource(source);
    edit->setDataField(QLatin1String(field));
    label->setBuddy(edit);
    grid->addWidget(label, row, column);
    grid->addWidget(edit, row, column + 1, 1, span);
    return edit;
}

// One key name is used for both cdCur and cdRef, and one text name for both the bound field and
// InfoRef. The helper therefore suits only references whose column names agree with those of the
// card's query.
controls::TRefDBEdit *vodkaLookUp(QWidget *parent, data::DataSource *source, const char *form, const char *key,
                                  const char *text)
{
    auto *e = new controls::TRefDBEdit(parent);
    e->setObjectName(QLatin1String(text));
    e->setDataSource(source);
    e->setDataField(QLatin1String(text));
    e->NameRefForm = QLatin1String(form);
    e->cdCur = QLatin1String(key);
    e->cdRef = QLatin1String(key);
    e->InfoRef = QLatin1String(text);
    e->AddOptions = controls::adSetInfo | controls::adPositRef;
    return e;
}

// Tabs stand in the order of the calls, because addTab appends; moving a call moves its tab.
QWidget *vodkaPage(QTabWidget *pc, const char *name, const char *caption)
{
    auto *w = new QWidget(pc);
    w->setObjectName(QLatin1String(name));
    pc->addTab(w, QString::fromUtf8(caption));
    return w;
}

controls::TKivColumnDesc sertColumn(const char *field, const char *title, int width)
{
    controls::TKivColumnDesc c;
    c.FieldName = QLatin1String(field);
    c.TitleCaption = QString::fromUtf8(title);
    c.Width = width;
    return c;
}

} // namespace

// Undoes the signal connections made in the constructor. Qt would drop them by itself only in
// QObject's destructor, which runs after QWidget's destructor has deleted the children.
TVodkaRefForm::~TVodkaRefForm()
{
    // The queries close as QWidget's destructor deletes them, and their
    // sources report it: by then this form is no TVodkaRefForm any more.
    for (data::DataSource *ds : {VodkaDS, SertDS})
        if (ds)
            disconnect(ds, nullptr, this, nullptr);
}

TVodkaRefForm::TVodkaRefForm(int cdMain, const QString &Obozn, QWidget *parent)
    : QDialog(parent)
    , m_cdMain(cdMain)
{
    setObjectName(QStringLiteral("VodkaRef"));
    setWindowTitle(QStringLiteral("Характеристики продукта"));

    // These are inner joins: a VodkaRef row comes back only if all four of its reference keys have
    // a match. A key without one would make the whole card look empty, so NewVodkaRecord fills in
    // all four.
    VodkaQ = vodkaQuery(this, "VodkaQ",
                        QStringLiteral("select V.*, P.Protivopok, E.ExtView, C.Color, R.Relish from VodkaRef V, "
                                       "Vodka_Protivopok P, Vodka_ExtViewRef E, Vodka_ColorRef C, Vodka_RelishRef R "
                                       "where V.cdMain=:cdMain and V.cdProtivopok=P.cdProtivopok and "
                                       "V.cdExtView=E.cdExtView and V.cdColor=C.cdColor and V.cdRelish=R.cdRelish"));
    // The select reads five tables, so the statements for writing are given explicitly and touch
    // VodkaRef alone.
    auto *vodkaUpd = new data::UpdateSql(this);
    vodkaUpd->setInsertSQL(vodkaInsertSql());
    vodkaUpd->setModifySQL(vodkaModifySql());
    vodkaUpd->setDeleteSQL(QStringLiteral("delete from VodkaRef where CDMAIN = :OLD_CDMAIN"));
    VodkaQ->setUpdateObject(vodkaUpd);
    VodkaQ->OnNewRecord = [this](data::DataSet &) { NewVodkaRecord(); };
    VodkaDS = new data::DataSource(VodkaQ, this);

    SertQ = vodkaQuery(this, "SertQ",
                       QStringLiteral("select * from VodkaSertRef where cdMain = :cdMain order by SertDistrDate"));
    auto *sertUpd = new data::UpdateSql(this);
    // CDSERTIF is not among the inserted columns, so its value is left to the database; the update
    // and delete statements then find a row by it.
    sertUpd->setInsertSQL(QStringLiteral(
        "insert into VodkaSertRef (CDMAIN, SERTWHODISTR, SERTPAGE, SERTNUMBER, SERTDISTRDATE, SERTACTUALDATE) values "
        "(:CDMAIN, :SERTWHODISTR, :SERTPAGE, :SERTNUMBER, :SERTDISTRDATE, :SERTACTUALDATE)"));
    sertUpd->setModifySQL(QStringLiteral(
        "update VodkaSertRef set CDMAIN = :CDMAIN, SERTWHODISTR = :SERTWHODISTR, SERTPAGE = :SERTPAGE, SERTNUMBER = "
        ":SERTNUMBER, SERTDISTRDATE = :SERTDISTRDATE, SERTACTUALDATE = :SERTACTUALDATE where CDSERTIF = "
        ":OLD_CDSERTIF"));
    sertUpd->setDeleteSQL(QStringLiteral("delete from VodkaSertRef where CDSERTIF = :OLD_CDSERTIF"));
    SertQ->setUpdateObject(sertUpd);
    // The grid has no CDMAIN column, so the product's key is set here. Without it a new
    // certificate would not match the cdMain condition of the select.
    SertQ->OnNewRecord = [this](data::DataSet &q) { q.FieldByName(QStringLiteral("CDMAIN"))->setAsInteger(m_cdMain); };
    SertDS = new data::DataSource(SertQ, this);

    // Only a source for the combo box: it is neither cached nor writable, takes no parameter and
    // is opened in showEvent instead of here.
    KindQ = vodkaQuery(this, "KindQ", QStringLiteral("select * from KindVodkaRef order by cdKindVodka"));
    KindQ->setCachedUpdates(false);
    KindQ->setReadOnly(true);

    auto *box = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    // Shows the text handed in by the caller; it is bound to no field and is not saved.
    NameE = new QLineEdit(Obozn, this);
    NameE->setObjectName(QStringLiteral("NameE"));
    NameE->setReadOnly(true);
    top->addWidget(new QLabel(QStringLiteral("Полное наименование"), this), 0, 0);
    top->addWidget(NameE, 0, 1, 1, 5);
    vodkaEdit(this, top, VodkaDS, "KREPOST", "Крепость", 1, 0);
    vodkaEdit(this, top, VodkaDS, "KREPOST_ALTER_LIMIT", "Откл.", 1, 2);
    KindCB = new controls::TDBLookupCombo(this);
    KindCB->setObjectName(QStringLiteral("KindCB"));
    KindCB->setDataSource(VodkaDS);
    KindCB->setDataField(QStringLiteral("CDKINDVODKA"));
    top->addWidget(new QLabel(QStringLiteral("Тип продукции"), this), 1, 4);
    top->addWidget(KindCB, 1, 5);
    ProtivopokE = vodkaLookUp(this, VodkaDS, "VodkaProtivopokRefForm", "CDPROTIVOPOK", "PROTIVOPOK");
    top->addWidget(new QLabel(QStringLiteral("Противопоказания"), this), 2, 0);
    top->addWidget(ProtivopokE, 2, 1, 1, 5);
    box->addLayout(top);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    {
        QWidget *w = vodkaPage(PageControl, "SertTS", "Cертификат соотвествия");
        auto *g = new QGridLayout(w);
        vodkaEdit(w, g, VodkaDS, "SERTWHODISTR", "Кем выдан", 0, 0, 3);
        vodkaEdit(w, g, VodkaDS, "SERTPAGE", "Номер листа", 1, 0);
        vodkaEdit(w, g, VodkaDS, "SERTNUMBER", "Номер сертификата", 1, 2);
        vodkaEdit(w, g, VodkaDS, "SERTNUMBERADD", "Номер доп.", 2, 0);
        vodkaEdit(w, g, VodkaDS, "SERTDISTRDATE", "Дата выдачи", 3, 0);
        vodkaEdit(w, g, VodkaDS, "SERTACTUALDATE", "Дейвителен до", 3, 2);
        g->setRowStretch(4, 1);
    }
    {
        QWidget *w = vodkaPage(PageControl, "AttestatTS", "Удост. о гос. регистрации");
        auto *g = new QGridLayout(w);
        vodkaEdit(w, g, VodkaDS, "ATTESTATPAGE", "Номер листа", 0, 0);
        vodkaEdit(w, g, VodkaDS, "ATTESTATREGNUMBER", "Рег. №", 0, 2);
        vodkaEdit(w, g, VodkaDS, "ATTESTATDISTRDATE", "Дата выдачи", 1, 0);
        vodkaEdit(w, g, VodkaDS, "ATTESTATACTUALDATE", "Дейвителен до", 1, 2);
        g->setRowStretch(2, 1);
    }
    // Called between the other pages to keep this tab third.
    BuildItemPage(vodkaPage(PageControl, "QualityTS", "Удост. о качестве"));
    {
        QWidget *w = vodkaPage(PageControl, "SertListTS", "Сертификаты");
        auto *l = new QVBoxLayout(w);
        using B = controls::TobNavigateBtn;
        auto *nav = new controls::TobDBNavigator(w);
        nav->setObjectName(QStringLiteral("SertNav"));
        nav->SetDataSource(SertDS);
        nav->SetButtons({B::btAppend, B::btDelete, B::btEdit, B::btPost, B::btCancel});
        l->addWidget(nav, 0, Qt::AlignLeft);
        SertGR = new controls::TKivDBGrid(w);
        SertGR->setObjectName(QStringLiteral("SertGR"));
        SertGR->setQuery(SertQ);
        SertGR->SetColumns({sertColumn("SERTWHODISTR", "Кем выдан", 200), sertColumn("SERTPAGE", "Номер листа", 70),
                            sertColumn("SERTNUMBER", "Номер сертификата", 150),
                            sertColumn("SERTDISTRDATE", "Дата выдачи", 80),
                            sertColumn("SERTACTUALDATE", "Действителен до", 80)});
        SertGR->SetEditByDefault(true);
        l->addWidget(SertGR);
    }
    box->addWidget(PageControl, 1);

    auto *buttons = new QHBoxLayout;
    SaveBtn = new QPushButton(QStringLiteral("&Сохранить"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    ExitBtn = new QPushButton(QStringLiteral("&Выход"), this);
    ExitBtn->setObjectName(QStringLiteral("ExitBtn"));
    buttons->addStretch(1);
    buttons->addWidget(SaveBtn);
    buttons->addWidget(ExitBtn);
    box->addLayout(buttons);
    // F2 calls the save method directly, so it does not depend on whether SaveBtn is enabled.
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, this, [this] { ui::guarded([this] { SaveBtnClick(); }, this); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { SaveBtnClick(); }, this); });
    // Closing without a question: what was not saved is dropped with the card.
    connect(ExitBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Connected before the queries open, when SaveBtn and both queries already exist, because
    // UpdateActions uses all three on every signal.
    for (data::DataSource *ds : {VodkaDS, SertDS}) {
        const auto changed = [this] { ui::guarded([this] { UpdateActions(); }, this); };
        connect(ds, &data::DataSource::dataSetChanged, this, changed);
        connect(ds, &data::DataSource::recordChanged, this, changed);
        connect(ds, &data::DataSource::stateChanged, this, changed);
    }

    // The parameter has to be set before Open, as both selects filter by it. While VodkaQ opens,
    // SertQ is still closed; UpdateActions allows for that by testing Active() first.
    for (controls::TKivQuery *q : {VodkaQ, SertQ}) {
        q->ParamByName(QStringLiteral("cdMain")).setAsInteger(m_cdMain);
        q->Open();
    }
    UpdateActions();
    resize(760, 560);
}

// Lays out three lookups in rows 0 to 2 and then the measured values from a table, each with its
// deviation beside it. The edits are bound to VodkaDS, like those on the other pages of the single
// row.
void TVodkaRefForm::BuildItemPage(QWidget *w)
{
    auto *g = new QGridLayout(w);
    ExtViewE = vodkaLookUp(w, VodkaDS, "VodkaExtViewRefForm", "CDEXTVIEW", "EXTVIEW");
    g->addWidget(new QLabel(QStringLiteral("Внешний вид"), w), 0, 0);
    g->addWidget(ExtViewE, 0, 1, 1, 3);
    ColorE = vodkaLookUp(w, VodkaDS, "VodkaColorRefForm", "CDCOLOR", "COLOR");
    g->addWidget(new QLabel(QStringLiteral("Цвет"), w), 1, 0);
    g->addWidget(ColorE, 1, 1, 1, 3);
    RelishE = new controls::TKivDBRefEdit(w);
    RelishE->setObjectName(QStringLiteral("RELISH"));
    RelishE->SetReferenceName(QStringLiteral("RelishRef"));
    RelishE->SetDataSource(VodkaDS);
    RelishE->SetKeyField(QStringLiteral("CDRELISH"));
    RelishE->SetValueField(QStringLiteral("RELISH"));
    g->addWidget(new QLabel(QStringLiteral("Вкус и запах"), w), 2, 0);
    g->addWidget(RelishE, 2, 1, 1, 3);
    struct Measured
    {
        const char *field;
        const char *limit;
        const char *caption;
    };
    // Both names of an entry must be fields of VodkaQ, and they must also stand in kVodkaFields
    // for their values to be written.
    static const Measured measured[] = {
        {"SHELOCHNOST", "SHELOCHNOST_ALTER_LIMIT", "Щелочность, см3 HCI на 100 см3"},
        {"NORMSHELOCH", "NORMSHELOCH_ALTER_LIMIT", "норма"},
        {"ALDEGID", "ALDEGID_ALTER_LIMIT", "Альдегиды, мг в 1 дм3 б. с."},
        {"METILSPIRT", "METILSPIRT_ALTER_LIMIT", "Метиловый спирт, % (по объему), в пересчете на б. с."},
        {"EFIRY", "EFIRY_ALTER_LIMIT", "Сложные эфиры, мг в 1 дм3 б. с."},
        {"SIVUSHNMASLA", "SIVUSHNMASLA_ALTER_LIMIT", "Сивушн. масло, мг в 1 дм3 б. с."},
        {"GENEKSTRACT", "GENEKSTRACT_ALTER_LIMIT", "Общий экстракт, г в 100 см3"},
        {"KISLOTNOST", "KISLOTNOST_ALTER_LIMIT", "Кислотность, г в 100 см3"},
        {"SAHAR", "SAHAR_ALTER_LIMIT", "Сахар, г в 100 см3"},
        {"FERRUM", "FERRUM_ALTER_LIMIT", "Железо, мг в дм3"},
    };
    // Rows 0 to 2 are taken by the lookups. The ten entries fill rows 3 to 12, and row ends at 13,
    // the empty row that takes up the spare height.
    int row = 3;
    for (const Measured &m : measured) {
        vodkaEdit(w, g, VodkaDS, m.field, m.caption, row, 0);
        vodkaEdit(w, g, VodkaDS, m.limit, "Откл.", row, 2);
        ++row;
    }
    g->setRowStretch(row, 1);
}

// Runs through OnNewRecord when a record is added to VodkaQ. Keys and their display texts are set
// together, since the joined texts are not read from the database for a record that is not stored
// yet.
void TVodkaRefForm::NewVodkaRecord()
{
    const auto set = [this](const char *name, const QVariant &v) {
        VodkaQ->FieldByName(QLatin1String(name))->setValue(v);
    };
    set("CDMAIN", m_cdMain);
    set("CDPROTIVOPOK", 1);
    set("PROTIVOPOK", QStringLiteral("Нет"));
    // These keys start at 0, whereas CDPROTIVOPOK starts at 1, though each of the joined texts
    // reads "Нет". For the saved row to pass the inner joins, the reference tables need rows under
    // these numbers.
    for (const char *key : {"CDEXTVIEW", "CDCOLOR", "CDRELISH", "CDKINDVODKA"})
        set(key, 0);
    for (const char *text : {"EXTVIEW", "COLOR", "RELISH"})
        set(text, QStringLiteral("Нет"));
}

// Closing and reopening KindQ makes every show read the kinds afresh. Qt also sends this event
// when a minimized window is restored, so the list may be refilled while the card is being edited.
void TVodkaRefForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::guarded(
        [this] {
            KindQ->Close();
            KindQ->Open();
            KindCB->setList(*KindQ, QStringLiteral("CDKINDVODKA"), QStringLiteral("KINDVODKA"));
        },
        this);
}

// Both queries go into one call, so the card and its certificates are saved by the same action;
// the button state is then worked out anew.
void TVodkaRefForm::SaveBtnClick()
{
    controls::SaveAndReopenDataSets({VodkaQ, SertQ});
    UpdateActions();
}

void TVodkaRefForm::UpdateActions()
{
    // Active() comes first so that a closed query counts as having nothing to save. An open record
    // still being edited counts as well as changes already posted to the cache, so the button is
    // enabled from the start of an edit.
    const auto pending = [](controls::TKivQuery *q) { return q->Active() && (q->isEditing() || q->UpdatesPending()); };
    SaveBtn->setEnabled(pending(VodkaQ) || pending(SertQ));
}

// The form lives on the stack and exec() blocks until it is closed, so the queries and widgets are
// gone on return. The dialog result is not passed on, and the caller cannot tell from this
// function whether anything was saved.
void ShowProductCharacteristics(int cdMain, const QString &Obozn)
{
    TVodkaRefForm form(cdMain, Obozn);
    form.exec();
}

} // namespace masterdata
