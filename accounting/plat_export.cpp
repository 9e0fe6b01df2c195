/*
 * Exports the payment orders of one account for one day into a file for the bank's program,
 * following a description file that supplies the query, the fields and the output path. The form
 * keeps the chosen account, and ExportMIClick finds the description and layout for it in the
 * settings. RunPlatExport then checks the query, passes its rows through PlatQueryRow to
 * PlatExportWriter and puts the finished file in place once the user agrees. Expected failures
 * travel back as a PlatExportOutcome with a message, which the form shows.
 */
#include "accounting/plat_export.h"

#include "accounting/accounting_common.h"
#include "accounting/bank_exchange/plat_export_writer.h"
#include "accounting/bank_exchange_folder.h"
#include "controls/kiv_date_edit.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/param.h"
#include "platform/data/query.h"
#include "platform/data/transaction.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"
#include "views/entry_points.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryFile>

#include <vector>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace accounting {

namespace {

// Bounds the in list that RunPlatExport adds to the query, where each typed number becomes a
// parameter.
constexpr int kPlatMaxNumbers = 100;
constexpr int kPlatNumberLength = 30; // DocumRef.DocNumber
// The order matters: the names are checked as a set, but the values are bound by index, 0 being
// the account and 1 and 2 the two ends of the period.
const QStringList kPlatParams = {QStringLiteral("cdAccountClientSelf"), QStringLiteral("DateStart"),
                                 QStringLiteral("DateStop")};

PlatExportOutcome platRefused(const QString &message)
{
    PlatExportOutcome o;
    o.kind = PlatExportOutcome::Kind::Refused;
    o.message = message;
    return o;
}

// Only numbers and dates take a format from the description; for a column of another type the
// field's options are passed over when formats are set.
bool platFormatApplies(data::FieldType type)
{
    return data::isNumericType(type) || data::isDateTimeType(type);
}

// The export query's current record as the writer reads it: each column the
// layout uses read once, its texts kept until the next record.
class PlatQueryRow final : public PlatExportRow
{
public:
    // The query must already be open, since its fields are looked up here, and it must outlive
    // this object, which keeps pointers to them. The value vectors have a slot for each column,
    // used or not, so the writer's column number indexes them directly.
    PlatQueryRow(data::Query &query, const std::vector<PlatExportColumnUse> &use)
        : m_display(use.size())
        , m_text(use.size())
        , m_number(use.size())
    {
        for (size_t c = 0; c < use.size(); ++c) {
            if (!use[c].display && !use[c].text && !use[c].number)
                continue;
            data::Field *field = query.Fields(static_cast<int>(c));
            // Only a number is read as one; another kind counts as none.
            m_columns.push_back(Column{field, static_cast<int>(c), use[c].display, use[c].text,
                                       use[c].number && data::isNumericType(field->DataType())});
        }
    }

    // Has to be called after each move of the query, because the accessors return what was stored
    // here and do not look at the query. The value is fetched once and then turned into up to
    // three forms.
    void read()
    {
        for (const Column &c : m_columns) {
            const QVariant value = c.field->Value();
            if (c.display)
                m_display[c.index] = c.field->displayTextOf(value);
            if (c.text)
                m_text[c.index] = c.field->stringOf(value);
            if (c.number)
                m_number[c.index] = c.field->floatOf(value);
        }
    }

    // The view points into the stored string and holds only until the next read. The index is not
    // checked, and a column not marked for this form gives an empty text, or 0 from number.
    [[nodiscard]] QStringView display(int column) const override { return m_display[column]; }
    [[nodiscard]] QStringView text(int column) const override { return m_text[column]; }
    [[nodiscard]] double number(int column) const override { return m_number[column]; }

private:
    // One column the layout uses. The index is its position in the query and in the value vectors,
    // not in m_columns, which skips unused columns: with only columns 0 and 4 in use, the second
    // entry has index 4.
    struct Column
    {
        data::Field *field;
        int index;
        bool display;
        bool text;
        bool number;
    };
    std::vector<Column> m_columns;
    std::vector<QString> m_display;
    std::vector<QString> m_text;
    std::vector<double> m_number;
};

} // namespace

std::optional<PlatExportDescription> LoadPlatExportDescription(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Не удалось открыть описание выгрузки %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // The size is checked before readAll, so a large file named by mistake is refused without
    // being loaded into memory.
    if (file.size() > PlatExportDescription::kMaxBytes) {
        error = QStringLiteral("Описание выгрузки %1 больше 1 МБ").arg(path);
        return std::nullopt;
    }
    return PlatExportDescription::parse(file.readAll(), path, error);
}

// Checks the typed numbers before touching the database, then the query, then the layout, and only
// then starts a file. Refusals come back as an outcome, while database errors after the check of
// the statement pass to the caller as exceptions. The target is not touched before the final
// rename.
PlatExportOutcome RunPlatExport(data::Connection &db, const PlatExportDescription &description,
                                const QString &descriptionName, const QString &layout, int account, const QDate &date,
                                const QString &numbers, const QString &folder,
                                const std::function<bool(int rows)> &confirm)
{
    QStringList typed;
    // Blank parts are dropped, so "12, ,15," gives 12 and 15. A text with nothing but commas and
    // spaces gives an empty list, which means no filter by number.
    for (const QString &n : numbers.split(QLatin1Char(','))) {
        if (!n.trimmed().isEmpty())
            typed << n.trimmed();
    }
    if (typed.size() > kPlatMaxNumbers)
        return platRefused(QStringLiteral("Номеров платежек больше %1").arg(kPlatMaxNumbers));
    // A number longer than the column could not match any order, so it is refused by name instead
    // of quietly finding nothing.
    for (const QString &n : typed) {
        if (n.size() > kPlatNumberLength)
            return platRefused(
                QStringLiteral("Номер платежки длиннее %1 символов: «%2»").arg(kPlatNumberLength).arg(n));
    }

    QString sql = description.sql;
    if (!typed.isEmpty()) {
        // The numbers are bound as parameters and not pasted in, so a quote inside one needs no
        // escaping. For 12 and 15 the text added is: and D.DocNumber in (:PlatNumber0,
        // :PlatNumber1). The description's query must therefore end inside its where clause and
        // call the document table D; an order by at its end would break the statement.
        QStringList marks;
        for (int i = 0; i < typed.size(); ++i)
            marks << QStringLiteral(":PlatNumber%1").arg(i);
        sql += QStringLiteral("\n and D.DocNumber in (%1)").arg(marks.join(QStringLiteral(", ")));
    }

    data::Query q(db);
    PlatExportOutcome outcome;
    {
        // SQL from a file: whatever it says, the engine refuses its writes.
        data::Transaction reading(db, data::Isolation::ReadOnly);
        q.setSQL(sql);
        const QString notSelect =
            QStringLiteral("Описание выгрузки %1: запрос должен быть одним select").arg(descriptionName);
        // The check itself can throw. Either result becomes the same refusal, and an exception
        // adds its own text below it so that the author of the description sees the reason.
        try {
            if (!q.IsPlainSelect())
                return platRefused(notSelect);
        } catch (const std::exception &e) {
            return platRefused(notSelect + QStringLiteral("\n") + QString::fromUtf8(e.what()));
        }
        // Collects the parameters the query really has, in upper case so that spelling does not
        // matter, and strikes out the permitted ones. What is left is surplus: a query that also
        // uses :Foo ends with FOO in the set and is refused, as it would have no value.
        QSet<QString> given;
        for (int i = 0; i < q.params().Count(); ++i)
            given.insert(q.params()[i].Name().toUpper());
        for (const QString &name : kPlatParams) {
            if (!given.remove(name.toUpper()))
                return platRefused(
                    QStringLiteral("Описание выгрузки %1: в запросе нет параметра :%2").arg(descriptionName, name));
        }
        // Only the marks added above are struck out. A description that uses :PlatNumber0 itself
        // is refused when no number was typed.
        for (int i = 0; i < typed.size(); ++i)
            given.remove(QStringLiteral("PLATNUMBER%1").arg(i));
        if (!given.isEmpty())
            return platRefused(QStringLiteral("Описание выгрузки %1: в запросе лишний параметр :%2; допустимы только "
                                              ":cdAccountClientSelf, :DateStart и :DateStop")
                                   .arg(descriptionName, *given.constBegin()));
        q.ParamByName(kPlatParams[0]).setAsInteger(account);
        // Both ends of the period get the same day, so a query written for a range returns that
        // one date.
        q.ParamByName(kPlatParams[1]).setValue(date, data::FieldType::Date);
        q.ParamByName(kPlatParams[2]).setValue(date, data::FieldType::Date);
        for (int i = 0; i < typed.size(); ++i)
            q.ParamByName(QStringLiteral("PlatNumber%1").arg(i)).setAsString(typed[i]);
        q.Open();

        // The column names are known only once the query is open, so the layout is checked here,
        // still before any file is created.
        const QStringList names = q.fieldNames();
        const QString layoutError = PlatExportWriter::checkLayout(layout, names);
        if (!layoutError.isEmpty())
            return platRefused(layoutError);
        // Applied before the first row is read, because the display texts are made with these
        // formats. A field without options, or one the query does not return, is skipped; a date
        // or time gets the options as its edit mask too.
        for (const ExportFieldLine &field : description.fields) {
            data::Field *f = field.options.isEmpty() ? nullptr : q.FindField(field.name);
            if (f && platFormatApplies(f->DataType())) {
                f->setDisplayFormat(field.options);
                if (data::isDateTimeType(f->DataType()))
                    f->setEditMask(field.options);
            }
        }
        // Written as the rows come, beside the target, and renamed over it
        // once the user has seen the count: the bank's program never finds
        // half a file, and a failure or a No leaves the old one as it was.
        // The file is made again from the database at will, so the rename
        // does not wait for the disk as a document's own file would.
        const QString path = BankOutputPath(description.outputPath, folder);
        // The temporary name lies in the target's own folder, which keeps both on one file system;
        // a rename from another one would fail. The object deletes its file when destroyed, so
        // each early return below cleans up by itself.
        QTemporaryFile out(path + QStringLiteral(".XXXXXX"));
        bool opened = false;
        QString writeError;
        const auto writeFailed = [&] {
            return platRefused(QStringLiteral("Не удалось записать файл выгрузки %1: %2")
                                   .arg(path, writeError.isEmpty() ? out.errorString() : writeError));
        };
        // The writer's pieces are the buffer: they go to the file as they are.
        PlatExportWriter writer(layout, description, names, [&](QByteArrayView bytes) {
            // The file is created with the first bytes, so an export that produces none leaves
            // nothing on the disk. A short write counts as a failure, just like a file that cannot
            // be opened.
            if (!opened && !out.open())
                return false;
            opened = true;
            return out.write(bytes.data(), bytes.size()) == bytes.size();
        });
        PlatQueryRow row(q, writer.columnUse());
        for (q.First(); !q.Eof(); q.Next()) {
            row.read();
            if (!writer.writeRow(row))
                return writeFailed();
        }
        // The reading ends before the question is asked, so no transaction stays open while the
        // user thinks about the answer.
        q.Close();
        reading.commit();

        outcome.rows = writer.rows();
        // Tested before the writer is finished, so an empty selection is reported as such and the
        // file of an earlier export stays in place.
        if (outcome.rows == 0) {
            outcome.kind = PlatExportOutcome::Kind::NoRows;
            return outcome;
        }
        if (!writer.finish())
            return writeFailed();
        // An empty function means that no question is asked and the export goes on. The file is
        // complete by now; a Yes leaves only the permissions, the flush and the rename to do.
        if (confirm && !confirm(outcome.rows)) {
            outcome.kind = PlatExportOutcome::Kind::Declined;
            return outcome;
        }
        // An existing file keeps its permissions; a new one is readable by
        // the bank's program under another user.
        const QFileInfo old(path);
        out.setPermissions(old.exists() && old.isFile() ? old.permissions()
                                                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                              | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // Checked on its own because close returns nothing: a full disk met while the buffer is
        // written out would otherwise go unnoticed, and a cut file would replace the good one.
        if (!out.flush())
            return writeFailed();
        out.close();
        // The system call replaces an existing target in one step, whereas the rename of QFile
        // refuses when the target exists.
        if (::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
            // Filled so that writeFailed reports why the rename failed; the file object knows
            // nothing of that error.
            writeError = QString::fromLocal8Bit(std::strerror(errno));
            return writeFailed();
        }
        // The file now lives under the target's name, so the object has nothing left to delete
        // under the temporary one. Before this line a failed rename still removes the temporary
        // file.
        out.setAutoRemove(false);
        outcome.path = path;
    }
    outcome.kind = PlatExportOutcome::Kind::Written;
    return outcome;
}

std::unique_ptr<views::TViewForm> TPlatExport::FormClass()
{
    return std::make_unique<TPlatExportForm>();
}

TPlatExportForm::TPlatExportForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("PlatExportForm"));
    setWindowTitle(QStringLiteral("Экспорт платежек в Банк-Клиент"));
    auto *body = new QWidget(this);
    auto *grid = new QGridLayout(body);
    // Makes a read-only row for one text of the account; the texts are written through setAccount
    // alone. Click focus leaves these edits out of the Tab order but still lets the user select
    // and copy from them.
    const auto text = [&](QLineEdit *&edit, const char *name, const QString &caption, int row) {
        edit = new QLineEdit(body);
        edit->setObjectName(QLatin1String(name));
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::ClickFocus);
        grid->addWidget(new QLabel(caption, body), row, 0);
        grid->addWidget(edit, row, 1, 1, 2);
    };
    text(BankE, "BankE", QStringLiteral("Банк"), 0);
    text(ClientE, "ClientE", QStringLiteral("Фирма"), 1);
    text(AccountE, "AccountE", QStringLiteral("Р.счет"), 2);
    FromDE = new controls::TKivDateEdit(body);
    FromDE->setObjectName(QStringLiteral("FromDE"));
    grid->addWidget(new QLabel(QStringLiteral("Платежи за дату"), body), 3, 0);
    grid->addWidget(FromDE, 3, 1);
    PlatNumberE = new QLineEdit(body);
    PlatNumberE->setObjectName(QStringLiteral("PlatNumberE"));
    // The caption shows the form expected, numbers separated by commas, which is how RunPlatExport
    // splits the text.
    grid->addWidget(new QLabel(QStringLiteral("N, N, ..."), body), 4, 0);
    grid->addWidget(PlatNumberE, 4, 1, 1, 2);
    ClientBtn = new QPushButton(QStringLiteral("Счёт ..."), body);
    ClientBtn->setObjectName(QStringLiteral("ClientBtn"));
    ExportBtn = new QPushButton(QStringLiteral("Выгрузить..."), body);
    ExportBtn->setObjectName(QStringLiteral("ExportBtn"));
    grid->addWidget(ClientBtn, 5, 1);
    grid->addWidget(ExportBtn, 5, 2);
    grid->setColumnStretch(2, 1);
    setCentralWidget(body);
    connect(ClientBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { ClientMIClick(); }, this); });
    connect(ExportBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { ExportMIClick(); }, this); });
    resize(560, sizeHint().height());
}

TPlatExportForm::~TPlatExportForm() = default;

void TPlatExportForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    if (shell::StoreVars)
        FromDE->SetDate(detail::toDays(detail::sessionDate(shell::StoreVars->StopDate())));
    int key = 0;
    QString bank;
    QString number;
    // The account chosen last may be another firm's: only the session
    // firm's own opens the window. Its bank and number are read with it: the
    // texts kept at the last firm switch may be an earlier firm's, while the
    // key is the account the export writes.
    const int last = shell::cdAccountClientSelfGlb.isNull() ? 0 : shell::cdAccountClientSelfGlb.toInt();
    if (last > 0 && shell::DrugDataModule) {
        data::Query own(shell::DrugDataModule->MainBase());
        own.setSQL(
            QStringLiteral("select cdAccount, Bank, Account from Account where cdAccount = :A and cdClient = :C"));
        own.ParamByName(QStringLiteral("A")).setAsInteger(last);
        own.ParamByName(QStringLiteral("C")).setAsInteger(detail::sessionFirm());
        own.Open();
        if (!own.IsEmpty()) {
            key = last;
            bank = own.Fields(1)->AsString().trimmed();
            number = own.Fields(2)->AsString().trimmed();
        }
    }
    // Called even when no account qualified: the key is then 0 with a blank bank and number, the
    // firm is still shown, and the export is refused until an account is chosen.
    setAccount(key, shell::ClientSelfGlb, bank, number);
    PlatNumberE->setFocus();
}

// The key and the three texts change together, so the account on the screen is the one that will
// be exported.
void TPlatExportForm::setAccount(int key, const QString &firm, const QString &bank, const QString &number)
{
    m_account = key;
    ClientE->setText(firm);
    BankE->setText(bank);
    AccountE->setText(number);
}

void TPlatExportForm::ClientMIClick()
{
    const QString entry = QStringLiteral("TClientList");
    if (!views::TEntryPoints::instance().HasView(entry)) {
        ui::DialogService::instance().ErrorBox(views::notAvailableText());
        return;
    }
    views::ViewPtr<views::TView> list = views::TEntryPoints::instance().MakeView(entry, {3, 1});
    // A cancelled choice returns here and leaves the earlier account in place.
    if (!list || !list->Execute())
        return;
    // This is a reference into the list's own values, so the list has to stay alive until the last
    // of them is read. A key that does not convert to a number becomes 0, which ExportMIClick
    // treats as no account.
    shell::TVariantMap &chosen = list->Values();
    setAccount(chosen.GetValue(QStringLiteral("cdAccount")).toQVariant().toInt(),
               chosen.GetValue(QStringLiteral("ClientGR1")).toQVariant().toString(),
               chosen.GetValue(QStringLiteral("Bank")).toQVariant().toString(),
               chosen.GetValue(QStringLiteral("Account")).toQVariant().toString());
}

void TPlatExportForm::ExportMIClick()
{
    ui::DialogService &dialogs = ui::DialogService::instance();
    // Reset first, so that a run stopped by an exception or by a missing account does not leave
    // the result of the one before.
    m_last = PlatExportOutcome();
    if (m_account == 0) {
        dialogs.ErrorBox(QStringLiteral("Не выбран счет по которому делаем выгрузку платежек."));
        return;
    }
    const QString key = QString::number(m_account);
    // Looks from the particular to the general: for account 12 the key 12 in BANK, then PathExport
    // in General, then the built-in file name. A value of blanks counts as missing. The layout
    // below is found the same way, with PlatExportBank12 as its first key.
    QString file = shell::DBIni ? shell::DBIni->ReadString(QStringLiteral("BANK"), key, QString()) : QString();
    if (file.trimmed().isEmpty())
        file = shell::DBIni ? shell::DBIni->ReadString(QStringLiteral("General"), QStringLiteral("PathExport"),
                                                       QStringLiteral("zobran.exp"))
                            : QStringLiteral("zobran.exp");
    QString layout = shell::DBIni ? shell::DBIni->ReadString(QStringLiteral("BANK"),
                                                             QStringLiteral("PlatExportBank") + key, QString())
                                  : QString();
    if (layout.trimmed().isEmpty())
        layout = shell::DBIni ? shell::DBIni->ReadString(QStringLiteral("General"), QStringLiteral("PlatExportBank"),
                                                         QStringLiteral("Сбербанк"))
                              : QStringLiteral("Сбербанк");
    const QString path = BankDescriptionPath(file.trimmed());
    QString error;
    const std::optional<PlatExportDescription> description = LoadPlatExportDescription(path, error);
    if (!description) {
        m_last = platRefused(error);
        dialogs.ErrorBox(error);
        return;
    }
    QString folder = BankExchangeFolder(&error);
    // The exchange folder is needed only for a relative output path. When the description gives an
    // absolute one, a missing folder is no reason to stop, and its error text is dropped.
    if (folder.isEmpty() && !QFileInfo(description->outputPath).isAbsolute()) {
        m_last = platRefused(error);
        dialogs.ErrorBox(error);
        return;
    }
    const QDate date = detail::fromDays(FromDE->GetDate()).toDate();
    m_last =
        RunPlatExport(shell::DrugDataModule->MainBase(), *description, path, layout, m_account, date,
                      PlatNumberE->text(), folder, [&](int rows) {
                          return dialogs.Confirm(QStringLiteral("Выбрано %1 платежек. Делаем выгрузку ?").arg(rows))
                                 == ui::Button::Yes;
                      });
    // A declined export gets no message, since the user has just said No.
    if (m_last.kind == PlatExportOutcome::Kind::Written)
        dialogs.InfoBox(QStringLiteral("Выгружено платежек: %1. Файл: %2")
                            .arg(m_last.rows)
                            .arg(QDir::toNativeSeparators(m_last.path)));
    else if (m_last.kind == PlatExportOutcome::Kind::NoRows)
        dialogs.InfoBox(QStringLiteral("Платежки не найдены."));
    else if (m_last.kind == PlatExportOutcome::Kind::Refused)
        dialogs.ErrorBox(m_last.message);
}

void TPlatExportForm::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // Only the bare keys count: F2 exports and F6 chooses the account, through the same methods as
    // the buttons. With a modifier held they go to the base class like any other key.
    if (Shift == Qt::NoModifier && (Key == Qt::Key_F2 || Key == Qt::Key_F6)) {
        const bool exporting = Key == Qt::Key_F2;
        // Cleared before the action runs, so the key counts as used however the action ends.
        Key = 0;
        ui::guarded([&] { exporting ? ExportMIClick() : ClientMIClick(); }, this);
        return;
    }
    TViewForm::KeyDown(Key, Shift);
}

void RegisterPlatExport()
{
    views::TEntryPoints::instance().RegisterView(QStringLiteral("TPlatExport"),
                                                 [](const QVariantList &args) -> views::ViewPtr<views::TView> {
                                                     // Taking the argument with value gives an empty
                                                     // string when the view is opened without arguments,
                                                     // where direct indexing would go past the end of the
                                                     // list.
                                                     return views::TView::make<TPlatExport>(args.value(0).toString());
                                                 });
}

} // namespace accounting
