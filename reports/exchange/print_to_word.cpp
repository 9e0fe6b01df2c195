/*
 * Fills a word-processor template from the components of a window and leaves the result as a new
 * file that the desktop opens. PrintToWord drives the run: it loads the template, posts pending
 * edits, lets TDocTemplate pull its texts through TFormTemplateData, saves the package under a
 * fresh name and hands the path to the opener. TFormTemplateData looks names up among the window's
 * children and opens closed queries on demand, so Finish has to follow the fill to close them
 * again. The folder, the opener and the last path are process-wide state. Failures reach the
 * caller as rtl::Error.
 */
#include "reports/exchange/print_to_word.h"

#include "controls/aggregates.h"
#include "controls/grid_export.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/money_label.h"
#include "platform/data/field.h"
#include "platform/rtl/date_time_format.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/number_format.h"
#include "platform/system/zip_package.h"
#include "shell/services/store_vars.h"
#include "shell/services/wait_window.h"
#include "views/entry_points.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTextEdit>
#include <QUrl>
#include <QWidget>
#include <cmath>

namespace reports {

namespace {

// One space, printed in place of an empty text, a null field or a field of an empty query.
const QString blank = QStringLiteral(" ");

// An empty string means that no folder was set; wordDocumentsFolder then falls back to the cache
// location.
QString &folderSetting()
{
    static QString folder;
    return folder;
}

std::function<bool(const QString &)> &opener()
{
    static std::function<bool(const QString &)> open = [](const QString &path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return open;
}

QString &lastDocument()
{
    static QString path;
    return path;
}

// Walks a query from its first record, the grids not repainted meanwhile
// and the user's record current again afterwards, also when Visit throws.
template <class F>
void walkRecords(controls::TKivQuery &q, F &&Visit)
{
    q.DisableControls();
    const data::Bookmark current = q.GetBookmark();
    // The guard puts the record back before the controls are enabled, so the grids wake up on the
    // user's record. Visit may have closed the query or made the bookmark stale, hence both tests
    // before the jump.
    const auto restore = qScopeGuard([&] {
        if (q.Active() && q.BookmarkValid(current))
            q.GotoBookmark(current);
        q.EnableControls();
    });
    q.First();
    while (!q.Eof()) {
        Visit();
        q.Next();
    }
}

// Money as the cards show their totals: two decimals, thousands grouped.
const QString moneyFormat = QStringLiteral(",0.00");

// The pattern the window shows a field of the query in: the field's own, else
// that of a grid column of the window over the query; empty when neither has
// one.
QString shownFormat(const QWidget *Form, const controls::TKivQuery &Query, const data::Field &Field)
{
    if (!Field.DisplayFormat().trimmed().isEmpty())
        return Field.DisplayFormat();
    if (!Form)
        return {};
    // The first grid over the query with a matching simple column decides. Field names are
    // compared without regard to case, and columns with a blank pattern are passed over.
    for (const controls::TKivDBGrid *grid : Form->findChildren<controls::TKivDBGrid *>()) {
        if (grid->query() != &Query && grid->dataSet() != &Query)
            continue;
        for (const controls::TKivColumnDesc &column : grid->Columns())
            if (column.Kind == controls::ColumnKind::Simple && !column.DisplayFormat.trimmed().isEmpty()
                && column.FieldName.compare(Field.FieldName(), Qt::CaseInsensitive) == 0)
                return column.DisplayFormat.trimmed();
    }
    return {};
}

// A value as the window shows it: numbers and dates in the window's pattern,
// money without one in two decimals, dates without one as the date edits
// show them; other fields as their text.
QString shownText(const QWidget *Form, const controls::TKivQuery &Query, const data::Field &Field)
{
    const data::FieldType type = Field.DataType();
    if (!data::isNumericType(type) && !data::isDateTimeType(type))
        return Field.AsString();
    const QString format = shownFormat(Form, Query, Field);
    if (data::isDateTimeType(type)) {
        if (!format.isEmpty())
            return rtl::formatDateTime(format, Field.AsFloat());
        // The whole part of the value is the day and the fraction the time, so a date without a
        // pattern drops its time: 45000.75 prints as day 45000. A pure time field has no day worth
        // showing and keeps its own text.
        return type == data::FieldType::Time ? Field.AsString() : rtl::dateToStr(std::floor(Field.AsFloat()));
    }
    if (!format.isEmpty())
        return rtl::formatFloat(format, Field.AsFloat());
    // Only Float counts as money here; integers without a pattern print as plain digits, with no
    // decimals added.
    return type == data::FieldType::Float ? rtl::formatFloat(moneyFormat, Field.AsFloat()) : Field.AsString();
}

} // namespace

TFormTemplateData::TFormTemplateData(QWidget *Form)
    : m_form(Form)
{}

TFormTemplateData::~TFormTemplateData()
{
    Finish();
}

// Also run by the destructor, so queries opened for a fill that threw are closed too. The set
// holds bare pointers, so each is first looked up among the window's present children and is
// dereferenced only when found there. Clearing the set makes a second call do nothing.
void TFormTemplateData::Finish()
{
    for (controls::TKivQuery *q : m_opened)
        if (m_form && m_form->findChildren<controls::TKivQuery *>().contains(q))
            q->Close();
    m_opened.clear();
}

// Returns null both for a missing component and for one that is no query; Found tells the two
// apart, being null only in the first case.
controls::TKivQuery *TFormTemplateData::Query(const QString &Name, QObject **Found)
{
    QObject *component = m_form ? m_form->findChild<QObject *>(Name) : nullptr;
    *Found = component;
    return qobject_cast<controls::TKivQuery *>(component);
}

// Only queries that were closed are remembered, so Finish leaves alone those the window itself had
// open.
void TFormTemplateData::EnsureOpen(controls::TKivQuery &Query)
{
    if (Query.Active())
        return;
    Query.Open();
    m_opened.insert(&Query);
}

// Splits at the first dot: "qItems.$Sum" looks up the component "qItems" and passes "$Sum" to
// FieldValue. Memos and labels ignore what follows the dot, yet the dot must be there, or the text
// becomes "FieldMissed".
QString TFormTemplateData::Value(const QString &Placeholder)
{
    const int dot = int(Placeholder.indexOf(QLatin1Char('.')));
    if (dot < 0)
        return QStringLiteral("FieldMissed");
    const QString name = Placeholder.left(dot);
    QObject *component = nullptr;
    // An empty name skips the lookup, because findChild could take it as matching any child;
    // ".Sum" therefore prints "Undefined()".
    controls::TKivQuery *query = name.isEmpty() ? nullptr : Query(name, &component);
    if (!component)
        return QStringLiteral("Undefined(%1)").arg(name);
    if (!query) {
        if (auto *memo = qobject_cast<QPlainTextEdit *>(component)) {
            const QString text = memo->toPlainText();
            return text.isEmpty() ? blank : text;
        }
        if (auto *memo = qobject_cast<QTextEdit *>(component)) {
            const QString text = memo->toPlainText();
            return text.isEmpty() ? blank : text;
        }
        if (auto *label = qobject_cast<QLabel *>(component))
            return label->text().isEmpty() ? blank : label->text();
        return QStringLiteral("NotAQueryOrLabel(%1)").arg(name);
    }
    EnsureOpen(*query);
    // Tested before the field part is read, so on an empty set the totals and the record count
    // print as a blank as well.
    if (query->IsEmpty())
        return blank;
    return FieldValue(*query, Placeholder.mid(dot + 1));
}

// The first character selects the form: "&" a property of the set, "@" an amount in words, "$" a
// column total, anything else the field itself in the current record. An unknown field gives a
// marker text for "$" and for plain fields, but a blank for "@".
QString TFormTemplateData::FieldValue(controls::TKivQuery &Query, const QString &FieldPart)
{
    const QChar kind = FieldPart.isEmpty() ? QChar() : FieldPart.at(0);
    const QString rest = FieldPart.mid(1);
    if (kind == QLatin1Char('&'))
        return rest.toUpper() == QLatin1String("RECORDCOUNT") ? QString::number(Query.RecordCount()) : blank;
    if (kind == QLatin1Char('@')) {
        const data::Field *f = Query.FindField(rest);
        if (!f)
            return blank;
        try {
            const double amount = f->AsFloat();
            // The label is never shown; it serves only to turn the number into words.
            controls::TMoneyLabel label;
            controls::SetMoneyLabelUnits(label, QStringLiteral("РУБЛИ"));
            label.SetMoneyNum(rtl::floatToStr(amount));
            return label.text().isEmpty() ? blank : label.text();
        } catch (const std::exception &) {
            return blank; // a value that is no number prints as a blank
        }
    }
    if (kind == QLatin1Char('$')) {
        const data::Field *f = Query.FindField(rest);
        if (!f)
            return QStringLiteral("UndefinedField(%1)").arg(rest);
        // A total the query already defines is recalculated and used. Otherwise the column is
        // summed over all records, and walkRecords returns to the current one, which matters when
        // the placeholder sits in a row that ForEachRecord is repeating. Nulls and values that are
        // not numeric add nothing, so a text column totals 0.
        const int index = Query.Aggregates().IndexOf(f->FieldName());
        double total = 0;
        if (index >= 0) {
            Query.CalcAggregates();
            total = Query.GetAggregateValue(index);
        } else {
            // A column the query does not total is summed here.
            walkRecords(Query, [&] {
                if (!f->IsNull() && data::isNumericType(f->DataType()))
                    total += f->AsFloat();
            });
        }
        const bool formatted = (f->DataType() == data::FieldType::Float || f->DataType() == data::FieldType::Integer
                                || f->DataType() == data::FieldType::SmallInt)
                               && !f->DisplayFormat().isEmpty();
        if (formatted)
            return rtl::formatFloat(f->DisplayFormat(), total);
        // A money column's total reads as the card's totals do.
        return f->DataType() == data::FieldType::Float ? rtl::formatFloat(moneyFormat, total) : rtl::floatToStr(total);
    }
    const data::Field *f = Query.FindField(FieldPart);
    if (!f)
        return QStringLiteral("UndefinedField(%1)").arg(FieldPart);
    if (f->IsNull())
        return blank;
    const QString text = shownText(m_form, Query, *f);
    return text.isEmpty() ? blank : text;
}

// For an empty set Fill still runs once; Value then answers each field of that set with a blank,
// so the table keeps one empty row.
bool TFormTemplateData::ForEachRecord(const QString &Name, const std::function<void()> &Fill)
{
    QObject *component = nullptr;
    controls::TKivQuery *query = Query(Name, &component);
    if (!query)
        return false;
    EnsureOpen(*query);
    if (query->IsEmpty()) {
        Fill();
        return true;
    }
    walkRecords(*query, Fill);
    return true;
}

QString WordTemplateFile(const QString &Hint)
{
    // The hint becomes part of a path, so separators, a zero character and the two dot names are
    // refused to keep the lookup inside ExtDocsPath.
    if (Hint.isEmpty() || Hint.contains(QLatin1Char('/')) || Hint.contains(QLatin1Char('\\')) || Hint.contains(QChar(0))
        || Hint == QLatin1String("..") || Hint == QLatin1String("."))
        return {};
    for (const char *suffix : {".odt", ".docx"}) {
        const QString path = shell::ExtDocsPath + QLatin1Char('/') + Hint + QLatin1String(suffix);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

// A Form that is null or no widget arrives in PrintToWord as null; the document is still made,
// with "Undefined(...)" for the named components.
void PrintHintToWord(QObject *Form, const QString &Hint)
{
    const QString file = WordTemplateFile(Hint);
    if (file.isEmpty())
        throw rtl::Error(QStringLiteral("Шаблон не установлен: %1/%2.odt").arg(shell::ExtDocsPath, Hint));
    PrintToWord(qobject_cast<QWidget *>(Form), file);
}

void RegisterPrintToWord()
{
    views::TEntryPoints::instance().RegisterCall(
        QStringLiteral("TMenuGenerator.PrintToWord"), [](const QVariantList &args) {
            // value() yields an invalid variant for a missing argument, so a call without a hint
            // ends in the "not installed" error.
            PrintHintToWord(args.value(0).value<QObject *>(), args.value(1).toString());
            return QVariant();
        });
}

QString wordDocumentsFolder()
{
    if (!folderSetting().isEmpty())
        return folderSetting();
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/documents");
}

void setWordDocumentsFolder(const QString &Folder)
{
    folderSetting() = Folder;
}

void setWordDocumentOpener(std::function<bool(const QString &)> Opener)
{
    opener() = Opener ? std::move(Opener)
                      : [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

QString lastWordDocument()
{
    return lastDocument();
}

void PrintToWord(QWidget *Form, const QString &TemplateFile)
{
    const QFileInfo info(TemplateFile);
    QFile source(TemplateFile);
    if (!info.isFile() || !source.open(QIODevice::ReadOnly))
        throw rtl::Error(QStringLiteral("Шаблон не установлен: %1").arg(TemplateFile));
    // The template only ever read, and not larger than its package may unpack.
    if (source.size() > sys::ZipPackage::MaxUnpackedSize)
        throw rtl::Error(QStringLiteral("Шаблон «%1» повреждён: больше 64 МиБ").arg(info.fileName()));
    const QByteArray bytes = source.readAll();
    source.close();
    // Loading comes before the edits are posted and the wait window appears, so a refused template
    // leaves the window as it was.
    TDocTemplate document;
    QString error;
    if (!document.Load(bytes, TemplateFile, &error))
        throw rtl::Error(error);

    // What is being typed prints too.
    if (Form)
        for (controls::TKivQuery *q : Form->findChildren<controls::TKivQuery *>())
            if (q->Active())
                q->CheckBrowseMode();

    shell::ShowWait(QStringLiteral("Печать в текстовый редактор"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] {
        QApplication::restoreOverrideCursor();
        shell::HideWait();
    });
    // Declared after the guard and so destroyed before it: if the fill throws, the queries are
    // closed while the wait window is still up.
    TFormTemplateData data(Form);
    document.Fill(data);
    data.Finish();
    const QByteArray filled = document.Save(&error);
    if (filled.isEmpty())
        throw rtl::Error(QStringLiteral("Документ по шаблону «%1» не записан: %2").arg(info.fileName(), error));

    // The copy holds the firm's and the client's requisites: the folder and
    // the file are the user's alone, and no earlier copy is ever replaced.
    const QString folder = wordDocumentsFolder();
    if (!QDir().mkpath(folder))
        throw rtl::Error(QStringLiteral("Не удалось создать папку %1").arg(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString stem = folder + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('-')
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QString suffix = QLatin1Char('.') + info.suffix();
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    QString path;
    // NewOnly makes the open fail when the file exists, so testing and claiming a name are one
    // step even with two prints in the same second. The first try has no number, then come "-1",
    // "-2" and so on up to "-999".
    for (int n = 0; path.isEmpty() && n < 1000; ++n) {
        const QString candidate = stem + (n ? QStringLiteral("-%1").arg(n) : QString()) + suffix;
        QFile claim(candidate);
        if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            path = candidate;
    }
    if (path.isEmpty())
        throw rtl::Error(QStringLiteral("Не удалось создать файл в папке %1").arg(folder));
    // QSaveFile writes to a temporary file and moves it over the empty claimed one on commit, so
    // the permissions are set again afterwards.
    QSaveFile out(path);
    const bool written = out.open(QIODevice::WriteOnly) && out.write(filled) == filled.size() && out.commit();
    QFile::setPermissions(path, ownerOnly);
    if (!written) {
        // Takes away the claimed file, which would otherwise remain as an empty document.
        QFile::remove(path);
        throw rtl::Error(QStringLiteral("Не удалось записать файл %1").arg(path));
    }
    // Recorded before opening: when no program takes the file, it stays on disk and
    // lastWordDocument still names it.
    lastDocument() = path;
    if (!opener()(path))
        throw rtl::Error(
            QStringLiteral("Не удалось открыть документ %1: нет программы для файлов %2").arg(path, suffix));
}

} // namespace reports
