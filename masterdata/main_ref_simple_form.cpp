/*
 * Shows a modal goods look-up whose list comes from one query, rebuilt by reopen with a different
 * condition for each kind of search. Enter in a field goes through eventFilter to Search and on to
 * reopen, while Enter in the grid or the select button accepts the dialog. Acceptance passes
 * through done, which refuses it when the list is empty. The result is read from the query's
 * current record, so callers such as InputGoodsByCode must fetch it while the form still exists.
 */
#include "masterdata/main_ref_simple_form.h"

#include "controls/ref_grid.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/number_parsing.h"
#include "platform/ui/guarded.h"
#include "shell/services/store_vars.h"

#include <QAbstractItemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace masterdata {

namespace {

// The conditions are fixed texts; what the user typed is only ever the
// parameter :Text. Row 0 ("Нет") is no item to choose.
const QString kByName = QStringLiteral("upcasestr(M.Obozn) containing :Text");
// The column is upper-cased in the query and the text by Search, so the two compare without regard
// to case.
const QString kByGroup = QStringLiteral("upcasestr(S.Sign) containing :Text");
const QString kBySubGroup = QStringLiteral("upcasestr(SS.SignSub) containing :Text");
// Compared with a number, so reopen binds an integer here rather than a string.
const QString kByKey = QStringLiteral("M.cdMain = :Text");
// Used for the opening list alone. The name is bound as given, with no wildcards added.
const QString kNameLike = QStringLiteral("M.Obozn like :Text");
// Gives an empty list and has no :Text, so reopen binds no parameter for it.
const QString kNothing = QStringLiteral("1 = 0");

// Accepts both the main Return key and the keypad Enter. The type test must come first, as the
// cast holds only for key events.
bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TMainRefSimpleForm::TMainRefSimpleForm(int cdMain, const QString &Obozn, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MainRefSimpleForm"));
    setWindowTitle(QStringLiteral("Номенклатура"));

    auto *fields = new QGridLayout;
    // Builds a caption with its field below and stores the search kind as a property. The numbers
    // passed here must match the values of SearchKind, because eventFilter casts them back.
    const auto field = [this, fields](const char *name, const char *caption, int kind, int column) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setProperty("SearchKind", kind);
        edit->installEventFilter(this);
        fields->addWidget(new QLabel(QString::fromUtf8(caption), this), 0, column);
        fields->addWidget(edit, 1, column);
        return edit;
    };
    OboznE = field("OboznE", "Обозначение", 1, 0);
    SignE = field("SignE", "Группа", 2, 1);
    SignSubE = field("SignSubE", "Подгруппа", 3, 2);
    cdMainE = field("cdMainE", "Код", 4, 3);
    fields->setColumnStretch(0, 3);
    fields->setColumnStretch(1, 2);
    fields->setColumnStretch(2, 2);
    fields->setColumnStretch(3, 1);

    ListQ = new data::Query(this);
    ListQ->setObjectName(QStringLiteral("ListQ"));
    ListQ->setDatabaseName(shell::kMainDatabase);
    m_source = new data::DataSource(ListQ, this);
    ListGR = new controls::TRefGrid(this);
    ListGR->setObjectName(QStringLiteral("ListGR"));
    ListGR->setDataSource(m_source);
    ListGR->installEventFilter(this);
    // The grid makes its columns anew whenever the list reopens.
    connect(ListGR->model(), &QAbstractItemModel::modelReset, this, [this] {
        ListGR->setColumnWidth(0, 70);
        ListGR->setColumnWidth(1, 330);
        ListGR->setColumnWidth(2, 160);
    });

    SelectBtn = new QPushButton(QStringLiteral("&Выбрать"), this);
    SelectBtn->setObjectName(QStringLiteral("SelectBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Goes through accept and so through done, which keeps the dialog open if the list has no
    // rows.
    connect(SelectBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SelectBtn);
    buttons->addWidget(CancelBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(ListGR, 1);
    layout->addLayout(buttons);
    resize(720, 420);

    OboznE->setText(Obozn);
    cdMainE->setText(QString::number(cdMain));
    // A non-zero key wins over the name. Key 0 with a blank name searches for key 0, which reopen
    // filters out, so the list starts empty.
    if (cdMain == 0 && !Obozn.trimmed().isEmpty())
        reopen(kNameLike, Obozn);
    else
        reopen(kByKey, cdMain);
    OboznE->setFocus();
}

TMainRefSimpleForm::~TMainRefSimpleForm()
{
    // The child objects are destroyed after this body. Detaching first keeps the grid from holding
    // a data source or query that goes before it.
    ListGR->setDataSource(nullptr);
}

// The condition becomes part of the SQL text, so it must be one of the fixed texts above; user
// input belongs in value.
void TMainRefSimpleForm::reopen(const QString &condition, const QVariant &value)
{
    ListQ->Close();
    // The left joins keep items that have no group or subgroup.
    ListQ->setSQL(QStringLiteral("select M.cdMain, M.Obozn, S.Sign, SS.SignSub from MainRef M "
                                 "left join SignRef S on S.cdSign = M.cdSign "
                                 "left join SignSubRef SS on SS.cdSignSub = M.cdSignSub where M.cdMain <> 0 and (")
                  + condition + QStringLiteral(") order by M.cdMain"));
    if (condition.contains(QLatin1String(":Text"))) {
        // The type of the variant picks the binding: an int key as an integer, anything else as a
        // string.
        if (value.typeId() == QMetaType::Int)
            ListQ->ParamByName(QStringLiteral("Text")).setAsInteger(value.toInt());
        else
            ListQ->ParamByName(QStringLiteral("Text")).setAsString(value.toString());
    }
    ListQ->Open();
    labelColumns();
}

void TMainRefSimpleForm::labelColumns()
{
    // Runs after each opening, and a field the query doesn't have is skipped.
    for (const auto &[name, label, width] : {std::tuple{"CDMAIN", "Код", 8}, std::tuple{"OBOZN", "Обозначение", 50},
                                             std::tuple{"SIGN", "Группа", 25}, std::tuple{"SIGNSUB", "Подгруппа", 25}})
        if (data::Field *f = ListQ->FindField(QLatin1String(name))) {
            f->setDisplayLabel(QString::fromUtf8(label));
            f->setDisplayWidth(width);
        }
}

void TMainRefSimpleForm::Search(SearchKind Kind, const QString &Text)
{
    const QString text = Text.toUpper();
    // The form takes no input while the query runs; the guard enables it again even if reopen
    // throws.
    setEnabled(false);
    const auto enable = qScopeGuard([this] { setEnabled(true); });
    switch (Kind) {
    case SearchKind::Name:
        reopen(kByName, text);
        break;
    case SearchKind::Group:
        reopen(kByGroup, text);
        break;
    case SearchKind::SubGroup:
        reopen(kBySubGroup, text);
        break;
    case SearchKind::Key:
        // " 12 " searches for key 12, while "12a" is no whole number and gives an empty list
        // instead of an error.
        if (const std::optional<int> key = rtl::tryStrToInt(text.trimmed()))
            reopen(kByKey, *key);
        else
            reopen(kNothing, QVariant());
        break;
    }
}

int TMainRefSimpleForm::RowCount() const
{
    return ListQ->Active() ? ListQ->RecordCount() : 0;
}

// Returns 0 for a closed or empty list. No listed item can have that key, since the query leaves
// out key 0.
int TMainRefSimpleForm::cdMain() const
{
    return RowCount() > 0 ? ListQ->FieldByName(QStringLiteral("CDMAIN"))->AsInteger() : 0;
}

QString TMainRefSimpleForm::Obozn() const
{
    return RowCount() > 0 ? ListQ->FieldByName(QStringLiteral("OBOZN"))->AsString() : QString();
}

void TMainRefSimpleForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Overrides the focus the constructor gave to the name field: with rows to show, the grid gets
    // it, so Enter takes the item at once. The current row is kept, or row 0 if there is none, in
    // the name column.
    if (RowCount() > 0) {
        ListGR->setFocus();
        if (data::Field *f = ListQ->FindField(QStringLiteral("OBOZN")))
            ListGR->setCurrentIndex(ListGR->model()->index(
                ListGR->currentIndex().row() < 0 ? 0 : ListGR->currentIndex().row(), f->Index()));
    }
}

bool TMainRefSimpleForm::eventFilter(QObject *watched, QEvent *event)
{
    if (!isEnter(event))
        return QDialog::eventFilter(watched, event);
    if (watched == ListGR) {
        if (RowCount() > 0)
            accept();
        // Enter is swallowed even when the list is empty; passed on, it could press one of the
        // dialog's default buttons.
        return true;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
        edit->setText(edit->text().toUpper());
        const auto kind = static_cast<SearchKind>(edit->property("SearchKind").toInt());
        // Qt doesn't support exceptions leaving an event handler, so a query error has to be dealt
        // with here.
        ui::guarded([&] { Search(kind, edit->text()); }, this);
        // Stops Enter from also accepting or closing the dialog after a search.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Accepting an empty list does nothing and the dialog stays open, while cancelling works at any
// time.
void TMainRefSimpleForm::done(int r)
{
    if (r == QDialog::Accepted && RowCount() == 0)
        return;
    QDialog::done(r);
}

bool InputGoodsByCode(int &cdMain, QString &Obozn)
{
    TMainRefSimpleForm form(cdMain, Obozn);
    if (form.exec() != QDialog::Accepted)
        return false;
    // Written only after acceptance, and done has made sure that there is a current item to read.
    cdMain = form.cdMain();
    Obozn = form.Obozn();
    return true;
}

} // namespace masterdata
