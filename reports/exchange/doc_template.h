#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace reports {

// What the placeholders of a word-processor template read: the text of one
// placeholder, and the walk of a data set for a repeated table row.
class TTemplateData
{
public:
    virtual ~TTemplateData() = default;
    // The text "(_" + Placeholder + ")" becomes; "\n" in it is a line break.
    [[nodiscard]] virtual QString Value(const QString &Placeholder) = 0;
    // Calls Fill once per record of the named data set, the set positioned
    // on it, and once for an empty set; false, Fill not called, when Name is
    // no data set the template can walk.
    virtual bool ForEachRecord(const QString &Name, const std::function<void()> &Fill) = 0;
};

// A word-processor template (.odt: content.xml and, for the headers and
// footers, styles.xml; .docx: the main document part and its header and
// footer parts, found through the package's relationships) filled by our own
// code instead of the word processor's automation. Placeholders "(_…)" are
// found in a paragraph's text across its runs and filled in one pass from
// start to end, so inserted text is never searched again; a row of a table
// holding "(_#Name.…)" is repeated per record of Name. The template's bytes
// are only read; the result is a new package.
class TDocTemplate
{
public:
    enum class Format { Odt, Docx };

    TDocTemplate();
    ~TDocTemplate();
    TDocTemplate(const TDocTemplate &) = delete;
    TDocTemplate &operator=(const TDocTemplate &) = delete;

    // Reads a template; false with the user's text in error: the .doc
    // refusal, or «Шаблон «<file>» повреждён: <причина>» for a broken
    // package, a missing or unparsable part, a document type declaration,
    // too many entries or too many bytes.
    bool Load(const QByteArray &Bytes, const QString &FileName, QString *Error);
    [[nodiscard]] Format format() const;

    // Fills every part the template has loaded.
    void Fill(TTemplateData &Data);

    // The XML parts that are filled, in package order, and their bytes now.
    [[nodiscard]] QStringList Parts() const;
    [[nodiscard]] QByteArray Part(const QString &Name) const;

    // The filled package; empty with the reason in error when it cannot be
    // written.
    [[nodiscard]] QByteArray Save(QString *Error) const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

// «Шаблон «SimpleNaklIn.doc» в формате .doc эта версия не читает: сохраните
// его как .odt или .docx».
[[nodiscard]] QString oldWordTemplateText(const QString &FileName);

} // namespace reports
