/*
 * Lets a user edit the row-colouring rules of a grid: a panel of input widgets shows one rule at a
 * time, and an editor class carries values between that panel and the live rule collection. The
 * panel holds no rule data and forwards user actions to the editor through its Editor pointer,
 * which BindPanel sets. ShowItem moves a rule into the widgets and StoreItem moves the widgets
 * back, while the font and colour pickers write straight to the rule. A loading flag shared by
 * these paths keeps a half-filled panel from being stored.
 */
#include "controls/kiv_draw_conditions_editor.h"

#include "controls/kiv_db_grid.h"
#include "controls/kiv_draw_conditions.h"
#include "platform/ui/guarded.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace controls {

namespace {

// Builds a read-only field with a "..." button and hands back all three parts: the field as the
// result, the button and the row through the references. The name prefixes the object names, so
// "Font" gives "FontEdit" and "FontBtn". The new row has no parent until the caller adds it to a
// layout.
QLineEdit *fieldWithButton(QWidget *parent, QToolButton *&button, const char *name, QHBoxLayout *&row)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name) + QStringLiteral("Edit"));
    edit->setReadOnly(true);
    button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name) + QStringLiteral("Btn"));
    button->setText(QStringLiteral("..."));
    row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(button);
    return edit;
}

} // namespace

TKivDrawConditionsEditForm::TKivDrawConditionsEditForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TKivDrawConditionsEditForm"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Условие. Ошибочные условия игнорируются."), this));
    ConditionMemo = new QPlainTextEdit(this);
    ConditionMemo->setObjectName(QStringLiteral("ConditionMemo"));
    ConditionMemo->setTabChangesFocus(true);
    ConditionMemo->setMinimumHeight(80);
    // QPlainTextEdit has no editingFinished signal, so the filter watches for the loss of focus
    // instead.
    ConditionMemo->installEventFilter(this);
    layout->addWidget(ConditionMemo);
    ErrorLabel = new QLabel(this);
    ErrorLabel->setObjectName(QStringLiteral("ErrorLabel"));
    ErrorLabel->setWordWrap(true);
    QPalette red = ErrorLabel->palette();
    red.setColor(QPalette::WindowText, Qt::darkRed);
    ErrorLabel->setPalette(red);
    layout->addWidget(ErrorLabel);

    QHBoxLayout *row = nullptr;
    layout->addWidget(new QLabel(QStringLiteral("Шрифт"), this));
    FontEdit = fieldWithButton(this, FontBtn, "Font", row);
    layout->addLayout(row);
    DefaultFontCheck = new QCheckBox(QStringLiteral("Использовать шрифт по умолчанию"), this);
    DefaultFontCheck->setObjectName(QStringLiteral("DefaultFontCheck"));
    layout->addWidget(DefaultFontCheck);
    layout->addWidget(new QLabel(QStringLiteral("Цвет"), this));
    // The row variable can be reused because the first row already belongs to the panel's layout;
    // the call overwrites the pointer with a new row.
    ColorEdit = fieldWithButton(this, ColorBtn, "Color", row);
    layout->addLayout(row);
    DefaultColorCheck = new QCheckBox(QStringLiteral("Использовать цвет фона по умолчанию"), this);
    DefaultColorCheck->setObjectName(QStringLiteral("DefaultColorCheck"));
    layout->addWidget(DefaultColorCheck);
    layout->addWidget(new QLabel(QStringLiteral("Пояснение"), this));
    CommentEdit = new QLineEdit(this);
    CommentEdit->setObjectName(QStringLiteral("CommentEdit"));
    layout->addWidget(CommentEdit);
    layout->addWidget(new QLabel(QStringLiteral("Пример"), this));
    SampleEdit = new QLineEdit(QStringLiteral("Пример"), this);
    SampleEdit->setObjectName(QStringLiteral("SampleEdit"));
    SampleEdit->setReadOnly(true);
    layout->addWidget(SampleEdit);
    layout->addStretch(1);

    // Editor is tested when the signal arrives, not when it is connected, since it is still null
    // during construction.
    const auto changed = [this] {
        if (Editor)
            ui::guarded([this] { Editor->PanelChanged(); }, this);
    };
    // The clicked signal comes only from user action. The toggled signal would also fire for the
    // setChecked calls in ShowItem.
    connect(DefaultFontCheck, &QCheckBox::clicked, this, changed);
    connect(DefaultColorCheck, &QCheckBox::clicked, this, changed);
    connect(CommentEdit, &QLineEdit::editingFinished, this, changed);
    connect(FontBtn, &QToolButton::clicked, this, [this] {
        if (Editor)
            ui::guarded([this] { Editor->ChooseFont(); }, this);
    });
    connect(ColorBtn, &QToolButton::clicked, this, [this] {
        if (Editor)
            ui::guarded([this] { Editor->ChooseColor(); }, this);
    });
}

// The event is only observed: it goes on to the base class, so the memo still does its own focus
// handling.
bool TKivDrawConditionsEditForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ConditionMemo && event->type() == QEvent::FocusOut && Editor)
        ui::guarded([this] { Editor->PanelChanged(); }, this);
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

TKivDrawConditionsEditor::TKivDrawConditionsEditor(TKivDrawConditions &conditions)
    : TKivCollectionEditor([](QWidget *parent) { return new TKivDrawConditionsEditForm(parent); })
    , m_conditions(conditions)
{}

// Gives null when the panel is absent or of another type, so callers test the result.
TKivDrawConditionsEditForm *TKivDrawConditionsEditor::form() const
{
    return qobject_cast<TKivDrawConditionsEditForm *>(Panel());
}

void TKivDrawConditionsEditor::GetCaption(QString &text)
{
    text = QStringLiteral("Раскраска строк");
}

int TKivDrawConditionsEditor::GetCount()
{
    return m_conditions.Count();
}

void TKivDrawConditionsEditor::GetItemName(int index, QString &name)
{
    name = m_conditions.GetItem(index).Condition();
}

void TKivDrawConditionsEditor::ShowItem(int index)
{
    TKivDrawConditionsEditForm *f = form();
    if (!f || index < 0 || index >= m_conditions.Count())
        return;
    TKivDrawCondition &rule = m_conditions.GetItem(index);
    // While the flag is set, StoreItem and PanelChanged return at once. The local guard clears it
    // on every way out, including an exception; a flag left set would block all later storing.
    m_loading = true;
    struct Loaded
    {
        bool &flag;
        ~Loaded() { flag = false; }
    } loaded{m_loading};
    f->ConditionMemo->setPlainText(rule.Condition());
    // Compiles the condition if that has not been done yet; a blank or sound condition empties the
    // label.
    f->ErrorLabel->setText(rule.CompileCheck());
    f->FontEdit->setText(rule.Font().family());
    f->DefaultFontCheck->setChecked(rule.DefaultFont());
    f->DefaultColorCheck->setChecked(rule.DefaultBackground());
    // The field shows the rule's own colour even when the default background is in use, for
    // example "#ff0000" for pure red.
    f->ColorEdit->setText(rule.Background().name());
    QPalette swatch = f->ColorEdit->palette();
    swatch.setColor(QPalette::Base, rule.Background());
    f->ColorEdit->setPalette(swatch);
    f->CommentEdit->setText(rule.Comment());
    TKivDBGrid *grid = m_conditions.Grid();
    // The sample resolves defaults as far as it can: the rule's own value, else the grid's, else a
    // fallback when there is no grid (panel font, black text, white background). Its size is
    // fixed, so a 20-point rule font still shows at 8 points.
    QFont font = rule.DefaultFont() ? (grid ? grid->font() : f->font()) : rule.Font();
    font.setPointSize(8);
    QColor text =
        rule.DefaultFont() ? (grid ? grid->palette().color(QPalette::Text) : QColor(Qt::black)) : rule.FontColor();
    const QColor back = rule.DefaultBackground() ? (grid ? grid->palette().color(QPalette::Base) : QColor(Qt::white))
                                                 : rule.Background();
    f->SampleEdit->setFont(font);
    QPalette sample = f->SampleEdit->palette();
    sample.setColor(QPalette::Base, back);
    sample.setColor(QPalette::Text, text);
    f->SampleEdit->setPalette(sample);
    // Must follow the setChecked calls above, because it reads the check boxes and not the rule.
    enableFields();
}

void TKivDrawConditionsEditor::enableFields()
{
    if (TKivDrawConditionsEditForm *f = form()) {
        const bool font = !f->DefaultFontCheck->isChecked();
        const bool color = !f->DefaultColorCheck->isChecked();
        f->FontEdit->setEnabled(font);
        f->FontBtn->setEnabled(font);
        f->ColorEdit->setEnabled(color);
        f->ColorBtn->setEnabled(color);
    }
}

// Writes only the condition, the two default switches and the comment; font and background are
// already in the rule, put there by the pickers. The texts are trimmed, so a condition of spaces
// alone is stored as empty. The update bracket groups the setter calls into one change.
void TKivDrawConditionsEditor::StoreItem(int index)
{
    TKivDrawConditionsEditForm *f = form();
    if (!f || m_loading || index < 0 || index >= m_conditions.Count())
        return;
    TKivDrawCondition &rule = m_conditions.GetItem(index);
    m_conditions.BeginUpdate();
    rule.SetCondition(f->ConditionMemo->toPlainText().trimmed());
    rule.SetDefaultFont(f->DefaultFontCheck->isChecked());
    rule.SetDefaultBackground(f->DefaultColorCheck->isChecked());
    rule.SetComment(f->CommentEdit->text().trimmed());
    m_conditions.EndUpdate();
}

// The order matters: showing the rule before storing the panel would overwrite what the user just
// entered. Showing it afterwards refreshes the error text, the sample and the enabled state.
void TKivDrawConditionsEditor::PanelChanged()
{
    if (m_loading)
        return;
    const int selected = GetSelectedIndex();
    if (selected < 0)
        return;
    PanelLeft();
    ShowItem(selected);
}

// The dialog picks no text colour, so the rule's current one is passed back along with the new
// font. Cancelling leaves the rule untouched.
void TKivDrawConditionsEditor::ChooseFont()
{
    const int selected = GetSelectedIndex();
    if (selected < 0)
        return;
    TKivDrawCondition &rule = m_conditions.GetItem(selected);
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, rule.Font(), Window());
    if (ok) {
        rule.SetFont(font, rule.FontColor());
        ShowItem(selected);
    }
}

void TKivDrawConditionsEditor::ChooseColor()
{
    const int selected = GetSelectedIndex();
    if (selected < 0)
        return;
    TKivDrawCondition &rule = m_conditions.GetItem(selected);
    const QColor color = QColorDialog::getColor(rule.Background(), Window());
    // A cancelled dialog returns an invalid colour.
    if (color.isValid()) {
        rule.SetBackground(color);
        ShowItem(selected);
    }
}

void TKivDrawConditionsEditor::AddItem()
{
    m_conditions.Add();
}

void TKivDrawConditionsEditor::DeleteItem(int index)
{
    m_conditions.DeleteItem(index);
}

void TKivDrawConditionsEditor::ClearItems()
{
    m_conditions.Clear();
}

// Until this runs, the panel's handlers find a null Editor and do nothing.
void TKivDrawConditionsEditor::BindPanel()
{
    if (TKivDrawConditionsEditForm *f = form())
        f->Editor = this;
}

void TKivDrawConditionsEditor::MoveItem(int from, int to)
{
    m_conditions.Move(from, to);
}

// The editor lives on the stack, so the pointer given to the panel is good only for the duration
// of this call.
void EditDrawConditions(TKivDrawConditions &conditions)
{
    TKivDrawConditionsEditor editor(conditions);
    editor.Execute();
}

} // namespace controls
