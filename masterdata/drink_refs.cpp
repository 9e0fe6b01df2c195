/*
 * Edits small code-and-text tables through one shared form that differs only by a DrinkRefDesc.
 * The base constructor builds the list query, the three write statements and the checks from the
 * descriptor, and the derived classes add just a descriptor and an object name.
 * RegisterOlderListForms puts these forms, and the units form, in the registry by name. A row gets
 * its key on insert, is checked before each post, and is posted by done if still being edited.
 */
#include "masterdata/drink_refs.h"

#include "controls/hot_button.h"
#include "controls/my_db_navigator.h"
#include "controls/ref_grid.h"
#include "masterdata/mshk_ref_form.h"
#include "platform/data/update_sql.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "shell/services/register_form.h"
#include "shell/services/reopen_query.h"
#include "shell/services/sql_utils.h"

namespace masterdata {

namespace {

// An empty last field means that the reference has no search dialog code; of the three, the
// colours alone have one.
constexpr DrinkRefDesc kExtView{
    "VODKA_EXTVIEWREF", "CDEXTVIEW", "EXTVIEW", "Внешний вид", "Внешний вид спирт. напитков", ""};
constexpr DrinkRefDesc kColor{"VODKA_COLORREF", "CDCOLOR", "COLOR", "Цвет", "Цвета спирт. напитков", "VodkaColorRef"};
constexpr DrinkRefDesc kProtivopok{
    "VODKA_PROTIVOPOK", "CDPROTIVOPOK", "PROTIVOPOK", "Противопоказание", "Противопоказания к спирстным напиткам", ""};

// A QPointer turns null by itself when its form is destroyed, so these never dangle after a window
// is gone.
QPointer<QWidget> g_extViewRefForm;
QPointer<QWidget> g_colorRefForm;
QPointer<QWidget> g_protivopokRefForm;
QPointer<QWidget> g_mshkRefForm;

} // namespace

// Table and column names go into the SQL as plain text, so a descriptor must hold constant
// identifiers, never user input. The callbacks take copies of what they need, not references to
// the constructor's locals.
TVodkaSmallRefForm::TVodkaSmallRefForm(const DrinkRefDesc &desc, QWidget *parent)
    : TLForm(parent)
    , m_desc(desc)
{
    const QString table = QString::fromLatin1(desc.table);
    const QString key = QString::fromLatin1(desc.keyField);
    const QString text = QString::fromLatin1(desc.textField);
    setWindowTitle(QString::fromUtf8(desc.caption));
    ListQ->sqlColums = {QStringLiteral("select %1, %2").arg(key, text)};
    ListQ->sqlFromTables = {table};
    ListQ->sqlOrderBy = {key};
    ListQ->fltIdentCode = QString::fromLatin1(desc.identCode);
    ListQ->AutoAppUpd = true;
    // For the colours this gives "update VODKA_COLORREF set CDCOLOR = :CDCOLOR, COLOR = :COLOR
    // where CDCOLOR = :OLD_CDCOLOR". The OLD_ value finds the row by the key it was read with,
    // even if the key itself was edited.
    ListUpd->setModifySQL(QStringLiteral("update %1 set %2 = :%2, %3 = :%3 where %2 = :OLD_%2").arg(table, key, text));
    ListUpd->setInsertSQL(QStringLiteral("insert into %1 (%2, %3) values (:%2, :%3)").arg(table, key, text));
    ListUpd->setDeleteSQL(QStringLiteral("delete from %1 where %2 = :OLD_%2").arg(table, key));
    ListQ->AfterOpen = [key, text, desc](data::DataSet &ds) {
        ds.FieldByName(key)->setDisplayLabel(QStringLiteral("Код"));
        ds.FieldByName(text)->setDisplayLabel(QString::fromUtf8(desc.textTitle));
    };
    // The text column is required: a row without it stays being edited
    // instead of failing in the database after it left the user's hands.
    ListQ->BeforePost = [text, desc](data::DataSet &ds) {
        // Text of spaces alone counts as empty, though the text is stored as typed, not trimmed.
        if (ds.FieldByName(text)->AsString().trimmed().isEmpty())
            throw rtl::Error(QStringLiteral("{*Заполните поле «%1»*}").arg(QString::fromUtf8(desc.textTitle)));
    };
    ListQ->AfterInsert = [key, table](data::DataSet &ds) { ds.FieldByName(key)->setAsInteger(shell::NextKey(table)); };
    LFP.KeyNameField = key;
    LFP.OpenQueryOnShow = true;
    ListNV->SetVisibleButtons({controls::TNavigateBtn::nbFirst, controls::TNavigateBtn::nbPrior,
                               controls::TNavigateBtn::nbNext, controls::TNavigateBtn::nbLast,
                               controls::TNavigateBtn::nbDelete, controls::TNavigateBtn::nbPost,
                               controls::TNavigateBtn::nbCancel});
    SelectBtn->show();
}

void TVodkaSmallRefForm::done(int result)
{
    // A pending edit is kept, not dropped, when the window closes.
    const bool posted = ui::guarded(
        [this] {
            // The result is not looked at, so a pending row is posted on a cancel as well. If Post
            // throws, for example on an empty text, the window stays open with the row still there
            // to correct.
            if (ListQ->isEditing())
                ListQ->Post();
        },
        this);
    if (posted)
        TLForm::done(result);
}

TVodkaExtViewRefForm::TVodkaExtViewRefForm(QWidget *parent)
    : TVodkaSmallRefForm(kExtView, parent)
{
    setObjectName(QStringLiteral("VodkaExtViewRefForm"));
}

TVodkaColorRefForm::TVodkaColorRefForm(QWidget *parent)
    : TVodkaSmallRefForm(kColor, parent)
{
    setObjectName(QStringLiteral("VodkaColorRefForm"));
}

TVodkaProtivopokRefForm::TVodkaProtivopokRefForm(QWidget *parent)
    : TVodkaSmallRefForm(kProtivopok, parent)
{
    setObjectName(QStringLiteral("VodkaProtivopokRefForm"));
}

// Each name given here equals the object name its drink form sets in its constructor; keep the two
// alike when renaming.
void RegisterOlderListForms()
{
    shell::RegisterFormClass<TVodkaExtViewRefForm>(QStringLiteral("VodkaExtViewRefForm"), &g_extViewRefForm);
    shell::RegisterFormClass<TVodkaColorRefForm>(QStringLiteral("VodkaColorRefForm"), &g_colorRefForm);
    shell::RegisterFormClass<TVodkaProtivopokRefForm>(QStringLiteral("VodkaProtivopokRefForm"), &g_protivopokRefForm);
    shell::RegisterFormClass<TMSHKRefForm>(QStringLiteral("MSHKRefForm"), &g_mshkRefForm);
}

} // namespace masterdata
