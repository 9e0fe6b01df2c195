#pragma once

#include <QByteArray>
#include <QPointer>
#include <QTextEdit>
#include <QVariant>

#include <functional>
#include <memory>

namespace data {
class DataSource;
class Field;
class FieldDataLink;
} // namespace data

namespace controls {

class TobRichEditPanel;

// A data-aware rich edit on a text or blob field, stored as RTF, with the
// formatting bar it drives. A stored text the editor cannot fully keep stays
// byte for byte unless the user agrees to edit it.
class TobDBRichEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit TobDBRichEdit(QWidget *parent = nullptr);
    ~TobDBRichEdit() override;

    [[nodiscard]] TobRichEditPanel *RichEditPanel() const { return m_panel; }
    void setRichEditPanel(TobRichEditPanel *panel);

    [[nodiscard]] QString DataField() const;
    void setDataField(const QString &name);
    [[nodiscard]] data::DataSource *DataSource() const;
    void setDataSource(data::DataSource *source);
    [[nodiscard]] data::Field *field() const;

    // After the panel has shown the selection's format.
    std::function<void(TobDBRichEdit &)> OnSelectionChange;

    // The shown text was read only in part (pictures, tables …).
    [[nodiscard]] bool partlyRead() const { return m_partlyRead; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    friend class TobRichEditPanel;
    void forgetPanel() { m_panel = nullptr; }
    void loadField();
    void dataChange();
    void editingChange();
    void updateData();
    void userChanged();
    // Before the first change of a partly read text: false keeps it read-only.
    bool mayEdit();

    std::unique_ptr<data::FieldDataLink> m_link;
    QPointer<TobRichEditPanel> m_panel;
    bool m_loading = false;
    bool m_partlyRead = false;
    bool m_asked = false;
};

} // namespace controls
