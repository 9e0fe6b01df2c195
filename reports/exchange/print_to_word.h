#pragma once

#include "reports/exchange/doc_template.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <set>

class QWidget;

namespace controls {
class TKivQuery;
}

namespace reports {

// The placeholders of a template answered by a window's components, found
// by objectName among its children: a TKivQuery gives its fields, totals,
// record count and amounts in words, a memo its lines, a label its caption;
// anything else, or nothing of that name, gives the marker texts. A closed
// query is opened for the fill and closed again by Finish.
class TFormTemplateData : public TTemplateData
{
public:
    explicit TFormTemplateData(QWidget *Form);
    ~TFormTemplateData() override;

    QString Value(const QString &Placeholder) override;
    bool ForEachRecord(const QString &Name, const std::function<void()> &Fill) override;
    // Closes the queries the fill opened.
    void Finish();

private:
    controls::TKivQuery *Query(const QString &Name, QObject **Found);
    void EnsureOpen(controls::TKivQuery &Query);
    QString FieldValue(controls::TKivQuery &Query, const QString &FieldPart);

    QPointer<QWidget> m_form;
    std::set<controls::TKivQuery *> m_opened;
};

// Fills the template with the window's data into a new file of the user's
// documents folder and opens it with the desktop's program. The window's
// pending edits are posted first; the wait window and the busy cursor frame
// the fill. throws rtl::Error with the user's text: a missing template, a
// refused one (TDocTemplate::Load), a file that cannot be written or opened.
void PrintToWord(QWidget *Form, const QString &TemplateFile);

// The word-processor template a print item's hint names in ExtDocsPath:
// <hint>.odt, else <hint>.docx; empty when neither is there or the hint is
// no plain file name.
[[nodiscard]] QString WordTemplateFile(const QString &Hint);
// The call "TMenuGenerator.PrintToWord" (form, hint) of the cards' "В
// текстовый редактор". throws rtl::Error "Шаблон не установлен:
// <folder>/<hint>.odt" when ExtDocs holds neither; what PrintToWord throws
void PrintHintToWord(QObject *Form, const QString &Hint);
// Registers that call in views::TEntryPoints.
void RegisterPrintToWord();

// Where the filled copies go: the user's cache folder + "documents"
// (owner-only) unless a test set another.
[[nodiscard]] QString wordDocumentsFolder();
void setWordDocumentsFolder(const QString &Folder);
// What opens a filled copy; by default the desktop's program for it. Tests
// replace it; nullptr restores the default.
void setWordDocumentOpener(std::function<bool(const QString &Path)> Opener);
// The file the last PrintToWord wrote.
[[nodiscard]] QString lastWordDocument();

} // namespace reports
