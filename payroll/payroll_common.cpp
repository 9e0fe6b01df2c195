/*
 * Supplies the payroll windows with shared helpers: some build queries, grid columns, editors and
 * reference contexts, others read fields, work out default dates and firms, and ask the server
 * about rights and document types. State comes from the session globals shell::DrugDataModule,
 * shell::StoreVars and shell::DBIni, and each use here tests the pointer first and falls back to a
 * default. Widgets and queries are created under the parent or owner passed in. Data helpers take
 * an open dataset and treat a closed or empty one as having no value, so zero and an empty string
 * stand for "nothing chosen" throughout.
 */
#include "payroll/payroll_common.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/ob_context.h"
#include "controls/ob_context_items.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/rtl/date_parsing.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document.h"
#include "views/document_list.h"
#include "views/entry_points.h"
#include "views/reference_collector.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>

#include <cmath>

namespace payroll::detail {

void addPayrollReports(QObject *menuBar, QObject *toolPanel)
{
    // Both report builders are looked up by name at run time, so a window still opens when neither
    // entry point is registered. The panel call also receives the menu bar.
    const views::TEntryPoints &entries = views::TEntryPoints::instance();
    if (entries.HasCall(QStringLiteral("TMenuGenerator.BuildReportMenu")))
        entries.Invoke(QStringLiteral("TMenuGenerator.BuildReportMenu"),
                       {QVariant::fromValue(menuBar), QStringLiteral("PayRollMain")});
    if (entries.HasCall(QStringLiteral("TMenuGenerator.BuildReportPanel")))
        entries.Invoke(QStringLiteral("TMenuGenerator.BuildReportPanel"),
                       {QVariant::fromValue(toolPanel), QStringLiteral("PayRoll"), QVariant::fromValue(menuBar)});
}

controls::TDBEdit *dbEdit(QWidget *parent, data::DataSource *source, const char *name, const char *field, bool readOnly)
{
    auto *e = new controls::TDBEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setDataSource(source);
    e->setDataField(QLatin1String(field));
    if (readOnly) {
        // Disabling blocks input; dropping the focus policy also keeps the field out of the tab
        // order.
        e->setEnabled(false);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

controls::TKivQuery *newQuery(QObject *owner, const char *name)
{
    // With no data module there is no main base to bind, so the query is built from its owner
    // alone.
    auto *q = shell::DrugDataModule ? new controls::TKivQuery(shell::DrugDataModule->MainBase(), owner)
                                    : new controls::TKivQuery(owner);
    q->setObjectName(QLatin1String(name));
    return q;
}

// Columns start read-only, and editColumn and refColumn build on this by lifting the flag. Titles
// are decoded as UTF-8 because they may hold Cyrillic, while field names are taken as Latin-1.
controls::TKivColumnDesc column(const char *field, const char *title, int width, bool visible)
{
    controls::TKivColumnDesc c;
    c.FieldName = QLatin1String(field);
    c.TitleCaption = QString::fromUtf8(title);
    c.Width = width;
    c.ReadOnly = true;
    c.Visible = visible;
    return c;
}

controls::TKivColumnDesc editColumn(const char *field, const char *title, int width)
{
    controls::TKivColumnDesc c = column(field, title, width);
    c.ReadOnly = false;
    return c;
}

controls::TKivColumnDesc refColumn(const char *field, const char *title, int width, const char *reference,
                                   const char *key, const char *context)
{
    controls::TKivColumnDesc c = editColumn(field, title, width);
    c.Kind = controls::ColumnKind::Reference;
    c.Reference = QLatin1String(reference);
    c.KeyFieldName = QLatin1String(key);
    // A null context leaves the descriptor's own default in place.
    if (context)
        c.Context = QLatin1String(context);
    return c;
}

// Returns 0 for a closed set, an empty set, an unknown field and a stored zero alike, so a caller
// cannot tell these apart.
int fieldInt(const data::DataSet &set, const char *name)
{
    const data::Field *f = set.Active() && !set.IsEmpty() ? set.FindField(QLatin1String(name)) : nullptr;
    return f ? f->AsInteger() : 0;
}

QString fieldText(const data::DataSet &set, const char *name)
{
    const data::Field *f = set.Active() && !set.IsEmpty() ? set.FindField(QLatin1String(name)) : nullptr;
    return f ? f->AsString() : QString();
}

int askSaveChanges(const QString &caption, const QString &text)
{
    return static_cast<int>(ui::DialogService::instance().MessageBox(
        caption, text, ui::MessageKind::Confirmation, {ui::Button::Yes, ui::Button::No, ui::Button::Cancel}));
}

// A missing option reads as 0, so a display mode counts as hidden only after a non-zero value is
// stored for the firm. The option is read as of today's date.
bool displayHidden(const char *key, int firm)
{
    if (!shell::DBIni)
        return false;
    return shell::DBIni->GetOptInteger(firm, 0, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")),
                                       QStringLiteral("Display_Modes"), QLatin1String(key), 0)
           != 0;
}

controls::TobContext *newContext(QObject *owner, const char *name, ContextItems items, const QStringList &fieldList)
{
    auto *c = new controls::TobContext(owner);
    c->setObjectName(QLatin1String(name));
    // Each entry pairs an item name with its dataset and the expression to evaluate on it.
    for (const auto &[item, source] : items) {
        controls::TobContextItem &i = c->Items().Add(QLatin1String(item));
        i.SetDataSet(source.first);
        i.SetExpression(QLatin1String(source.second));
    }
    c->SetFieldList(fieldList);
    return c;
}

QString refText(const QString &reference, int key)
{
    QString text;
    bool accept = false;
    views::ReferenceCollector().GetValue(reference, key, text, accept, nullptr);
    // The collector reports through accept whether it resolved the key; text from a refused lookup
    // is dropped.
    return accept ? text : QString();
}

controls::TKivDBRefEdit *dbRefEdit(QWidget *parent, data::DataSource *source, const char *name, const QString &caption,
                                   const char *reference, const char *key, const char *value,
                                   controls::TobContext *context)
{
    auto *e = new controls::TKivDBRefEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->SetCaption(caption);
    e->SetReferenceName(QLatin1String(reference));
    e->SetDataSource(source);
    e->SetKeyField(QLatin1String(key));
    e->SetValueField(QLatin1String(value));
    e->SetContext(context);
    return e;
}

// The label takes column col and the control starts at col + 1, so a pair with span 3 at column 0
// fills columns 0 to 3. The control needs its parent already set, as the label is created under
// the same one.
void addLabelled(QGridLayout *grid, const QString &caption, QWidget *control, int row, int col, int span)
{
    auto *l = new QLabel(caption, control->parentWidget());
    l->setBuddy(control);
    grid->addWidget(l, row, col);
    grid->addWidget(control, row, col + 1, 1, span);
}

// Builds SQL that renders a date as dd.MM.yyyy on the server: 5 March 2024 gives 05.03.2024. The
// argument is inserted as SQL text in all three places, so it must be a column or expression, not
// a value.
QString sqlDayText(const QString &column)
{
    return QStringLiteral("lpad(extract(day from %1), 2, '0') || '.' || lpad(extract(month from %1), 2, '0') || '.' "
                          "|| extract(year from %1)")
        .arg(column);
}

namespace {

QDate sessionDay(const QString &text)
{
    // The parsed number counts days from 30.12.1899, with the time as a fraction. Flooring drops
    // the time: 45000.75 becomes day 45000, which is 15.03.2023.
    if (const std::optional<double> days = rtl::tryStrToDate(text))
        return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(*days)));
    const QDate plain = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    // Text that neither parser can read yields today, so callers always get a valid date.
    return plain.isValid() ? plain : QDate::currentDate();
}

} // namespace

QDate workingPeriodStart()
{
    return shell::StoreVars ? sessionDay(shell::StoreVars->StartDate()) : QDate::currentDate();
}

QDate workingPeriodStop()
{
    return shell::StoreVars ? sessionDay(shell::StoreVars->StopDate()) : QDate::currentDate();
}

// Joins a transaction that is already open and leaves its commit or rollback to whoever started
// it, so calls can nest. Otherwise it starts one, commits after the body and rolls back on any
// exception. With a null connection the body simply runs.
void inOwnTransaction(data::Connection *db, const std::function<void()> &body)
{
    const bool own = db && !db->InTransaction();
    if (own)
        db->StartTransaction();
    try {
        body();
        // The commit sits inside the try, so a failed commit is rolled back too.
        if (own)
            db->Commit();
    } catch (...) {
        if (own)
            db->Rollback();
        // Rethrowing lets an outer owner of the transaction learn of the failure and undo its own
        // work.
        throw;
    }
}

// Starts from the session's last working day and firm, then lets the owning document list override
// them. The list's date always wins, but its firm counts only when non-zero, since zero there
// means no firm is selected.
void newCardDateAndFirm(const views::TDocument *document, double &date, int &firm)
{
    date = rtl::toDate(workingPeriodStop());
    firm = shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
    if (auto *journal = document ? dynamic_cast<views::TDocumentList *>(document->OwnerList()) : nullptr) {
        date = journal->StopDate();
        if (journal->cdClientSelf() != 0)
            firm = journal->cdClientSelf();
    }
    // The list's date may carry a time part, and a card's date must be a whole day.
    date = std::floor(date);
}

// Copies the chosen period's bounds and display text into the card. With CDPERIOD at 0 the
// variants stay null, so the old dates and text are cleared rather than left behind. The card is
// left in edit state; posting is up to the caller.
void periodDatesFromReference(data::DataSet &card)
{
    if (!card.Active() || card.IsEmpty())
        return;
    const int period = fieldInt(card, "CDPERIOD");
    QVariant from;
    QVariant to;
    if (period != 0) {
        shell::SelectValue(QStringLiteral("select FromDate from PeriodRef where cdPeriod = :P"), from,
                           {{QStringLiteral("P"), period}});
        shell::SelectValue(QStringLiteral("select ToDate from PeriodRef where cdPeriod = :P"), to,
                           {{QStringLiteral("P"), period}});
    }
    if (!card.isEditing())
        card.Edit();
    card.FieldByName(QStringLiteral("FROMDATE"))->setValue(from);
    card.FieldByName(QStringLiteral("TODATE"))->setValue(to);
    card.FieldByName(QStringLiteral("PERIOD"))
        ->setAsString(period != 0 ? refText(QStringLiteral("PeriodRef"), period) : QString());
}

// Shows the refusal message itself, so on false a caller only has to stop. The firm's number
// replaces a blank name in the message.
bool PayWindowAllowed(int firm)
{
    if (shell::HasFirmRight(kPayrollRight, firm))
        return true;
    QString name;
    shell::GetClientName(firm, name);
    ui::DialogService::instance().ErrorBox(
        QStringLiteral("Расчёт зарплаты закрыт: нет права «Изменение расчёта зарплаты» на «%1».")
            .arg(name.trimmed().isEmpty() ? QString::number(firm) : name.trimmed()));
    return false;
}

// The server function decides whether a document type carries pay. No data module, a failed select
// or any result other than 1 all count as no.
bool CarriesPay(int docType)
{
    QVariant value;
    return shell::DrugDataModule
           && shell::DrugDataModule->SelectSingleValue(QStringLiteral("select payroll_signdocum(:T) from jobs_empty"),
                                                       value, {{QStringLiteral("T"), docType}})
           && value.toInt() == 1;
}

} // namespace payroll::detail
