/*
 * Moves formatted text between a data field and the editor. The link's callbacks drive it: a data
 * change loads the field, a user's change asks the link for edit mode, and updateData writes the
 * document back as RTF. m_loading marks changes made by the code itself, and the document's
 * modified flag tells whether there is anything to write. A text read only in part stays read-only
 * until mayEdit gets the user's agreement, which key presses and pastes ask for.
 */
#include "controls/ob_db_rich_edit.h"

#include "controls/ob_rich_edit_panel.h"
#include "controls/rtf_document.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/field_data_link.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/helpers/code_page_text.h"

#include <QKeyEvent>
#include <QMimeData>

namespace controls {

TobDBRichEdit::TobDBRichEdit(QWidget *parent)
    : QTextEdit(parent)
    , m_link(std::make_unique<data::FieldDataLink>())
{
    m_link->onDataChange = [this] { dataChange(); };
    m_link->onEditingChange = [this] { editingChange(); };
    m_link->onUpdateData = [this] { updateData(); };
    setAcceptRichText(false); // pasted HTML would bring formats RTF cannot keep
    // Covers typing and formatting alike, as contentsChanged is emitted for both.
    connect(document(), &QTextDocument::contentsChanged, this, [this] { ui::guarded([this] { userChanged(); }); });
}

TobDBRichEdit::~TobDBRichEdit()
{
    if (m_panel)
        m_panel->SetEdit(nullptr);
    // Detached in the destructor body, while the members used by the callbacks still exist.
    m_link->setDataSource(nullptr);
}

void TobDBRichEdit::setRichEditPanel(TobRichEditPanel *panel)
{
    if (panel == m_panel)
        return;
    // m_panel changes before either panel is called. The old panel's SetEdit(nullptr) then sees
    // that this edit no longer points to it and leaves the new link alone, and the new panel's
    // SetEdit(this) finds the link in place and does not call back.
    TobRichEditPanel *old = m_panel;
    m_panel = panel;
    if (old && old->Edit() == this)
        old->SetEdit(nullptr);
    if (panel && panel->Edit() != this)
        panel->SetEdit(this);
}

data::DataSource *TobDBRichEdit::DataSource() const
{
    return m_link->dataSource();
}

void TobDBRichEdit::setDataSource(data::DataSource *source)
{
    m_link->setDataSource(source);
}

QString TobDBRichEdit::DataField() const
{
    return m_link->fieldName();
}

void TobDBRichEdit::setDataField(const QString &name)
{
    m_link->setFieldName(name);
}

void TobDBRichEdit::dataChange()
{
    // Our own write, or a change of another field while the user types, must
    // not reload the text under the cursor.
    if (m_loading || (m_link->editing() && document()->isModified()))
        return;
    loadField();
}

void TobDBRichEdit::editingChange()
{
    if (!m_link->editing() && document()->isModified())
        loadField(); // cancelled: back to the stored text
}

data::Field *TobDBRichEdit::field() const
{
    return m_link->field();
}

void TobDBRichEdit::loadField()
{
    // Replacing the text emits contentsChanged; with the flag set, userChanged does not take that
    // for typing and ask for edit mode.
    m_loading = true;
    m_partlyRead = false;
    // Each load starts afresh, so the question about lost formatting may come again for the next
    // text.
    m_asked = false;
    data::Field *f = field();
    QByteArray bytes;
    QString text;
    bool rtf = false;
    // No field or a null value leaves the text empty, which clears the editor.
    if (f && !f->IsNull()) {
        if (f->DataType() == data::FieldType::Blob) {
            bytes = f->AsBytes();
            // Blob bytes that are not RTF are read as plain Windows-1251 text.
            rtf = isRtf(bytes);
            if (!rtf)
                text = shell::fromWin1251(bytes);
        } else {
            // A text column arrives as Unicode: RTF in it goes back to the
            // code page its 8-bit bytes were written in.
            text = f->AsString();
            rtf = text.startsWith(QLatin1String("{\\rtf"));
            if (rtf)
                bytes = shell::toWin1251(text);
        }
    }
    if (rtf) {
        m_partlyRead = !readRtf(bytes, *document()).complete;
    } else {
        setPlainText(text);
    }
    // The loaded text counts as unchanged, which keeps updateData from writing it back.
    document()->setModified(false);
    setReadOnly(!f || f->ReadOnly() || m_partlyRead);
    m_loading = false;
}

// Asks at most once per load. After a refusal the text stays read-only until the next load; after
// a yes only the field's own read-only state counts.
bool TobDBRichEdit::mayEdit()
{
    if (!m_partlyRead || m_asked)
        return !isReadOnly();
    // Set before the dialog opens, so a call arriving meanwhile gets the read-only state instead
    // of a second dialog.
    m_asked = true;
    const ui::Button answer = ui::DialogService::instance().Confirm(
        QStringLiteral("Текст содержит оформление, которое здесь не сохранится (таблицы, рисунки и т. п.). "
                       "Изменить текст?"));
    if (answer != ui::Button::Yes)
        return false;
    data::Field *f = field();
    setReadOnly(!f || f->ReadOnly());
    return !isReadOnly();
}

void TobDBRichEdit::keyPressEvent(QKeyEvent *event)
{
    // Keys that carry no text, such as the arrows, pass without a question.
    const bool editingKey = !event->text().isEmpty() || event->key() == Qt::Key_Backspace
                            || event->key() == Qt::Key_Delete || event->matches(QKeySequence::Paste)
                            || event->matches(QKeySequence::Cut);
    if (editingKey && m_partlyRead && !m_asked) {
        bool allowed = false;
        ui::guarded([&] { allowed = mayEdit(); });
        if (!allowed) {
            // A refused key ends here. An allowed one goes on to QTextEdit, so the key that raised
            // the question still takes effect.
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void TobDBRichEdit::insertFromMimeData(const QMimeData *source)
{
    // When the text was read whole or the question has been put, the read-only state decides.
    // Otherwise this starts as false and stays so if mayEdit throws.
    bool allowed = !m_partlyRead || m_asked ? !isReadOnly() : false;
    if (m_partlyRead && !m_asked)
        ui::guarded([&] { allowed = mayEdit(); });
    if (allowed)
        QTextEdit::insertFromMimeData(source);
}

void TobDBRichEdit::userChanged()
{
    if (m_loading || !document()->isModified())
        return;
    m_link->edit();
}

void TobDBRichEdit::updateData()
{
    data::Field *f = field();
    // An unchanged text is never written: a stored text we read only in part
    // stays byte for byte.
    if (!f || !document()->isModified())
        return;
    const QByteArray rtf = writeRtf(*document());
    m_loading = true;
    try {
        if (f->DataType() == data::FieldType::Blob)
            f->setValue(rtf);
        else
            f->setValue(QString::fromLatin1(rtf)); // the writer's bytes are 7-bit
    } catch (...) {
        // Cleared on failure too: left set, it would make dataChange and userChanged ignore
        // everything that follows.
        m_loading = false;
        throw;
    }
    m_loading = false;
}

} // namespace controls
