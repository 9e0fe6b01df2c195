/*
 * Edits one auto-number row in a modal dialog: document type, number and letter. EditAutoNumber is
 * the way in: it loads the caller's values with setValues, runs the dialog and copies the results
 * back after OK. The number is kept twice, as text in the box and as the last valid integer in
 * m_number, and NumberExit carries the text over to the integer. An installed editor function
 * takes the place of the whole dialog.
 */
#include "masterdata/auto_num_edit_form.h"

#include "platform/ui/guarded.h"
#include "shell/containers/variant_map.h"
#include "views/sign_docum.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace masterdata {

namespace {

// The static is built on first use and returned by reference, so setAutoNumberEditor replaces the
// very object that EditAutoNumber tests.
AutoNumberEditor &editorHook()
{
    static AutoNumberEditor hook;
    return hook;
}

} // namespace

TAutoNumEditForm::TAutoNumEditForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AutoNumEditForm"));
    setWindowTitle(QStringLiteral("Редактирование"));
    auto *grid = new QGridLayout(this);
    TypeE = new QLineEdit(this);
    TypeE->setObjectName(QStringLiteral("TypeE"));
    TypeE->setReadOnly(true);
    TypeBtn = new QPushButton(QStringLiteral("..."), this);
    TypeBtn->setObjectName(QStringLiteral("TypeBtn"));
    TypeBtn->setFixedWidth(30);
    NumberE = new QLineEdit(this);
    NumberE->setObjectName(QStringLiteral("NumberE"));
    LitE = new QLineEdit(this);
    LitE->setObjectName(QStringLiteral("LitE"));
    // The limit also applies to setText, so a longer letter loaded by setValues is cut to ten
    // characters.
    LitE->setMaxLength(10);
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(TypeE, 1);
    typeRow->addWidget(TypeBtn);
    grid->addWidget(new QLabel(QStringLiteral("Тип документа"), this), 0, 0);
    grid->addLayout(typeRow, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Автономер"), this), 1, 0);
    grid->addWidget(NumberE, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Литера"), this), 2, 0);
    grid->addWidget(LitE, 2, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK is wired by its own click rather than by the box's accepted signal, so the dialog stays
    // open when OkClick refuses.
    OkBtn = buttons->button(QDialogButtonBox::Ok);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    grid->addWidget(buttons, 3, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(OkBtn, &QPushButton::clicked, this, [this] {
        ui::guarded(
            [this] {
                if (OkClick())
                    accept();
            },
            this);
    });
    connect(TypeBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { TypeBtnClick(); }, this); });
    connect(NumberE, &QLineEdit::editingFinished, this, [this] { NumberExit(); });
    // Leaving the letter box checks the number as well: with "12a" in the number box the focus
    // jumps back there.
    connect(LitE, &QLineEdit::editingFinished, this, [this] { NumberExit(); });
}

void TAutoNumEditForm::setValues(int cdSignDocum, int Number, const QString &TypeName, bool ChooseType,
                                 const QString &Lit)
{
    setType(cdSignDocum, TypeName);
    m_number = Number;
    NumberE->setText(QString::number(Number));
    LitE->setText(Lit);
    TypeBtn->setEnabled(ChooseType);
}

// Key and name change together here, so the read-only box cannot show one type while cdSignDocum
// returns another.
void TAutoNumEditForm::setType(int cdSignDocum, const QString &TypeName)
{
    m_type = cdSignDocum;
    TypeE->setText(TypeName);
}

QString TAutoNumEditForm::Lit() const
{
    return LitE->text();
}

// Spaces around the number are ignored: " 12 " gives 12. Blank text, "12a" or a value beyond int
// fails, and m_number then keeps the last good number.
bool TAutoNumEditForm::NumberExit()
{
    bool ok = false;
    const int value = NumberE->text().trimmed().toInt(&ok);
    if (!ok) {
        NumberE->setFocus();
        return false;
    }
    m_number = value;
    return true;
}

bool TAutoNumEditForm::OkClick()
{
    // The type is judged by its shown name, not by its key. A blank name stops here, before
    // NumberExit could move the focus.
    if (TypeE->text().trimmed().isEmpty())
        return false;
    return NumberExit();
}

void TAutoNumEditForm::TypeBtnClick()
{
    views::ViewPtr<views::TSignDocum> list = views::TView::make<views::TSignDocum>(QStringLiteral("ID=0"));
    if (!list->Execute())
        return;
    rtl::Variant key;
    rtl::Variant name;
    list->Values().Find(QStringLiteral("cdSignDocum"), key);
    list->Values().Find(QStringLiteral("SignDocum"), name);
    setType(key.toInt(), name.toString());
}

// The three references are written after OK and stay untouched on Cancel. TypeName is input only,
// so after a change of type the caller gets the new key and has to look up the name itself.
bool EditAutoNumber(int &cdSignDocum, int &Number, const QString &TypeName, bool ChooseType, QString &Lit)
{
    if (editorHook())
        return editorHook()(cdSignDocum, Number, TypeName, ChooseType, Lit);
    TAutoNumEditForm dialog;
    dialog.setValues(cdSignDocum, Number, TypeName, ChooseType, Lit);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    cdSignDocum = dialog.cdSignDocum();
    Number = dialog.Number();
    Lit = dialog.Lit();
    return true;
}

void setAutoNumberEditor(AutoNumberEditor editor)
{
    editorHook() = std::move(editor);
}

} // namespace masterdata
