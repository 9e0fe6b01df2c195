/*
 * Asks the user for texts, numbers or one choice out of several in a small modal dialog.
 * InputNValues and InputChoice each make the form on the stack, fill it through addEdit or
 * setChoices, call finishLayout and then run it. That order matters: controls are stacked at the
 * running offset m_y, and finishLayout reads its last value to place the buttons and fix the size.
 * InputString, InputInteger and InputTypedValues are built on InputNValues; they work on local
 * texts and touch the caller's variables only after an OK whose texts have passed.
 */
#include "views/input_n_val_form.h"

#include "platform/rtl/errors.h"
#include "shell/services/sql_utils.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace views {

namespace {

constexpr int kClientWidth = 235;
constexpr int kButtonHeight = 25;

const QString kBadInput = QStringLiteral("Некорректный ввод!");

// Spaces around the number are ignored. An empty text, "1.5" or 3000000000, which does not fit an
// int, gives nullopt.
std::optional<int> toInteger(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Numbers are typed with "." (the keypad's key) or the separator in force.
std::optional<double> toNumber(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Null when no window of the application is active; the form then has no parent.
QWidget *dialogOwner()
{
    return QApplication::activeWindow();
}

int runModal(TInputNValForm &form)
{
    return form.exec();
}

} // namespace

// The positions set here are only a start: widenTo centres the buttons again and finishLayout
// moves them below the controls.
TInputNValForm::TInputNValForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("InputNValForm"));
    setWindowTitle(QStringLiteral("InputNValForm"));
    resize(kClientWidth, 273);
    OkBtn = new QPushButton(QStringLiteral("Ok"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    OkBtn->setGeometry(40, 241, 75, kButtonHeight);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(120, 241, 75, kButtonHeight);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TInputNValForm::~TInputNValForm() = default;

QLineEdit *TInputNValForm::addEdit(const QString &caption, const QString &text)
{
    // m_y is the top of the next free place: the label goes there, the edit 5 pixels below the
    // label, and m_y ends 8 pixels below the edit.
    auto *label = new QLabel(caption, this);
    label->move(5, m_y);
    label->adjustSize();
    m_y += label->height() + 5;
    auto *edit = new QLineEdit(text, this);
    // The count is read before the edit is appended, so the first edit gets 0. InputNValues later
    // uses this Tag as the index into Values.
    edit->setObjectName(QStringLiteral("Edit%1").arg(m_edits.size()));
    edit->setProperty("Tag", m_edits.size());
    edit->setGeometry(5, m_y, width() - 11, edit->sizeHint().height());
    edit->installEventFilter(this);
    m_y += edit->height() + 8;
    m_edits << edit;
    return edit;
}

void TInputNValForm::setChoices(const QStringList &items)
{
    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("ChoiceGroup"));
    m_buttons = new QButtonGroup(this);
    auto *layout = new QVBoxLayout(m_group);
    // 10 pixels for the frame and 30 for each item: three items make a group 100 pixels high.
    int height = 10;
    for (const QString &item : items) {
        auto *button = new QRadioButton(item, m_group);
        // Explicit ids 0, 1, 2 follow the order of the items; the ids QButtonGroup gives by itself
        // are negative and could not serve as an index in checkedChoice.
        m_buttons->addButton(button, m_buttons->buttons().size());
        layout->addWidget(button);
        height += 30;
    }
    if (!m_buttons->buttons().isEmpty())
        m_buttons->buttons().constFirst()->setChecked(true);
    // The dialog widens to its longest item ("Внешний клиент (юридическое
    // лицо)"), its buttons staying in the middle.
    int widest = 0;
    for (QAbstractButton *button : m_buttons->buttons())
        widest = std::max(widest, button->sizeHint().width());
    const QMargins margins = layout->contentsMargins();
    // Widening comes first because setGeometry reads width(). If finishLayout widens the dialog
    // further for its title, widenTo stretches the group itself.
    widenTo(widest + margins.left() + margins.right() + 10);
    m_group->setGeometry(0, 0, width(), height);
    // finishLayout adds 5 again: for a group 100 high m_y is 105 and the buttons stand at 110.
    m_y = height + 10 - 5; // the buttons go 10 pixels below the group
}

int TInputNValForm::checkedChoice() const
{
    // -1 stands both for a form without a group and for a group with nothing checked.
    return m_buttons ? m_buttons->checkedId() : -1;
}

void TInputNValForm::widenTo(int Needed)
{
    // The dialog only grows here, so the widest of several demands wins whatever their order.
    if (Needed <= width())
        return;
    resize(Needed, height());
    // With the buttons at 40 and 120 the pair spans 194 - 40 = 154 pixels; for Needed 300 left is
    // 73 and CancelBtn goes to 153. CancelBtn moves first, since its offset is taken from the old
    // place of OkBtn.
    const int left = (Needed - (CancelBtn->geometry().right() - OkBtn->x())) / 2;
    CancelBtn->move(left + CancelBtn->x() - OkBtn->x(), CancelBtn->y());
    OkBtn->move(left, OkBtn->y());
    for (QLineEdit *edit : std::as_const(m_edits))
        edit->resize(width() - 11, edit->height());
    if (m_group)
        m_group->resize(width(), m_group->height());
}

void TInputNValForm::finishLayout()
{
    // The title names what is asked for ("Вставка" and the goods): the
    // title bar's icon and buttons take about as much again as the
    // dialog's margin, and a name too long for the screen is cut there.
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    // Without a screen a width of 1024 is assumed, which limits the widening for the title to 768
    // pixels.
    const int screenWidth = screen() ? screen()->availableGeometry().width() : 1024;
    widenTo(std::min(title.horizontalAdvance(windowTitle()) + 120, screenWidth * 3 / 4));
    const int top = m_y + 5;
    OkBtn->move(OkBtn->x(), top);
    CancelBtn->move(CancelBtn->x(), top);
    // This has to come last: once the size is fixed, a resize from widenTo has no effect.
    setFixedSize(width(), top + kButtonHeight + 5);
}

bool TInputNValForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<const QKeyEvent *>(event);
    // Only the keypad's key is caught; a period or comma from the main keyboard goes on to the
    // edit as typed.
    if ((key->modifiers() & Qt::KeypadModifier) && (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma)) {
        // The program's own keypad filter makes this key the separator in
        // force; here it is always the point.
        DecimalPressed = true;
        // insert replaces a selection, as typing does, and the edit sends its change signals while
        // DecimalPressed is still true.
        edit->insert(QStringLiteral("."));
        DecimalPressed = false;
        // True stops the event here; otherwise the edit would add the key's own character after
        // the point.
        return true;
    }
    return false;
}

bool InputNValues(const QStringList &Captions, QStringList &Values, int Count, const QString &Caption, int ActiveIndex)
{
    if (Count < 1)
        return false;
    TInputNValForm form(dialogOwner());
    form.setWindowTitle(Caption);
    for (int i = 0; i < Count; ++i) {
        // value() gives an empty string past the end, so a short list of captions or values shows
        // blanks instead of failing.
        QLineEdit *edit = form.addEdit(Captions.value(i), Values.value(i));
        if (i == ActiveIndex)
            edit->setFocus();
    }
    form.finishLayout();
    if (runModal(form) != QDialog::Accepted)
        return false;
    // Values may have come in shorter than Count, and the writes below need an entry for each Tag.
    // Entries past Count stay as they were.
    while (Values.size() < Count)
        Values << QString();
    for (QLineEdit *edit : form.edits())
        Values[edit->property("Tag").toInt()] = edit->text();
    return true;
}

bool InputString(const QString &Prompt, QString &Value, const QString &Caption)
{
    QStringList values{Value};
    if (!InputNValues({Prompt}, values, 1, Caption))
        return false;
    Value = values.constFirst();
    return true;
}

bool InputInteger(const QString &Prompt, int &Value, const QString &Caption)
{
    // The list lives outside the loop, so a refused "12a" is back in the edit the next time.
    QStringList values{QString::number(Value)};
    for (;;) {
        if (!InputNValues({Prompt}, values, 1, Caption))
            return false;
        if (const std::optional<int> v = toInteger(values.constFirst())) {
            Value = *v;
            return true;
        }
        shell::ErrorBox(kBadInput);
    }
}

int InputChoice(const QStringList &Items, const QString &Caption)
{
    QStringList shown;
    for (const QString &item : Items)
        if (!item.trimmed().isEmpty())
            shown << item;
    TInputNValForm form(dialogOwner());
    form.setWindowTitle(Caption);
    form.setChoices(shown);
    form.finishLayout();
    if (runModal(form) != QDialog::Accepted)
        return -1;
    // The index counts the items shown: from "A", "", "B" the choice of "B" gives 1, not 2.
    return form.checkedChoice();
}

bool InputTypedValues(const QStringList &Captions, int ActiveIndex, const QString &Caption,
                      const std::vector<TypedValueRef> &Values)
{
    const int count = static_cast<int>(Values.size());
    if (count > kMaxTypedValues)
        throw rtl::Error(QStringLiteral("Слишком много полей ввода: %1").arg(count));
    // InputNValues would show a blank label for a missing caption, so the shortage is refused
    // before a dialog opens. Spare captions are ignored.
    if (Captions.size() < count)
        throw rtl::Error(QStringLiteral("Не хватает подписей полей ввода"));
    QStringList texts;
    for (const TypedValueRef &ref : Values)
        texts << std::visit(
            [](auto *variable) {
                using T = std::remove_pointer_t<decltype(variable)>;
                if constexpr (std::is_same_v<T, QString>)
                    return *variable;
                else
                    return QString::number(*variable);
            },
            ref);
    int active = ActiveIndex;
    for (;;) {
        if (!InputNValues(Captions, texts, count, Caption, active))
            return false;
        int bad = -1;
        // The search stops at the first text that does not convert. A QString variable matches
        // neither test, so its text passes as it is.
        for (int i = 0; i < count && bad < 0; ++i) {
            const QString &text = texts.at(i);
            if (std::holds_alternative<int *>(Values[static_cast<size_t>(i)]) && !toInteger(text))
                bad = i;
            else if (std::holds_alternative<double *>(Values[static_cast<size_t>(i)]) && !toNumber(text))
                bad = i;
        }
        if (bad < 0)
            break;
        shell::ErrorBox(kBadInput);
        active = bad;
    }
    for (int i = 0; i < count; ++i) {
        const QString &text = texts.at(i);
        std::visit(
            [&text](auto *variable) {
                using T = std::remove_pointer_t<decltype(variable)>;
                // The optionals below hold a value: the loop above ends only when these same texts
                // have converted. Writing in a second pass keeps one bad field from leaving half
                // of the variables changed.
                if constexpr (std::is_same_v<T, QString>)
                    *variable = text;
                else if constexpr (std::is_same_v<T, int>)
                    *variable = *toInteger(text);
                else
                    *variable = *toNumber(text);
            },
            Values[static_cast<size_t>(i)]);
    }
    return true;
}

} // namespace views
