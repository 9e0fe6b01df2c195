/*
 * Opens client cards and documents by key and makes document copies in the main database. A
 * document's type, read from the database when the caller doesn't know it, picks the way: three
 * types go to registered forms driven through Qt properties, the others to the document factory.
 * Client cards, new acts and the cost posting call are looked up by name in the entry-point
 * registry, which is asked for the name first so that an absent one gives a message. In lookups
 * and copies key 0 means "none", while opening a document gives -1 unless a modal card was saved.
 */
#include "views/document_openers.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/register_form.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"
#include "views/document.h"
#include "views/document_factory.h"
#include "views/entry_points.h"
#include "views/view_form.h"

#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace views {

namespace {

constexpr int kVecselIn = 50;

// Returns the first selected value, or the fallback when the select yields nothing or a null.
// Callers here pass 0 as the fallback, so a stored 0 and an absent row look alike to them.
int selectInt(const QString &sql, const shell::Bindings &bindings, int missing)
{
    QVariant value;
    if (!shell::SelectValue(sql, value, bindings) || value.isNull())
        return missing;
    return value.toInt();
}

// What a type without a registered card is: one the database knows belongs
// to a part this build lacks; only a type the database lacks is bad data.
QString noCardText(int DocType)
{
    const int known = selectInt(QStringLiteral("select count(*) from SignDocumRef where cdSignDocum = :T"),
                                {{QStringLiteral("T"), DocType}}, 0);
    return known > 0 ? notAvailableText() : QStringLiteral("Неизвестный тип документа.");
}

// Throws when the connection isn't registered, so the reference it returns can be used without a
// check.
data::Connection &mainBase()
{
    data::Connection *db = data::Connection::find(shell::kMainDatabase);
    if (!db)
        throw rtl::Error(QStringLiteral("База данных %1 не подключена").arg(shell::kMainDatabase));
    return *db;
}

// The first cdDocumTo of a copy procedure's rows, in a writing transaction
// of the given isolation (the caller's when one is open).
int firstCopiedKey(data::Query &query)
{
    // Opening the select is what runs the copy procedure. Both callers order by cdDocumTo, so with
    // several rows the smallest key is returned; no rows give 0.
    query.Open();
    return query.IsEmpty() ? 0 : query.FieldByName(QStringLiteral("cdDocumTo"))->AsInteger();
}

// A registered card form shown modally: a dialog runs its own loop; any
// other window until it hides or goes.
void showModally(QWidget *form)
{
    if (auto *dialog = qobject_cast<QDialog *>(form)) {
        dialog->exec();
        return;
    }
    if (auto *viewForm = qobject_cast<TViewForm *>(form)) {
        viewForm->execModal();
        return;
    }
    // The form may be deleted while its loop runs; the guard then turns null and the filter is not
    // removed from a dead object.
    const QPointer<QWidget> guard(form);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    QEventLoop loop;
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    struct HideWatch : QObject
    {
        QEventLoop *loop;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Hide)
                loop->quit();
            // Returning false lets the event go on to the form, so the watch observes without
            // swallowing anything.
            return false;
        }
    } watch;
    watch.loop = &loop;
    form->installEventFilter(&watch);
    // A form already hidden by now sends no further hide event, and entering the loop would wait
    // for one that never comes.
    if (form->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guard)
        guard->removeEventFilter(&watch);
}

// Returns the key the form holds after a save, or -1 when it was closed without saving or no
// longer exists. The key is read back from the form instead of reusing cdDocum, so a key the form
// changed reaches the caller.
int openRegisteredCard(const QString &name, int cdDocum, int DocType, int Mode)
{
    // The older card forms take their parameters as properties.
    QWidget *form = shell::CreateRegisteredForm(name);
    if (!form)
        throw rtl::Error(QStringLiteral("Форма \"%1\" не зарегистрирована").arg(name));
    int result = -1;
    const QPointer<QWidget> guard(form);
    // Gives the form back on every way out, also when an exception leaves the modal loop. It holds
    // references to the name and the guard, so both must be declared before it and outlive it.
    struct Release
    {
        const QString &name;
        const QPointer<QWidget> &form;
        ~Release()
        {
            if (form)
                shell::FreeRegisteredFormInstance(name, form.data());
        }
    } release{name, guard};
    form->setProperty("KeyValue", QString::number(cdDocum));
    form->setProperty("CardParam", DocType);
    form->setProperty("KeyField", QStringLiteral("cdDocum"));
    form->setProperty("KeyFix", QStringLiteral("D.cdDocum = "));
    // Modes 1 and 2 look the same to these forms: any non-zero mode becomes true.
    form->setProperty("IsNew", Mode != 0);
    showModally(form);
    if (guard && guard->property("Saved").toBool())
        result = guard->property("KeyValue").toString().toInt();
    return result;
}

} // namespace

int GetClientKind(int cdClient)
{
    return selectInt(QStringLiteral("Select cdSignClient From ClientRef Where cdClient = :CD"),
                     {{QStringLiteral("CD"), cdClient}}, 0);
}

// Kind 0 asks for the kind to be read from the database. A client that isn't found stays at kind 0
// and takes the default branch, whose entry gets a second argument: kind 12 passes {cdClient},
// kind 5 passes {cdClient, 0}.
void OpenClientCard(int cdClient, int Kind)
{
    if (Kind == 0)
        Kind = GetClientKind(cdClient);
    QString entry;
    QVariantList args{cdClient};
    switch (Kind) {
    case 1:
        entry = QStringLiteral("TEmployee.Create");
        break;
    case 12:
        entry = QStringLiteral("TClientOutMan");
        break;
    default:
        entry = QStringLiteral("TClientONew.Create");
        args << 0;
        break;
    }
    const TEntryPoints &entries = TEntryPoints::instance();
    if (!entries.HasView(entry)) {
        ui::DialogService::instance().InfoBox(notAvailableText());
        return;
    }
    TView::Show(entries.MakeView(entry, args));
}

void GetDocTypeAndClient(int cdDocum, int &cdSignDocum, int &cdClient)
{
    // Cleared before the query, so an unknown document leaves both results at 0 and not at the
    // caller's old values.
    cdSignDocum = 0;
    cdClient = 0;
    data::Query q;
    q.setDatabaseName(shell::kMainDatabase);
    q.setSQL(QStringLiteral("Select cdSignDocum, cdClient From DocumRef Where cdDocum = :CD"));
    q.ParamByName(QStringLiteral("CD")).setAsInteger(cdDocum);
    q.Open();
    if (q.IsEmpty())
        return;
    cdSignDocum = q.Fields(0)->AsInteger();
    cdClient = q.Fields(1)->AsInteger();
}

int OpenDocument(int cdDocum, int DocType, int Mode, bool Modal)
{
    int result = -1;
    if (cdDocum == 0)
        return result;
    int client = 0;
    // Type 1 is looked up again just like 0. With any other type the client stays 0, so the mode
    // overrides below don't apply.
    if (DocType == 0 || DocType == 1)
        GetDocTypeAndClient(cdDocum, DocType, client);
    // These two types are shown through their parent: key and type are both replaced before the
    // card is chosen. The client read above remains that of the original document.
    if (DocType == 62 || DocType == 151) {
        int parent = 0;
        int parentType = 0;
        shell::GetParentDocum(cdDocum, parent, parentType);
        cdDocum = parent;
        DocType = parentType;
    }
    // The client overrides the caller's mode. For example, type 0 and mode 0 on a document of
    // client 1006 open in mode 2, but the same document passed with type 20 keeps mode 0.
    if (client == 1005)
        Mode = 1;
    else if (client == 1006)
        Mode = 2;

    // These three types run modally whatever Modal says, and return the saved key or -1.
    switch (DocType) {
    case 82:
        return openRegisteredCard(QStringLiteral("ZakCardForm"), cdDocum, DocType, Mode);
    case 83:
        return openRegisteredCard(QStringLiteral("PrzCardForm"), cdDocum, DocType, Mode);
    case 84:
        return openRegisteredCard(QStringLiteral("WorkCardForm"), cdDocum, DocType, Mode);
    default:
        break;
    }
    ViewPtr<TDocument> document = DocumentFactory().CreateDocument(DocType, Mode, cdDocum);
    if (!document) {
        ui::DialogService::instance().InfoBox(noCardText(DocType));
        return result;
    }
    if (Modal) {
        document->ShowModal(); // on a throw, `document` is freed on the way out
        if (document->Saved())
            result = document->ID();
    } else {
        // Ownership passes to the shown view and the call returns at once, so a non-modal opening
        // gives -1 even if the user saves later.
        TView::Show(std::move(document));
    }
    return result;
}

// Looks for a child of the given type under the parent and, when there is none, offers to create
// it by copying the parent. With Open false an existing act is left alone and a new one is created
// without being shown.
void OpenChildAct(int cdDocumParent, int ActType, bool Open)
{
    const int found = selectInt(
        QStringLiteral("select cdDocum from DocumRef where (cdDocumParent = :PARENT) and (cdSignDocum = :SIGN)"),
        {{QStringLiteral("PARENT"), cdDocumParent}, {QStringLiteral("SIGN"), ActType}}, 0);
    if (found == 0) {
        if (shell::Confirm(QStringLiteral("Акт отсутствует. Создать ?")) != ui::Button::Yes)
            return;
        int created = 0;
        CopyDocument(cdDocumParent, 0, ActType, 0, 0, 0, 0, 0, created);
        if (!Open || created == 0)
            return;
        const QString entry = QStringLiteral("TActCardDoc.CreateCopy");
        if (!TEntryPoints::instance().HasView(entry)) {
            ui::DialogService::instance().InfoBox(notAvailableText());
            return;
        }
        ViewPtr<TView> act = TEntryPoints::instance().MakeView(entry, {0, created});
        // Type 80 gives kind 1, any other act type kind 2. Both properties are set before Show
        // takes the view over.
        act->SetProperty(QStringLiteral("ActKind"), rtl::Variant(ActType == 80 ? 1 : 2));
        act->SetProperty(QStringLiteral("FillDefaults"), rtl::Variant(true));
        TView::Show(std::move(act));
        return;
    }
    if (Open)
        OpenDocument(found, ActType, 0, false);
}

// The return value is true whenever the call returns; whether a copy was made shows in cdDocumTo,
// which is 0 when the procedure gave no row.
bool CopyDocument(int P1, int P2, int P3, int P4, int P5, int P6, int P7, int P8, int &cdDocumTo)
{
    data::Query q;
    q.setDatabaseName(shell::kMainDatabase);
    q.setSQL(QStringLiteral("select cdDocumTo from CopyDocum (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8) "
                            "order by cdDocumTo"));
    const int p[] = {P1, P2, P3, P4, P5, P6, P7, P8};
    // The array counts from 0 and the parameters from 1, so p[0] binds to P1 and p[7] to P8.
    for (int i = 0; i < 8; ++i)
        q.ParamByName(QStringLiteral("P%1").arg(i + 1)).setAsInteger(p[i]);
    cdDocumTo = firstCopiedKey(q);
    return true;
}

// Returns the new document's key, or 0 when the user cancels, enters no number, declines the copy,
// or the number isn't found for the current firm.
int CopyPromissoryNote()
{
    QString number;
    if (!ui::DialogService::instance().InputQuery(QStringLiteral("Выдать вексель"), QStringLiteral("Номер"), number)
        || number.isEmpty())
        return 0;
    const int firm = shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
    // A number may occur more than once for a firm; the descending date order makes the latest
    // document the source.
    const int source = selectInt(
        QStringLiteral("select cdDocum from DocumRef where cdClientSelf = :FIRM "
                       "and DocNumber = :NUM and cdSignDocum = :SIGN order by DocDate desc"),
        {{QStringLiteral("FIRM"), firm}, {QStringLiteral("NUM"), number}, {QStringLiteral("SIGN"), kVecselIn}}, 0);
    if (source == 0) {
        shell::ErrorBox(QStringLiteral("Вексель с номером ") + number + QStringLiteral(" не найден."));
        return 0;
    }
    // Asked before the transaction starts, so none stays open while the user decides.
    if (shell::Confirm(QStringLiteral("Копировать вексель № ") + number + QStringLiteral(" ?")) != ui::Button::Yes)
        return 0;
    data::Connection &db = mainBase();
    // One consistent state of the note for the whole copy; the destructor
    // rolls back when the copy fails.
    data::Transaction transaction(db, data::Isolation::Snapshot);
    data::Query q(db);
    q.setSQL(QStringLiteral("select cdDocumTo from copy_vecsel (:CD) order by cdDocumTo"));
    q.ParamByName(QStringLiteral("CD")).setAsInteger(source);
    const int copied = firstCopiedKey(q);
    // The key is already read, so the cursor can be closed before the commit ends the transaction
    // it reads in.
    q.Close();
    transaction.commit();
    return copied;
}

// Returns 0 on both paths, so the result doesn't tell whether the call ran.
int LoadCostPostings(int cdDocum, int cdClientSelf, const QString &DateText)
{
    const QString entry = QStringLiteral("ShowLoadEconomy");
    if (!TEntryPoints::instance().HasCall(entry)) {
        ui::DialogService::instance().InfoBox(notAvailableText());
        return 0;
    }
    TEntryPoints::instance().Invoke(entry, {cdDocum, cdClientSelf, DateText});
    return 0;
}

} // namespace views
