/*
 * Lets the user confirm or change who signs a printed form. PFSignsParamText packs firm, client,
 * report, date and roles into the parameters; the form reads them back, has ListQ propose the
 * signatories and copies them into the grid. ManQ serves one row at a time with the people its
 * role can choose from. StoreSelection then reads the grid through rows() and puts posts, names
 * and documents into Values.
 */
#include "reports/set_pf_signs.h"

#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/ui/guarded.h"
#include "reports/rep_dm.h"
#include "shell/services/store_vars.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace reports {

namespace {

// The order must match the header labels set in the form's constructor.
enum Column { ColRole, ColMan, ColDolg, ColOrd };

// A field that is missing from the select and a null one both read as empty text.
QString textOf(const data::Query &q, const char *field)
{
    const data::Field *f = q.FindField(QLatin1String(field));
    return f && !f->IsNull() ? f->Value().toString() : QString();
}

} // namespace

// The keys are the names the form looks up in its view's Params, so a key renamed here must be
// renamed there too. An invalid OnDate leaves its value empty, since QDate formats it as an empty
// string.
QString PFSignsParamText(int cdFirm, int SignsFromClient, int cdClient, int cdReport, QDate OnDate, int RolesAsk)
{
    return QStringLiteral("cdFirm=%1;SignsFromClient=%2;cdClient=%3;cdReport=%4;OnDate=%5;RolesAsk=%6")
        .arg(cdFirm)
        .arg(SignsFromClient)
        .arg(cdClient)
        .arg(cdReport)
        .arg(OnDate.toString(QStringLiteral("dd.MM.yyyy")))
        .arg(RolesAsk);
}

int PFSignsOwner(int cdRole, int SignsFromClient, int cdFirm, int cdClient)
{
    // Roles 1 to 31 map to bits 0 to 30, which keeps the shift below inside a signed int; a role
    // outside that range belongs to the firm.
    if (cdRole < 1 || cdRole > 31 || SignsFromClient == 0)
        return cdFirm;
    // With mask 5 (bits 0 and 2), roles 1 and 3 take the client's people and role 2 the firm's.
    return (SignsFromClient & (1 << (cdRole - 1))) != 0 ? cdClient : cdFirm;
}

QString ReportRoleText(int cdReport, int cdRole)
{
    return QStringLiteral("%1-%2").arg(cdReport).arg(cdRole);
}

QString TSetPFSigns::ViewName() const
{
    return QStringLiteral("Окно: Выбор подписей в печатные формы");
}

std::unique_ptr<views::TViewForm> TSetPFSigns::FormClass()
{
    return std::make_unique<TSetPFSignsF>();
}

// First blanks the post, name and document of every role, then fills in those the grid holds.
// Roles that were not asked, or a view without this form, thus leave empty texts and not those of
// an earlier choice. If two rows carry the same role, the later one wins.
void TSetPFSigns::StoreSelection()
{
    auto *form = dynamic_cast<TSetPFSignsF *>(Form());
    Values().Clear();
    for (const SignatoryRole &role : signatoryRoles())
        for (const char *name : {role.post, role.name, role.order})
            Values().SetValue(QLatin1String(name), QString());
    if (!form)
        return;
    const auto &roles = signatoryRoles();
    for (const TSetPFSignsF::Row &row : form->rows()) {
        // The table is indexed by role number less one, so role 3 reads roles[2]; rows with other
        // role numbers are skipped to stay inside it.
        if (row.cdRole < 1 || row.cdRole > 6)
            continue;
        const SignatoryRole &role = roles[size_t(row.cdRole - 1)];
        Values().SetValue(QLatin1String(role.post), row.dolg);
        Values().SetValue(QLatin1String(role.name), row.man);
        Values().SetValue(QLatin1String(role.order), row.ord);
    }
}

TSetPFSignsF::TSetPFSignsF()
    : ListQ(std::make_unique<data::Query>())
    , ManQ(std::make_unique<data::Query>())
{
    setWindowTitle(QStringLiteral("Подписи в печатные формы"));
    resize(823, 208);
    ListQ->setDatabaseName(shell::kMainDatabase);
    ListQ->setSQL(
        QStringLiteral("select cdrole, role,  Man, Dolg, Ord\n"
                       "from GET_PFSIGNS (:cdFirm, :cdReport, :OnDate, :rolesask, :SignsFromClient, :cdClient)"));
    ManQ->setDatabaseName(shell::kMainDatabase);
    ManQ->setSQL(QStringLiteral("select Client, Dolgnost, Ord\n"
                                "from REPORTPERSON_DATE_GET_LIST(:CDFIRM, :CDREPORT_CDROLE, :ONDATE)"));

    SelectBtn = makeSpeedButton(SpeedBtnPanel, QStringLiteral("SelectBtn"), QStringLiteral("Выбрать"),
                                QStringLiteral("Confirm"));
    addSpeedButton(SelectBtn);
    // Result 1 is what Enter gives in KeyDown as well; Esc gives 2.
    connect(SelectBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { setModalResult(1); }, this); });

    DBGr = new QTableWidget(0, 4, this);
    DBGr->setObjectName(QStringLiteral("DBGr"));
    DBGr->setHorizontalHeaderLabels(
        {QStringLiteral("Роль"), QStringLiteral("Имя"), QStringLiteral("Должность"), QStringLiteral("Документ")});
    DBGr->horizontalHeader()->setStretchLastSection(true);
    DBGr->setColumnWidth(ColRole, 150);
    DBGr->setColumnWidth(ColMan, 260);
    DBGr->setColumnWidth(ColDolg, 170);
    DBGr->verticalHeader()->hide();
    setCentralWidget(DBGr);
}

// Defined here because the header only forward-declares data::Query, and unique_ptr needs the
// complete type to delete it.
TSetPFSignsF::~TSetPFSignsF() = default;

// Reads 0 when there is no view or the text is not a whole number; OnDate is therefore fetched as
// text and not through here.
int TSetPFSignsF::param(const QString &name) const
{
    return View() ? View()->Params().GetValue(name).toInt() : 0;
}

void TSetPFSignsF::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    // A base class that cancels leaves the grid unfilled, and no select is run.
    if (Cancel)
        return;
    openListQ();
}

void TSetPFSignsF::RefreshData()
{
    openListQ();
}

// Rebuilds the whole grid from the database, so changes the user made in it are lost on
// RefreshData. Besides ListQ it runs ManQ for the rows to fill their combos.
void TSetPFSignsF::openListQ()
{
    ListQ->Close();
    ListQ->ParamByName(QStringLiteral("cdFirm")).setValue(param(QStringLiteral("cdFirm")));
    ListQ->ParamByName(QStringLiteral("cdReport")).setValue(param(QStringLiteral("cdReport")));
    ListQ->ParamByName(QStringLiteral("rolesask")).setValue(param(QStringLiteral("RolesAsk")));
    ListQ->ParamByName(QStringLiteral("SignsFromClient")).setValue(param(QStringLiteral("SignsFromClient")));
    ListQ->ParamByName(QStringLiteral("cdClient")).setValue(param(QStringLiteral("cdClient")));
    ListQ->ParamByName(QStringLiteral("OnDate"))
        .setValue(View() ? View()->Params().GetValue(QStringLiteral("OnDate")).toString() : QString());
    ListQ->Open();
    // Edits stay in the window: the rows are copied into the grid and the
    // query is never written back.
    m_filling = true;
    // Dropping the rows also deletes their items and combos, along with the connections that
    // captured the old row numbers.
    DBGr->setRowCount(0);
    for (ListQ->First(); !ListQ->Eof(); ListQ->Next()) {
        const int row = DBGr->rowCount();
        DBGr->insertRow(row);
        auto *role = new QTableWidgetItem(textOf(*ListQ, "ROLE"));
        // The role number travels in the item's user data; openManQ and rows() take it from there,
        // not from the visible text.
        role->setData(Qt::UserRole, ListQ->FieldByName(QStringLiteral("CDROLE"))->Value().toInt());
        role->setFlags(role->flags() & ~Qt::ItemIsEditable);
        role->setBackground(palette().button());
        // The role item must be in the grid before manList(row) below: openManQ reads the role
        // number from it and would otherwise ask for role 0.
        DBGr->setItem(row, ColRole, role);
        DBGr->setItem(row, ColDolg, new QTableWidgetItem(textOf(*ListQ, "DOLG")));
        DBGr->setItem(row, ColOrd, new QTableWidgetItem(textOf(*ListQ, "ORD")));
        auto *combo = new QComboBox(DBGr);
        // Editable, so that a proposed name missing from the role's list can still be shown and a
        // name can be typed.
        combo->setEditable(true);
        combo->addItems(manList(row));
        combo->setCurrentText(textOf(*ListQ, "MAN"));
        DBGr->setCellWidget(row, ColMan, combo);
        // textActivated fires on the user's choice only, so the setCurrentText calls here and in
        // chooseMan do not start chooseMan again.
        connect(combo, &QComboBox::textActivated, this,
                [this, row](const QString &man) { ui::guarded([&] { chooseMan(row, man); }, this); });
    }
    ListQ->Close();
    m_filling = false;
    if (DBGr->rowCount() > 0)
        DBGr->setCurrentCell(0, ColMan);
}

// Opens the people list of one row's role and keeps it open, so a repeated choice in the same row
// needs no new select. The firm asked for may differ from row to row, as PFSignsOwner picks it by
// the role's bit.
void TSetPFSignsF::openManQ(int row)
{
    if (m_manRow == row && ManQ->Active())
        return;
    ManQ->Close();
    m_manRow = row;
    const QTableWidgetItem *role = DBGr->item(row, ColRole);
    const int cdRole = role ? role->data(Qt::UserRole).toInt() : 0;
    ManQ->ParamByName(QStringLiteral("CDFIRM"))
        .setValue(PFSignsOwner(cdRole, param(QStringLiteral("SignsFromClient")), param(QStringLiteral("cdFirm")),
                               param(QStringLiteral("cdClient"))));
    ManQ->ParamByName(QStringLiteral("CDREPORT_CDROLE"))
        .setValue(ReportRoleText(param(QStringLiteral("cdReport")), cdRole));
    ManQ->ParamByName(QStringLiteral("ONDATE"))
        .setValue(View() ? View()->Params().GetValue(QStringLiteral("OnDate")).toString() : QString());
    ManQ->Open();
}

QStringList TSetPFSignsF::manList(int row)
{
    openManQ(row);
    QStringList names;
    for (ManQ->First(); !ManQ->Eof(); ManQ->Next())
        names << textOf(*ManQ, "CLIENT");
    return names;
}

// Takes over a person's post and document along with the name. A name ManQ does not find stays in
// the combo, while the row's post and document keep their texts.
void TSetPFSignsF::chooseMan(int row, const QString &man)
{
    if (row < 0 || row >= DBGr->rowCount())
        return;
    // Needed when the method is called directly; coming from the combo's own signal, the text
    // normally matches already.
    if (auto *combo = qobject_cast<QComboBox *>(DBGr->cellWidget(row, ColMan)); combo && combo->currentText() != man)
        combo->setCurrentText(man);
    openManQ(row);
    if (!ManQ->Locate(QStringLiteral("CLIENT"), man))
        return;
    DBGr->item(row, ColDolg)->setText(textOf(*ManQ, "DOLGNOST"));
    DBGr->item(row, ColOrd)->setText(textOf(*ManQ, "ORD"));
}

QList<TSetPFSignsF::Row> TSetPFSignsF::rows() const
{
    QList<Row> list;
    for (int r = 0; r < DBGr->rowCount(); ++r) {
        Row row;
        row.cdRole = DBGr->item(r, ColRole)->data(Qt::UserRole).toInt();
        row.role = DBGr->item(r, ColRole)->text();
        // The name lives in the cell's combo and not in an item, so typed text is returned as well
        // as a chosen entry.
        if (auto *combo = qobject_cast<QComboBox *>(DBGr->cellWidget(r, ColMan)))
            row.man = combo->currentText();
        row.dolg = DBGr->item(r, ColDolg)->text();
        row.ord = DBGr->item(r, ColOrd)->text();
        list << row;
    }
    return list;
}

void TSetPFSignsF::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // Enter chooses unless a cell is being edited.
    const QWidget *focus = focusWidget();
    // Focus counts as editing when it is on a widget inside the grid whose parent is not a combo
    // box; the grid itself does not count.
    const bool editing =
        focus && focus != DBGr && DBGr->isAncestorOf(focus) && !qobject_cast<const QComboBox *>(focus->parentWidget());
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && !Shift && !editing) {
        Key = 0;
        setModalResult(1);
        return;
    }
    // Esc gives up the choice, and with it the print, wherever the focus is
    // (a cell editor keeps its own Esc).
    if (Key == Qt::Key_Escape && !Shift && !editing) {
        Key = 0;
        setModalResult(2);
        return;
    }
    TViewForm::KeyDown(Key, Shift);
}

} // namespace reports
