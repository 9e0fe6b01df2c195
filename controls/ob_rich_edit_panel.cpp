/*
 * Runs a small formatting bar for one TobDBRichEdit at a time: a font size box and three style
 * toggles. When the edit's current character format changes, SelectionChanged shows it in the
 * controls. The other way, a clicked toggle or an entered size is merged into the selection, or
 * into the format for the next typed text when nothing is selected. Panel and edit point to each
 * other, and both setters and both destructors keep the two ends in step.
 */
#include "controls/ob_rich_edit_panel.h"

#include "controls/ob_db_rich_edit.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QToolButton>

namespace controls {
namespace {

// Sizes offered in the list; the box is editable, so ApplySize takes other whole numbers too.
constexpr int FontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

struct StyleButton
{
    const char *objectName;
    const char *caption;
};
// The position gives the tag that ApplyStyle switches on: 1 bold, 2 italic, 3 underline.
constexpr StyleButton StyleButtons[] = {{"BoldSBtn", "Ж"}, {"ItalicSBtn", "К"}, {"UnderlineSBtn", "П"}};

// The one place the toggle buttons are made, so the project's speed button
// can take their place.
QAbstractButton *makeToggleButton(QWidget *parent, const StyleButton &style, int tag)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(style.objectName));
    button->setText(QString::fromUtf8(style.caption));
    button->setCheckable(true);
    button->setProperty("tag", tag);
    // Tags 1 to 3 start at x = 50, 74 and 98, right of the 50-pixel size box; the last one ends at
    // 122, the panel's fixed width.
    button->setGeometry(50 + 24 * (tag - 1), 0, 24, 24);
    QFont f = button->font();
    f.setBold(tag == 1);
    f.setItalic(tag == 2);
    f.setUnderline(tag == 3);
    button->setFont(f);
    return button;
}

} // namespace

TobRichEditPanel::TobRichEditPanel(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(122, 24);
    m_size = new QComboBox(this);
    m_size->setObjectName(QStringLiteral("SizeCB"));
    m_size->setEditable(true);
    m_size->setGeometry(0, 2, 50, 21);
    m_size->installEventFilter(this);
    // The line edit exists only once the combo box is editable, so setEditable has to come first.
    m_size->lineEdit()->installEventFilter(this);
    for (int tag = 1; tag <= 3; ++tag) {
        QAbstractButton *button = makeToggleButton(this, StyleButtons[tag - 1], tag);
        m_buttons[tag - 1] = button;
        // A user's click emits clicked, but setChecked in SelectionChanged does not, so showing a
        // format does not apply it back to the text.
        connect(button, &QAbstractButton::clicked, this,
                [this, tag](bool down) { ui::guarded([&] { ApplyStyle(tag, down); }); });
    }
}

TobRichEditPanel::~TobRichEditPanel()
{
    // The edit may have been given another panel by now; its link is cleared only while it still
    // names this one.
    if (m_edit && m_edit->RichEditPanel() == this)
        m_edit->forgetPanel();
}

QAbstractButton *TobRichEditPanel::styleButton(int tag) const
{
    return tag >= 1 && tag <= 3 ? m_buttons[tag - 1] : nullptr;
}

void TobRichEditPanel::SetEdit(TobDBRichEdit *edit)
{
    if (edit == m_edit)
        return;
    if (m_edit) {
        // Stops the former edit's format changes from calling SelectionChanged.
        disconnect(m_edit, nullptr, this, nullptr);
        if (m_edit->RichEditPanel() == this)
            m_edit->forgetPanel();
    }
    // Set before the edit is called below: its setRichEditPanel then finds itself in Edit() and
    // does not call SetEdit again.
    m_edit = edit;
    if (edit) {
        // The edit's own panel link follows, so either side may go first.
        if (edit->RichEditPanel() != this)
            edit->setRichEditPanel(this);
        connect(edit, &QTextEdit::currentCharFormatChanged, this, [this] { SelectionChanged(); });
    }
    m_size->clear();
    for (const int size : FontSizes)
        m_size->addItem(QString::number(size));
    // The box shows the first size, 8, until the edit next reports its format.
    m_size->setCurrentIndex(0);
}

void TobRichEditPanel::ApplySize()
{
    if (!m_edit)
        return;
    bool ok = false;
    // Only positive whole numbers pass: 12 with spaces around it gives 12, while an empty text,
    // 10.5 or 0 throws before the document is touched.
    const int size = m_size->currentText().trimmed().toInt(&ok);
    if (!ok || size <= 0)
        throw rtl::ConvertError(QStringLiteral("\"%1\" is not a valid integer value").arg(m_size->currentText()));
    QTextCharFormat f;
    f.setFontPointSize(size);
    // The cursor is a copy but works on the edit's document, so merging through it changes the
    // selected text itself.
    QTextCursor cursor = m_edit->textCursor();
    if (cursor.hasSelection())
        cursor.mergeCharFormat(f);
    else
        m_edit->mergeCurrentCharFormat(f);
    m_edit->setFocus();
}

void TobRichEditPanel::ApplyStyle(int tag, bool on)
{
    if (!m_edit)
        return;
    // Holds just the one property being switched, so the merge leaves the size and the other
    // styles of a mixed selection as they are.
    QTextCharFormat f;
    switch (tag) {
    case 1:
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        break;
    case 2:
        f.setFontItalic(on);
        break;
    case 3:
        f.setFontUnderline(on);
        break;
    default:
        return;
    }
    QTextCursor cursor = m_edit->textCursor();
    if (cursor.hasSelection())
        cursor.mergeCharFormat(f);
    else
        m_edit->mergeCurrentCharFormat(f);
}

void TobRichEditPanel::SelectionChanged()
{
    if (!m_edit)
        return;
    const QTextCharFormat f = m_edit->currentCharFormat();
    // A format without a point size of its own reports 0; the document's default font then
    // supplies it. The box shows whole numbers, so 10.5 appears as 11.
    const double size = f.fontPointSize() > 0 ? f.fontPointSize() : m_edit->document()->defaultFont().pointSizeF();
    m_size->setEditText(QString::number(qRound(size)));
    // Weights between normal and bold, such as DemiBold, show as not bold.
    m_buttons[0]->setChecked(f.fontWeight() >= QFont::Bold);
    m_buttons[1]->setChecked(f.fontItalic());
    m_buttons[2]->setChecked(f.fontUnderline());
    if (m_edit->OnSelectionChange)
        m_edit->OnSelectionChange(*m_edit);
}

bool TobRichEditPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_size || watched == m_size->lineEdit()) {
        if (event->type() == QEvent::FocusOut && !m_size->isAncestorOf(QWidget::focusWidget())) {
            ui::guarded([this] { ApplySize(); });
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ui::guarded([this] { ApplySize(); });
                // Enter goes no further than this filter, while a FocusOut event still reaches the
                // control.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace controls
