#include "controls/ob_db_rich_edit.h"

#include "controls/ob_rich_edit_panel.h"
#include "controls/rtf_document.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/helpers/code_page_text.h"

#include <QKeyEvent>
#include <QMimeData>

namespace controls {

class TobDBRichEdit::Link : public data::DataLink
{
public:
    explicit Link(TobDBRichEdit &owner)
        : m_owner(owner)
    {}

protected:
    void activeChanged() override { m_owner.loadField(); }
    void dataSetChanged() override
    {
        if (!(editing() && m_owner.document()->isModified()))
            m_owner.loadField();
    }
    void recordChanged(data::Field *field) override
    {
        // Our own write must not reload the text under the cursor.
        if (!m_owner.m_loading && (!field || field == m_owner.field()) && !m_owner.document()->isModified())
            m_owner.loadField();
    }
    void editingChanged() override
    {
        if (!editing() && m_owner.document()->isModified())
            m_owner.loadField(); // cancelled: back to the stored text
    }
    void updateData() override { m_owner.updateData(); }

private:
    TobDBRichEdit &m_owner;
};

TobDBRichEdit::TobDBRichEdit(QWidget *parent)
    : QTextEdit(parent)
    , m_link(std::make_unique<Link>(*this))
{
    setAcceptRichText(false); // pasted HTML would bring formats RTF cannot keep
    connect(document(), &QTextDocument::contentsChanged, this, [this] { ui::guarded([this] { userChanged(); }); });
}

TobDBRichEdit::~TobDBRichEdit()
{
    if (m_panel)
        m_panel->SetEdit(nullptr);
    m_link->setDataSource(nullptr);
}

void TobDBRichEdit::setRichEditPanel(TobRichEditPanel *panel)
{
    if (panel == m_panel)
        return;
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
    if (source == m_link->dataSource())
        return;
    if (auto *old = m_link->dataSource())
        disconnect(old, &QObject::destroyed, this, nullptr);
    m_link->setDataSource(source);
    if (source)
        connect(source, &QObject::destroyed, this, [this] { m_link->setDataSource(nullptr); });
    loadField();
}

void TobDBRichEdit::setDataField(const QString &name)
{
    m_dataField = name;
    loadField();
}

data::Field *TobDBRichEdit::field() const
{
    if (m_dataField.isEmpty() || !m_link->active())
        return nullptr;
    return m_link->dataSet()->FindField(m_dataField);
}

void TobDBRichEdit::loadField()
{
    m_loading = true;
    m_partlyRead = false;
    m_asked = false;
    data::Field *f = field();
    QByteArray bytes;
    QString text;
    bool rtf = false;
    if (f && !f->IsNull()) {
        if (f->DataType() == data::FieldType::Blob) {
            bytes = f->AsBytes();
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
    document()->setModified(false);
    setReadOnly(!f || f->ReadOnly() || m_partlyRead);
    m_loading = false;
}

bool TobDBRichEdit::mayEdit()
{
    if (!m_partlyRead || m_asked)
        return !isReadOnly();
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
    const bool editingKey = !event->text().isEmpty() || event->key() == Qt::Key_Backspace
                            || event->key() == Qt::Key_Delete || event->matches(QKeySequence::Paste)
                            || event->matches(QKeySequence::Cut);
    if (editingKey && m_partlyRead && !m_asked) {
        bool allowed = false;
        ui::guarded([&] { allowed = mayEdit(); });
        if (!allowed) {
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void TobDBRichEdit::insertFromMimeData(const QMimeData *source)
{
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
    if (auto *source = m_link->dataSource()) {
        if (!m_link->editing())
            source->Edit();
    }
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
        m_loading = false;
        throw;
    }
    m_loading = false;
}

} // namespace controls
